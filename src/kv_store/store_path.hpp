#pragma once
// Store files are named by a path relative to the data folder. A page may name any file below
// the folder and nothing else: no absolute path, no "..", no NUL, no symlink leading out.
#include <filesystem>
#include <string>
#include <string_view>

#include "kit/expected.hpp"

namespace parvel {

// The path in its normal form ("a//./b" -> "a/b"), the store's identity in every window;
// a failure carries the message for the page.
Expected<std::string> normalize_store_path(std::string_view path);

// The store's file in the data folder with the symlinks on the way resolved, so a symlink
// that leads out of the folder is refused (CommandError with `action` and the cause).
std::filesystem::path confined_store_file(const std::filesystem::path& data_dir,
                                          const std::string& normalized, std::string_view action);

}  // namespace parvel
