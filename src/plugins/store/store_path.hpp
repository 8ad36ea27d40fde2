#pragma once
// Store files are named by a path relative to the data folder, with "/" separators. A page may
// name any file below the folder and nothing else: no absolute path, no "." or ".." segment, no
// backslash, no NUL, no symlink leading out. A path names its store exactly as spelt, so only
// one spelling of each file is accepted (no empty segments either).
#include <filesystem>
#include <string>
#include <string_view>

#include "kit/expected.hpp"

namespace parvel {

// The path itself, or the message for the page when it is refused.
Expected<std::string> check_store_path(std::string_view path);

// The store's file in the data folder with the symlinks on the way resolved, so a symlink that
// leads out of the folder is refused (CommandError with `action` and the cause).
std::filesystem::path confined_store_file(const std::filesystem::path& data_dir,
                                          const std::string& path, std::string_view action);

}  // namespace parvel
