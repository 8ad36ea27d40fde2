#pragma once
// Where the operating system keeps per-user application data, temporary files and this program.
#include <filesystem>

#include "kit/expected.hpp"

namespace parvel::platform {

// The user's roaming application-data root ($XDG_DATA_HOME, else ~/.local/share).
Expected<std::filesystem::path> roaming_data_root();
// The system's temporary folder ($TMPDIR, else /tmp).
std::filesystem::path temp_dir();
// The folder holding the running executable.
std::filesystem::path executable_dir();

// Executables carry no extension on this platform.
inline constexpr const char* kExeSuffix = "";

}  // namespace parvel::platform
