/*
 * Sets the environment the web processes inherit: the asset root, the shell's media plugin folder
 * ahead of any GStreamer plugin path, asset added to the allowed media protocols, and a malloc
 * threshold. Without a data directory nothing is set.
 */
#include "gtk_shell/media_environment.hpp"

#include <algorithm>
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
        // With first true, item "/a" and current "/b", this gives "/a:/b"; an unset or empty
        // variable gives just the item.
        value = first ? item + separator + current : std::string(current) + separator + item;
    }
    ::setenv(name, value.c_str(), 1);
}

// The malloc threshold unless the user chose one, in either of glibc's ways.
void set_malloc_threshold() {
    const char* tunables = std::getenv("GLIBC_TUNABLES");
    // A non-overwriting setenv also keeps any MALLOC_MMAP_THRESHOLD_ the user already set.
    if (tunables != nullptr && sets_tunable(tunables, kMallocThresholdTunable)) return;
    ::setenv(kMallocThresholdVariable, kWebProcessMallocThreshold, /*overwrite=*/0);
}

}  // namespace

bool sets_tunable(std::string_view tunables, std::string_view name) {
    while (!tunables.empty()) {
        const std::string_view item = tunables.substr(0, tunables.find(':'));
        // The name must be followed by '=': "glibc.malloc.mmap_threshold=65536" matches,
        // "glibc.malloc.mmap_threshold_x=1" does not.
        if (item.size() > name.size() && item.starts_with(name) && item[name.size()] == '=') return true;
        // The min keeps the step in range for a last item with no trailing colon.
        tunables.remove_prefix(std::min(item.size() + 1, tunables.size()));
    }
    return false;
}

void prepare_media_environment(const Expected<std::filesystem::path>& data_dir) {
    if (!data_dir) return;
    ::setenv(kAssetRootEnv, data_dir->c_str(), 1);
    add_to_list("GST_PLUGIN_PATH", (platform::executable_dir() / kMediaPluginFolder).string(), ':', true);
    add_to_list("WEBKIT_GST_ALLOWED_URI_PROTOCOLS", "asset", ',', false);
    set_malloc_threshold();
}

}  // namespace parvel::gtk
