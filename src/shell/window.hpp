#pragma once
// Windows as commands see them: a handle to act on one (what one is built from is in
// config/window_setup.hpp). The GTK shell and the in-memory shell both implement `Window`; a
// handle stays valid after its window is gone, and every operation on it then fails instead of
// touching a dead widget.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "config/window_setup.hpp"
#include "kit/expected.hpp"

namespace parvel {

// Success without a value, or the shell's error text.
using Status = Expected<std::monostate>;
inline Status ok() { return std::monostate{}; }

struct PhysicalSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    friend bool operator==(const PhysicalSize&, const PhysicalSize&) = default;
};

struct PhysicalPosition {
    std::int32_t x = 0;
    std::int32_t y = 0;
    friend bool operator==(const PhysicalPosition&, const PhysicalPosition&) = default;
};

struct Monitor {
    std::string name;
    PhysicalPosition position;
    PhysicalSize size;
    double scale_factor = 1.0;
};

// What a window is and allows at the moment.
struct WindowTraits {
    bool enabled = true;
    bool decorated = true;
    bool resizable = true;
    bool maximizable = true;
    bool minimizable = true;
    bool closable = true;
    bool minimized = false;
    bool fullscreen = false;
    bool always_on_top = false;
};

enum class Theme { Light, Dark };

// One event of a window, delivered to its handlers on the main thread.
class WindowEvent {
public:
    enum class Kind { CloseRequested, Destroyed, Resized, Moved, Focused, Unfocused };
    explicit WindowEvent(Kind kind) : kind_(kind) {}
    Kind kind() const { return kind_; }
    // Keeps the window open; only meaningful for CloseRequested.
    void prevent_close() { close_prevented_ = true; }
    bool close_prevented() const { return close_prevented_; }

private:
    Kind kind_;
    bool close_prevented_ = false;
};

using WindowEventHandler = std::function<void(Window& window, WindowEvent& event)>;

// A handle on one window, callable from any thread. Each note says where the GTK shell runs it:
// "waits for main" (on the main thread, the caller waiting; at once there), "posts to main"
// (returns at once) or "no main thread". Operations on a destroyed window fail with an error.
class Window : public std::enable_shared_from_this<Window> {
public:
    virtual ~Window() = default;

    virtual const std::string& label() const = 0;  // no main thread
    virtual bool is_alive() const = 0;  // no main thread

    virtual Status show() = 0;  // waits for main
    virtual Status hide() = 0;  // waits for main
    virtual Status set_focus() = 0;  // waits for main
    virtual Status set_always_on_top(bool on) = 0;  // waits for main
    virtual Status set_title(const std::string& title) = 0;  // waits for main
    virtual Expected<std::string> title() = 0;  // waits for main
    virtual Status minimize() = 0;  // waits for main
    virtual Status toggle_maximize() = 0;  // waits for main
    virtual Expected<bool> is_maximized() = 0;  // waits for main
    virtual Expected<bool> is_focused() = 0;  // waits for main
    virtual Status start_dragging() = 0;  // waits for main
    // Asks the window to close, as its close button does: handlers may keep it open.
    virtual Status close() = 0;  // waits for main
    // Posts the window's destruction; fails only when the shell has ended.
    virtual Status destroy() = 0;  // posts to main

    virtual Status set_fullscreen(bool on) = 0;  // waits for main

    virtual Status set_position(PhysicalPosition position) = 0;  // waits for main
    virtual Status set_size(PhysicalSize size) = 0;  // waits for main
    // The frame's corner and the client area's; equal for a window without a frame.
    virtual Expected<PhysicalPosition> outer_position() = 0;  // waits for main
    virtual Expected<PhysicalPosition> inner_position() = 0;  // waits for main
    // The client area and the whole window with its frame.
    virtual Expected<PhysicalSize> inner_size() = 0;  // waits for main
    virtual Expected<PhysicalSize> outer_size() = 0;  // waits for main
    virtual Expected<double> scale_factor() = 0;  // waits for main
    virtual Expected<WindowTraits> traits() = 0;  // waits for main
    // The monitor that holds most of the window, when one is known.
    virtual Expected<std::optional<Monitor>> current_monitor() = 0;  // waits for main
    // The monitors of the window's display, its primary one, and where the pointer is on it.
    virtual Expected<std::vector<Monitor>> monitors() = 0;  // waits for main
    virtual Expected<std::optional<Monitor>> primary_monitor() = 0;  // waits for main
    virtual Expected<PhysicalPosition> cursor_position() = 0;  // waits for main
    virtual Expected<bool> is_visible() = 0;  // waits for main
    // The address the window's web view shows.
    virtual Expected<std::string> url() = 0;  // waits for main
    virtual Expected<Theme> theme() = 0;  // waits for main
    // Opens the view's web inspector, or closes it when open; a view without developer extras
    // has none, and nothing happens.
    virtual Status toggle_devtools() = 0;  // waits for main

    virtual Status set_background_color(std::optional<Rgba> color) = 0;  // waits for main
    virtual Status set_webview_background_color(std::optional<Rgba> color) = 0;  // waits for main

    // Adds a handler for this window's events; it lives as long as the window.
    virtual Status on_event(WindowEventHandler handler) = 0;  // waits for main
};

using WindowHandle = std::shared_ptr<Window>;

}  // namespace parvel
