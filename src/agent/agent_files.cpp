/*
 * Deletes a path of any kind, dropping all errors.
 */
#include "agent/agent_files.hpp"

#include <system_error>

namespace parvel {

void remove_path_quietly(const std::filesystem::path& path) {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    // Catches a non-empty folder that remove left in place.
    std::filesystem::remove_all(path, ignored);
}

}  // namespace parvel
