/*
 * Maps the names a page may ask for to folders through one table of name and resolver pairs, built
 * once on first use. base_directory walks the table in order and runs the resolver of the first
 * matching name against the shell, so each request computes the folder afresh.
 * base_directory_names lists the same table in the same order. Application folders come from the
 * shell, or from a platform folder with the application identifier appended; user folders come
 * from the platform's user-folder lookup.
 */
#include "plugins/path/base_directories.hpp"

#include <functional>

#include "config/app_identity.hpp"
#include "platform/cache_dir.hpp"
#include "platform/paths.hpp"
#include "platform/user_dirs.hpp"
#include "shell/shell_api.hpp"

namespace parvel {
namespace fs = std::filesystem;
namespace {

using platform::UserDir;

// One table row: the name pages use, and a resolver that computes the folder at call time or
// returns the failure of the lookup.
struct BaseDirectory {
    std::string_view name;
    std::function<Expected<fs::path>(ShellApi&)> resolve;
};

// Row for a user folder: the shell is ignored and the platform lookup for `dir` decides, including
// when it fails.
BaseDirectory user(std::string_view name, UserDir dir) {
    return {name, [dir](ShellApi&) { return platform::user_dir(dir); }};
}

// Appends `sub` only on success; a failed base is passed on unchanged, so a failing config lookup
// makes appConfig fail with that same error.
Expected<fs::path> under(Expected<fs::path> base, const fs::path& sub) {
    if (!base) return base;
    return *base / sub;
}

Expected<fs::path> app_data(ShellApi& shell) { return shell.app_data_dir(); }

// On this desktop the roaming and the local data folders are one, and logs sit in the
// application's data folder.
const std::vector<BaseDirectory>& table() {
    // A function-local static, so it is built once on first use and the language makes that
    // initialisation thread-safe; its order is both the search order and the listing order.
    static const std::vector<BaseDirectory> directories = {
        {"appData", app_data},
        {"appLocalData", app_data},
        {"appConfig", [](ShellApi&) { return under(platform::user_dir(UserDir::Config), kAppIdentifier); }},
        {"appCache", [](ShellApi&) -> Expected<fs::path> { return platform::cache_dir(kAppIdentifier); }},
        {"appLog", [](ShellApi& shell) { return under(shell.app_data_dir(), "logs"); }},
        {"resource", [](ShellApi& shell) -> Expected<fs::path> { return shell.resource_dir(); }},
        {"temp", [](ShellApi&) -> Expected<fs::path> { return platform::temp_dir(); }},
        user("home", UserDir::Home),
        user("config", UserDir::Config),
        user("data", UserDir::Data),
        user("localData", UserDir::Data),
        user("cache", UserDir::Cache),
        user("runtime", UserDir::Runtime),
        user("font", UserDir::Fonts),
        user("executable", UserDir::Executables),
        user("desktop", UserDir::Desktop),
        user("document", UserDir::Documents),
        user("download", UserDir::Downloads),
        user("audio", UserDir::Music),
        user("picture", UserDir::Pictures),
        user("public", UserDir::Public),
        user("template", UserDir::Templates),
        user("video", UserDir::Videos),
    };
    return directories;
}

}  // namespace

// Linear search in which the first row with the name wins. A resolver's failure is returned as it
// is, which keeps it apart from the unknown-name failure below.
Expected<fs::path> base_directory(ShellApi& shell, std::string_view name) {
    for (const auto& entry : table()) {
        if (entry.name == name) return entry.resolve(shell);
    }
    return Failure{"unknown base directory: " + std::string(name)};
}

std::vector<std::string_view> base_directory_names() {
    std::vector<std::string_view> names;
    for (const auto& entry : table()) names.push_back(entry.name);
    return names;
}

}  // namespace parvel
