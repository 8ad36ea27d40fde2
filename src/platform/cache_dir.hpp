#pragma once
// Where the operating system keeps a program's per-user caches: files it may delete at any time.
#include <filesystem>
#include <string_view>

namespace parvel::platform {

// The cache folder of the program named `app` ($XDG_CACHE_HOME/<app>, else ~/.cache/<app>, else
// <temporary folder>/<app>.cache). Not created here.
std::filesystem::path cache_dir(std::string_view app);

}  // namespace parvel::platform
