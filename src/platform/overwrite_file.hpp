#pragma once
// Writing a whole file under its final name (create or truncate, no temporary name).
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace parvel::platform {

// None on success, else the cause ("<system message> (os error N)").
std::optional<std::string> overwrite_file(const std::filesystem::path& path,
                                          std::string_view bytes);

}  // namespace parvel::platform
