#pragma once
// A window simulated in memory: it keeps what was asked of it so tests can look, and can be
// told to fail an operation.
#include <map>
#include <mutex>
#include <type_traits>
#include <vector>

#include "shell/window.hpp"

namespace parvel {

class MemoryShell;

class MemoryWindow final : public Window {
public:
    // What the window currently looks like.
    struct State {
        WindowSetup setup;
        std::string title;
        std::string url;
        bool visible = false;
        bool focused = false;
        bool always_on_top = false;
        bool maximized = false;
        bool minimized = false;
        bool fullscreen = false;
        PhysicalPosition position;
        PhysicalSize size;
        std::optional<Rgba> background_color;
        std::optional<Rgba> webview_background_color;
        Theme theme = Theme::Light;
        int focus_requests = 0;
        int devtools_toggles = 0;
    };

    MemoryWindow(MemoryShell& shell, const WindowSetup& setup);

    const std::string& label() const override { return label_; }
    bool is_alive() const override;

    Status show() override;
    Status hide() override;
    Status set_focus() override;
    Status set_always_on_top(bool on) override;
    Status set_title(const std::string& title) override;
    Expected<std::string> title() override;
    Status minimize() override;
    Status toggle_maximize() override;
    Expected<bool> is_maximized() override;
    Expected<bool> is_focused() override;
    Status start_dragging() override;
    Status close() override;
    Status destroy() override;
    Status set_fullscreen(bool on) override;
    Status set_position(PhysicalPosition position) override;
    Status set_size(PhysicalSize size) override;
    Expected<PhysicalPosition> outer_position() override;
    Expected<PhysicalPosition> inner_position() override;
    Expected<PhysicalSize> inner_size() override;
    Expected<PhysicalSize> outer_size() override;
    Expected<double> scale_factor() override;
    Expected<WindowTraits> traits() override;
    Expected<std::optional<Monitor>> current_monitor() override;
    Expected<std::vector<Monitor>> monitors() override;
    Expected<std::optional<Monitor>> primary_monitor() override;
    Expected<PhysicalPosition> cursor_position() override;
    Expected<bool> is_visible() override;
    Expected<std::string> url() override;
    Expected<Theme> theme() override;
    Status toggle_devtools() override;
    Status set_background_color(std::optional<Rgba> color) override;
    Status set_webview_background_color(std::optional<Rgba> color) override;
    Status on_event(WindowEventHandler handler) override;

    // Test seams.
    State state() const;
    void set_theme(Theme theme);
    void set_theme_error(std::string message);
    // The named operation ("show", "set_focus", ...) fails with `message` from now on.
    void fail(std::string operation, std::string message);
    // Runs the window's handlers for one event (Destroyed is sent by destroy()).
    void send_event(WindowEvent& event);

private:
    friend class MemoryShell;
    // Checks the window is alive and the operation is not told to fail.
    Status check(std::string_view operation) const;
    // Runs `apply` on the state under the lock when the operation may proceed.
    template <class F>
    Status change(std::string_view operation, F&& apply) {
        std::lock_guard lock(mutex_);
        if (Status s = check(operation); !s) return s;
        apply(state_);
        return ok();
    }
    template <class F>
    auto read(std::string_view operation, F&& get) -> Expected<std::invoke_result_t<F, const State&>> {
        std::lock_guard lock(mutex_);
        if (Status s = check(operation); !s) return Failure{s.error()};
        return get(state_);
    }
    void mark_destroyed();
    Expected<std::optional<Monitor>> shell_monitor(std::string_view operation);

    MemoryShell& shell_;
    const std::string label_;
    mutable std::mutex mutex_;
    State state_;
    bool alive_ = true;
    std::optional<std::string> theme_error_;
    std::map<std::string, std::string, std::less<>> failures_;
    std::vector<WindowEventHandler> handlers_;
};

// The shell's error for an operation on a window that is gone.
inline constexpr const char* kWindowGoneMessage = "the window has been destroyed";

}  // namespace parvel
