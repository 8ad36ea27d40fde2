/*
 * Resolves the user's standard folders on Linux. Home comes from HOME when it is absolute, else
 * from the password database. Config and cache come from their XDG variables, else from folders
 * under home. The desktop folders are read from user-dirs.dirs inside the config folder. A missing
 * or unusable source gives a failure rather than a guessed path.
 */
#include "platform/user_dirs.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

#include "platform/paths.hpp"

namespace parvel::platform {
namespace fs = std::filesystem;
namespace {

Expected<fs::path> home_dir() {
    const char* home = std::getenv("HOME");
    // A relative or empty HOME is ignored in favour of the password entry.
    if (home == nullptr || home[0] != '/') {
        const passwd* pw = ::getpwuid(::getuid());
        home = pw != nullptr ? pw->pw_dir : nullptr;
    }
    if (home == nullptr || home[0] != '/') return Failure{"unknown home directory"};
    return fs::path(home);
}

// An absolute folder from the environment, else one under home.
Expected<fs::path> xdg_base(const char* variable, const char* under_home) {
    // A relative value in the variable is ignored, as with HOME.
    if (const char* value = std::getenv(variable); value != nullptr && value[0] == '/') return fs::path(value);
    auto home = home_dir();
    if (!home) return home;
    return *home / under_home;
}

// A line of the user-dirs file: XDG_<NAME>_DIR="$HOME/<path>" or XDG_<NAME>_DIR="/<path>".
Expected<fs::path> named_dir(std::string_view name) {
    auto config = xdg_base("XDG_CONFIG_HOME", ".config");
    if (!config) return config;
    auto home = home_dir();
    if (!home) return home;
    const std::string key = "XDG_" + std::string(name) + "_DIR=\"";
    std::ifstream file(*config / "user-dirs.dirs");
    std::string line;
    while (std::getline(file, line)) {
        // The size test requires at least one character after the opening quote, so a line ending
        // in the opening quote itself is not taken as a value.
        if (!line.starts_with(key) || line.size() < key.size() + 1 || line.back() != '"') continue;
        std::string_view value(line);
        // Strips the opening key and the closing quote; the first matching usable line wins.
        value = value.substr(key.size(), value.size() - key.size() - 1);
        if (value.starts_with("$HOME")) {
            value.remove_prefix(5);
            // "$HOME/" alone is the home folder itself, which the desktop uses for a folder it
            // has switched off.
            const fs::path under(std::string(value.starts_with('/') ? value.substr(1) : value));
            return under.empty() ? *home : *home / under;
        }
        // Values starting neither with $HOME nor with a slash are skipped. A missing file reads no
        // lines and ends in the failure below.
        if (value.starts_with('/')) return fs::path(std::string(value));
    }
    return Failure{"the desktop names no " + std::string(name) + " folder"};
}

}  // namespace

Expected<fs::path> user_dir(UserDir dir) {
    switch (dir) {
        case UserDir::Home: return home_dir();
        case UserDir::Config: return xdg_base("XDG_CONFIG_HOME", ".config");
        case UserDir::Data: return roaming_data_root();
        case UserDir::Cache: return xdg_base("XDG_CACHE_HOME", ".cache");
        // The run-time folder has no fallback under home.
        case UserDir::Runtime:
            if (const char* value = std::getenv("XDG_RUNTIME_DIR"); value != nullptr && value[0] == '/') {
                return fs::path(value);
            }
            return Failure{"no run-time folder: XDG_RUNTIME_DIR is not set"};
        case UserDir::Fonts: {
            auto data = roaming_data_root();
            if (!data) return data;
            return *data / "fonts";
        }
        case UserDir::Executables: {
            auto home = home_dir();
            if (!home) return home;
            // Always under home; no environment variable is consulted.
            return *home / ".local" / "bin";
        }
        case UserDir::Desktop: return named_dir("DESKTOP");
        case UserDir::Documents: return named_dir("DOCUMENTS");
        case UserDir::Downloads: return named_dir("DOWNLOAD");
        case UserDir::Music: return named_dir("MUSIC");
        case UserDir::Pictures: return named_dir("PICTURES");
        case UserDir::Public: return named_dir("PUBLICSHARE");
        case UserDir::Templates: return named_dir("TEMPLATES");
        case UserDir::Videos: return named_dir("VIDEOS");
    }
    // Reached only for a value outside the cases listed above.
    return Failure{"unknown folder"};
}

}  // namespace parvel::platform
