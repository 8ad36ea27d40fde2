#pragma once
// Finding a program the way a shell would, without running a shell.
#include <filesystem>
#include <optional>
#include <string_view>

namespace parvel::platform {

// A name with a "/" is taken as a path; any other name is looked up in the folders of PATH.
// The result is an executable regular file, or none.
std::optional<std::filesystem::path> find_program(std::string_view name);

}  // namespace parvel::platform
