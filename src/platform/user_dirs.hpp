#pragma once
// The user's own folders as the desktop names them: home, the base folders of configuration,
// data, caches and run-time files, and the folders for documents, downloads, pictures and the
// like. Only computed, never created.
#include <filesystem>

#include "kit/expected.hpp"

namespace parvel::platform {

enum class UserDir {
    Home,
    Config,     // $XDG_CONFIG_HOME, else ~/.config
    Data,       // $XDG_DATA_HOME, else ~/.local/share
    Cache,      // $XDG_CACHE_HOME, else ~/.cache
    Runtime,    // $XDG_RUNTIME_DIR; none without it
    Fonts,      // the data folder's "fonts"
    Executables,  // ~/.local/bin
    // The named folders of the user-dirs file in the configuration folder; none when it
    // leaves one out.
    Desktop,
    Documents,
    Downloads,
    Music,
    Pictures,
    Public,
    Templates,
    Videos,
};

// The folder, or why there is none.
Expected<std::filesystem::path> user_dir(UserDir dir);

}  // namespace parvel::platform
