/*
 * Implements the in-memory shell. The data directory comes from an override set by a test, or else
 * from the roaming data root. Events are appended to a list under a mutex instead of being sent
 * anywhere, and events() hands back a copy so a reader never sees the list change under it.
 */
#include "shell/memory_shell.hpp"

#include "lib/app_identity.hpp"
#include "platform/paths.hpp"

namespace parvel {
namespace fs = std::filesystem;

Expected<fs::path> resolve_app_data_dir() {
    auto root = platform::roaming_data_root();
    // A failure to find the root passes its error text through unchanged.
    if (!root) return Failure{root.error()};
    return *root / kAppIdentifier;
}

MemoryShell::MemoryShell() : resource_dir_(platform::executable_dir() / "resources") {}

Expected<fs::path> MemoryShell::app_data_dir() const {
    // Any override wins over resolving, including a failure override; only a reset falls back to
    // the real path.
    if (data_dir_override_) return *data_dir_override_;
    return resolve_app_data_dir();
}

fs::path MemoryShell::resource_dir() const { return resource_dir_; }

// A path sets a success override, no path with error text sets a failure override, and no path
// with empty text removes the override.
void MemoryShell::set_app_data_dir(std::optional<fs::path> dir, std::string error) {
    if (dir) {
        data_dir_override_ = Expected<fs::path>(*dir);
    } else if (!error.empty()) {
        data_dir_override_ = Expected<fs::path>(Failure{std::move(error)});
    } else {
        data_dir_override_.reset();
    }
}

void MemoryShell::emit_to(std::string_view label, std::string_view event, const Json& payload) {
    std::lock_guard lock(events_mutex_);
    events_.push_back({std::string(label), std::string(event), payload});
}

// Broadcasts are recorded with the target "*", as Event::target describes.
void MemoryShell::emit_all(std::string_view event, const Json& payload) { emit_to("*", event, payload); }

std::vector<MemoryShell::Event> MemoryShell::events() const {
    std::lock_guard lock(events_mutex_);
    return events_;
}

}  // namespace parvel
