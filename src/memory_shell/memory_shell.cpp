/*
 * Implements the in-memory ShellApi. It records emitted events, keeps created windows in a map
 * keyed by label, and stores the exit code, the monitor and a data-folder override for tests to
 * set and read back. Events, windows, monitor, queued create failure and exit code share one
 * mutex. MemoryWindow calls forget_window when it is destroyed, so the map holds only live
 * windows. A failure queued by fail_next_create is used up by the next create_window call alone.
 */
#include "memory_shell/memory_shell.hpp"

#include "platform/paths.hpp"
#include "shell/app_data_dir.hpp"

namespace parvel {
namespace fs = std::filesystem;

// The default monitor is 1920×1080 at the origin with scale 1.0. The state starts out registered
// because state_registered_ defaults to true.
MemoryShell::MemoryShell()
    : resource_dir_(platform::executable_dir() / "resources"),
      state_(std::make_unique<AppState>()),
      monitor_(Monitor{"memory-0", {0, 0}, {1920, 1080}, 1.0}) {}

Expected<fs::path> MemoryShell::app_data_dir() const {
    // An override, whether a path or a failure, wins over the real resolution. With no override,
    // the folder is resolved again on every call.
    if (data_dir_override_) return *data_dir_override_;
    return resolve_app_data_dir();
}

fs::path MemoryShell::resource_dir() const { return resource_dir_; }

bool MemoryShell::manage_app_state(std::unique_ptr<AppState> state) {
    // state_registered_ starts true, so even the first call is refused unless a test has first
    // called set_state_registered(false). A refused state is destroyed with its unique_ptr.
    if (state_registered_) return false;
    state_ = std::move(state);
    state_registered_ = true;
    return true;
}

// There are three cases. A path sets a successful override; no path with a non-empty error sets a
// failing override; neither clears the override. A path given together with an error ignores the
// error.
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
    std::lock_guard lock(mutex_);
    // Events are kept in emission order. Nothing is delivered to any window.
    events_.push_back({std::string(label), std::string(event), payload});
}

void MemoryShell::emit_all(std::string_view event, const Json& payload) { emit_to("*", event, payload); }

std::vector<MemoryShell::Event> MemoryShell::events() const {
    std::lock_guard lock(mutex_);
    return events_;
}

WindowHandle MemoryShell::get_window(std::string_view label) { return memory_window(label); }

std::shared_ptr<MemoryWindow> MemoryShell::memory_window(std::string_view label) {
    std::lock_guard lock(mutex_);
    auto it = windows_.find(label);
    return it == windows_.end() ? nullptr : it->second;
}

Expected<WindowHandle> MemoryShell::create_window(const WindowSetup& setup) {
    std::lock_guard lock(mutex_);
    // The queued failure is used up before the duplicate-label check, so it fires exactly once
    // even when the label would also have clashed.
    if (next_create_failure_) {
        std::string message = std::move(*next_create_failure_);
        next_create_failure_.reset();
        return Failure{std::move(message)};
    }
    // Example: creating "main" twice fails the second time with "a window with label `main`
    // already exists".
    if (windows_.contains(setup.label)) {
        return Failure{"a window with label `" + setup.label + "` already exists"};
    }
    // The window keeps a reference to this shell, so the shell must outlive every window it
    // creates.
    auto window = std::make_shared<MemoryWindow>(*this, setup);
    windows_.emplace(setup.label, window);
    return WindowHandle(window);
}

std::vector<std::string> MemoryShell::window_labels() {
    std::lock_guard lock(mutex_);
    std::vector<std::string> labels;
    // Labels come out in sorted order, because the map keeps them sorted.
    for (const auto& [label, window] : windows_) labels.push_back(label);
    return labels;
}

void MemoryShell::request_exit(int code) {
    std::lock_guard lock(mutex_);
    // Only the last requested code is kept, and nothing actually exits.
    exit_code_ = code;
}

std::optional<int> MemoryShell::exit_requested() const {
    std::lock_guard lock(mutex_);
    return exit_code_;
}

void MemoryShell::set_monitor(std::optional<Monitor> monitor) {
    std::lock_guard lock(mutex_);
    monitor_ = std::move(monitor);
}

std::optional<Monitor> MemoryShell::monitor() const {
    std::lock_guard lock(mutex_);
    return monitor_;
}

void MemoryShell::fail_next_create(std::string message) {
    std::lock_guard lock(mutex_);
    next_create_failure_ = std::move(message);
}

void MemoryShell::forget_window(const std::string& label) {
    std::lock_guard lock(mutex_);
    // Erasing drops the shell's shared_ptr; handles held elsewhere keep the object alive, but it
    // is no longer findable by label.
    windows_.erase(label);
}

}  // namespace parvel
