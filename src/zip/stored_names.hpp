#pragma once
// The entry names exactly as an archive's central directory stores them. libzip hands a name
// holding a NUL over with a space in its place, which would let a name the unpacking rules
// refuse pass as another; these bytes are what the rules must see.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace parvel::zip {

// The names in central-directory (index) order, or none when the end-of-directory record or a
// directory entry cannot be read.
std::optional<std::vector<std::string>> read_stored_names(const std::filesystem::path& path);

}  // namespace parvel::zip
