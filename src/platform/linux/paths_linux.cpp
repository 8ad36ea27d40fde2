/*
 * Finds per-user locations: the data root from XDG_DATA_HOME, else HOME or the password entry plus
 * .local/share; the temp directory from TMPDIR or /tmp; and the executable's directory from
 * /proc/self/exe.
 */
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>

#include "platform/paths.hpp"

namespace parvel::platform {
namespace fs = std::filesystem;

Expected<fs::path> roaming_data_root() {
    // Relative values are skipped, so any returned root is absolute.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && xdg[0] == '/') {
        return fs::path(xdg);
    }
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] != '/') {
        const passwd* pw = ::getpwuid(::getuid());
        home = pw != nullptr ? pw->pw_dir : nullptr;
    }
    if (home == nullptr || home[0] != '/') {
        return Failure{"unknown home directory: neither XDG_DATA_HOME nor HOME is an absolute path"};
    }
    return fs::path(home) / ".local" / "share";
}

fs::path temp_dir() {
    if (const char* tmp = std::getenv("TMPDIR"); tmp != nullptr && tmp[0] == '/') return fs::path(tmp);
    return fs::path("/tmp");
}

fs::path executable_dir() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    // If the link cannot be read, the current directory is returned instead.
    return ec ? fs::current_path() : exe.parent_path();
}

}  // namespace parvel::platform
