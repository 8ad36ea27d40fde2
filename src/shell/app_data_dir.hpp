#pragma once
// The application-data directory: the roaming data root joined with the identifier.
#include <filesystem>

#include "kit/expected.hpp"

namespace parvel {

Expected<std::filesystem::path> resolve_app_data_dir();

}  // namespace parvel
