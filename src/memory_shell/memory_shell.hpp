/*
 * Declares MemoryShell, a ShellApi that keeps windows, events, app state and exit requests in
 * memory, with test seams to steer and inspect it. The mutex guards events, windows, monitor, the
 * queued create failure and the exit code. The data-folder override, the resource folder and the
 * state flag are set without that lock. MemoryWindow is a friend so that, once destroyed, it can
 * remove itself through forget_window.
 */
#pragma once
// An in-memory shell: windows simulated, events recorded. Used by tests and by parvel2-invoke.
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "memory_shell/memory_window.hpp"
#include "shell/shell_api.hpp"
#include "workflow/app_state.hpp"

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
    // Returns null while the state is marked unregistered. The pointer stays owned by the shell.
    AppState* app_state() override { return state_registered_ ? state_.get() : nullptr; }
    bool manage_app_state(std::unique_ptr<AppState> state) override;
    void emit_to(std::string_view label, std::string_view event, const Json& payload) override;
    void emit_all(std::string_view event, const Json& payload) override;
    WindowHandle get_window(std::string_view label) override;
    Expected<WindowHandle> create_window(const WindowSetup& setup) override;
    std::vector<std::string> window_labels() override;
    void request_exit(int code) override;

    // Test seams.
    void set_app_data_dir(std::optional<std::filesystem::path> dir, std::string error = {});
    void set_resource_dir(std::filesystem::path dir) { resource_dir_ = std::move(dir); }
    // Setting this to false lets manage_app_state accept a new state and makes app_state() return
    // null until then.
    void set_state_registered(bool registered) { state_registered_ = registered; }
    // Dereferences state_ whatever the registration flag says. It is null only if manage_app_state
    // was handed null.
    AppState& state() { return *state_; }
    std::vector<Event> events() const;
    std::shared_ptr<MemoryWindow> memory_window(std::string_view label);
    // The monitor every window reports (none: windows know no monitor).
    void set_monitor(std::optional<Monitor> monitor);
    std::optional<Monitor> monitor() const;
    // The next window build fails with this message.
    void fail_next_create(std::string message);
    std::optional<int> exit_requested() const;

private:
    friend class MemoryWindow;
    void forget_window(const std::string& label);

    // Empty means no override. A held value is returned as is by app_data_dir, including a
    // failure.
    std::optional<Expected<std::filesystem::path>> data_dir_override_;
    std::filesystem::path resource_dir_;
    std::unique_ptr<AppState> state_;
    bool state_registered_ = true;
    // It is mutable so that the const readers events, monitor and exit_requested can lock it.
    mutable std::mutex mutex_;
    std::vector<Event> events_;
    // std::less<> lets find and contains take a string_view without building a temporary string.
    std::map<std::string, std::shared_ptr<MemoryWindow>, std::less<>> windows_;
    std::optional<Monitor> monitor_;
    std::optional<std::string> next_create_failure_;
    std::optional<int> exit_code_;
};

}  // namespace parvel
