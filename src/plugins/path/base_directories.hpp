#pragma once
// The base folders a page may ask for by name: the application's own (data, configuration,
// caches, logs, resources) and the user's (home, documents, downloads, pictures, ...).
#include <filesystem>
#include <string_view>
#include <vector>

#include "kit/expected.hpp"

namespace parvel {

class ShellApi;

// The folder of that name; fails for an unknown name or a folder this desktop does not have.
Expected<std::filesystem::path> base_directory(ShellApi& shell, std::string_view name);
// Every name, in the order of the table (documentation and tests).
std::vector<std::string_view> base_directory_names();

}  // namespace parvel
