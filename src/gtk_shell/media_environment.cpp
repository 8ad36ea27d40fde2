#include "gtk_shell/media_environment.hpp"

#include <cstdlib>
#include <string>

#include "platform/paths.hpp"
#include "gtk_shell/media_source/media_source_env.hpp"

namespace parvel::gtk {
namespace {

// Adds `item` to a list variable, keeping what is there.
void add_to_list(const char* name, const std::string& item, char separator, bool first) {
    const char* current = std::getenv(name);
    std::string value = item;
    if (current != nullptr && current[0] != '\0') {
        value = first ? item + separator + current : std::string(current) + separator + item;
    }
    ::setenv(name, value.c_str(), 1);
}

}  // namespace

void prepare_media_environment(const Expected<std::filesystem::path>& data_dir) {
    if (!data_dir) return;
    ::setenv(kAssetRootEnv, data_dir->c_str(), 1);
    add_to_list("GST_PLUGIN_PATH", (platform::executable_dir() / kMediaPluginFolder).string(), ':', true);
    add_to_list("WEBKIT_GST_ALLOWED_URI_PROTOCOLS", "asset", ',', false);
    // First in the list: a setting of the user's own, read later, wins.
    add_to_list("GLIBC_TUNABLES", kWebProcessMalloc, ':', true);
}

}  // namespace parvel::gtk
