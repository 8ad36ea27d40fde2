#pragma once
// An in-memory shell: no windows, events recorded. Used by tests and by parvel2-invoke.
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "shell/shell_api.hpp"
#include "state/app_state.hpp"

namespace parvel {

class MemoryShell : public ShellApi {
public:
    struct Event {
        std::string target;  // a label, or "*" for every window
        std::string name;
        Json payload;
    };

    MemoryShell();

    Expected<std::filesystem::path> app_data_dir() const override;
    std::filesystem::path resource_dir() const override;
    AppState* app_state() override { return state_registered_ ? &state_ : nullptr; }
    void emit_to(std::string_view label, std::string_view event, const Json& payload) override;
    void emit_all(std::string_view event, const Json& payload) override;

    // Test seams.
    void set_app_data_dir(std::optional<std::filesystem::path> dir, std::string error = {});
    void set_resource_dir(std::filesystem::path dir) { resource_dir_ = std::move(dir); }
    void set_state_registered(bool registered) { state_registered_ = registered; }
    AppState& state() { return state_; }
    std::vector<Event> events() const;

private:
    std::optional<Expected<std::filesystem::path>> data_dir_override_;
    std::filesystem::path resource_dir_;
    AppState state_;
    bool state_registered_ = true;
    mutable std::mutex events_mutex_;
    std::vector<Event> events_;
};

// The application-data directory as the real shell resolves it.
Expected<std::filesystem::path> resolve_app_data_dir();

}  // namespace parvel
