/*
 * Finds an executable program the way a shell does. A name with a slash is checked as given.
 * Otherwise each absolute PATH entry is tried in order, falling back to the three standard bin
 * folders when PATH is unset, and the first regular executable file wins.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/program_lookup.hpp"

namespace parvel::platform {
namespace fs = std::filesystem;
namespace {

// True only for a regular file this process may execute; a directory or a missing path fails the
// stat or the S_ISREG test.
bool is_executable_file(const fs::path& path) {
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

}  // namespace

std::optional<fs::path> find_program(std::string_view name) {
    if (name.empty()) return std::nullopt;
    if (name.find('/') != std::string_view::npos) {
        const fs::path path{std::string(name)};
        return is_executable_file(path) ? std::optional<fs::path>(path) : std::nullopt;
    }
    const char* search = std::getenv("PATH");
    const std::string_view folders = search != nullptr ? search : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    while (start <= folders.size()) {
        // Each pass takes the text up to the next colon or the end; with "/usr/bin:bin" the second
        // entry "bin" is relative and skipped.
        const size_t end = std::min(folders.find(':', start), folders.size());
        const std::string_view folder = folders.substr(start, end - start);
        // An empty entry means the current folder, which is never searched here.
        if (!folder.empty() && folder.front() == '/') {
            const fs::path candidate = fs::path(std::string(folder)) / std::string(name);
            if (is_executable_file(candidate)) return candidate;
        }
        start = end + 1;
    }
    return std::nullopt;
}

}  // namespace parvel::platform
