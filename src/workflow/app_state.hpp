#pragma once
// The managed application state: which window shows which workflow.
#include <optional>
#include <shared_mutex>
#include <string>
#include <unordered_map>

namespace parvel {

class AppState {
public:
    // Keeps an existing entry: the first window registered for a workflow stays its window.
    void register_window(const std::string& workflow_id, const std::string& label);
    void remove_window(const std::string& workflow_id);
    std::optional<std::string> window_of(const std::string& workflow_id) const;
    bool has_window(const std::string& workflow_id) const;

private:
    mutable std::shared_mutex lock_;
    std::unordered_map<std::string, std::string> windows_;
};

}  // namespace parvel
