#pragma once
// Removing a folder with everything in it, strictly: symbolic links inside are removed as
// entries and never followed, and a path that is not a real folder (a file, a link) is refused.
#include <filesystem>

#include "kit/expected.hpp"

namespace parvel::platform {

// True once the folder is gone. Entries written into it while it is emptied (a save landing
// meanwhile) are removed too, within a few rounds. On failure the OS cause; what was removed
// before stays removed.
Expected<bool> remove_folder_tree(const std::filesystem::path& dir);

}  // namespace parvel::platform
