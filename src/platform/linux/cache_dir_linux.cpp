/*
 * Picks the per-application cache folder: XDG_CACHE_HOME, then HOME/.cache, then a folder in the
 * temp directory. Relative values are skipped; for example, HOME=/home/u gives
 * /home/u/.cache/<app>.
 */
#include "platform/cache_dir.hpp"

#include <cstdlib>
#include <string>

#include "platform/paths.hpp"

namespace parvel::platform {
namespace fs = std::filesystem;

fs::path cache_dir(std::string_view app) {
    if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg != nullptr && xdg[0] == '/') {
        return fs::path(xdg) / app;
    }
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
        return fs::path(home) / ".cache" / app;
    }
    return temp_dir() / (std::string(app) + ".cache");
}

}  // namespace parvel::platform
