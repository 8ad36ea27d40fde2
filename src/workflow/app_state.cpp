/*
 * Guards the map from workflow id to label with one shared_mutex: writes take it exclusively and
 * lookups take it shared, so readers do not block each other. window_of returns a copy of the
 * label, so the result stays valid after the lock is released.
 */
#include "workflow/app_state.hpp"

#include <mutex>

namespace parvel {

void AppState::register_window(const std::string& workflow_id, const std::string& label) {
    std::unique_lock guard(lock_);
    windows_.try_emplace(workflow_id, label);
}

void AppState::remove_window(const std::string& workflow_id) {
    std::unique_lock guard(lock_);
    windows_.erase(workflow_id);
}

std::optional<std::string> AppState::window_of(const std::string& workflow_id) const {
    std::shared_lock guard(lock_);
    auto it = windows_.find(workflow_id);
    if (it == windows_.end()) return std::nullopt;
    return it->second;
}

bool AppState::has_window(const std::string& workflow_id) const {
    std::shared_lock guard(lock_);
    return windows_.contains(workflow_id);
}

}  // namespace parvel
