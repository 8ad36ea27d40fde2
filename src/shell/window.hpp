#pragma once
// Windows as commands see them: a description to build one from, and a handle to act on one.
// The GTK shell and the in-memory shell both implement `Window`; a handle stays valid after its
// window is gone, and every operation on it then fails instead of touching a dead widget.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "kit/expected.hpp"

namespace parvel {

// Success without a value, or the shell's error text.
using Status = Expected<std::monostate>;
inline Status ok() { return std::monostate{}; }

struct Rgba {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    std::uint8_t alpha = 255;
    friend bool operator==(const Rgba&, const Rgba&) = default;
};

struct LogicalSize {
    double width = 0;
    double height = 0;
    friend bool operator==(const LogicalSize&, const LogicalSize&) = default;
};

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
enum class PageLoadEvent { Started, Finished };

class Window;

// Called on the main thread for each load of the window's page.
using PageLoadHandler = std::function<void(Window& window, PageLoadEvent event, const std::string& url)>;

// Everything a window is built with. Pages are paths relative to the application's page root
// ("index.html?wf=wf-1"); the shell serves them from the embedded assets.
struct WindowSetup {
    std::string label;
    std::string page = "index.html";
    std::string title;
    std::optional<LogicalSize> inner_size;
    std::optional<LogicalSize> min_inner_size;
    std::optional<LogicalSize> max_inner_size;
    bool resizable = true;
    bool decorations = true;
    bool shadow = true;
    bool transparent = false;
    bool always_on_top = false;
    bool skip_taskbar = false;
    bool center = false;
    bool visible = true;
    bool focused = true;
    bool file_drop = true;
    std::optional<Rgba> background_color;          // the window's own background
    std::optional<Rgba> webview_background_color;  // shown where the page paints nothing
    PageLoadHandler on_page_load;
};

// A fluent way to fill a WindowSetup: WindowBuilder("wf-1", "index.html").title("Parvel 2")...
class WindowBuilder {
public:
    WindowBuilder(std::string label, std::string page) {
        setup_.label = std::move(label);
        setup_.page = std::move(page);
    }
    WindowBuilder& title(std::string text) { setup_.title = std::move(text); return *this; }
    WindowBuilder& inner_size(double w, double h) { setup_.inner_size = LogicalSize{w, h}; return *this; }
    WindowBuilder& min_inner_size(double w, double h) { setup_.min_inner_size = LogicalSize{w, h}; return *this; }
    WindowBuilder& max_inner_size(double w, double h) { setup_.max_inner_size = LogicalSize{w, h}; return *this; }
    WindowBuilder& resizable(bool on) { setup_.resizable = on; return *this; }
    WindowBuilder& decorations(bool on) { setup_.decorations = on; return *this; }
    WindowBuilder& shadow(bool on) { setup_.shadow = on; return *this; }
    WindowBuilder& transparent(bool on) { setup_.transparent = on; return *this; }
    WindowBuilder& always_on_top(bool on) { setup_.always_on_top = on; return *this; }
    WindowBuilder& skip_taskbar(bool on) { setup_.skip_taskbar = on; return *this; }
    WindowBuilder& center(bool on) { setup_.center = on; return *this; }
    WindowBuilder& visible(bool on) { setup_.visible = on; return *this; }
    WindowBuilder& focused(bool on) { setup_.focused = on; return *this; }
    WindowBuilder& file_drop(bool on) { setup_.file_drop = on; return *this; }
    WindowBuilder& background_color(Rgba c) { setup_.background_color = c; return *this; }
    WindowBuilder& webview_background_color(Rgba c) { setup_.webview_background_color = c; return *this; }
    WindowBuilder& on_page_load(PageLoadHandler h) { setup_.on_page_load = std::move(h); return *this; }
    const WindowSetup& setup() const { return setup_; }

private:
    WindowSetup setup_;
};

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

// A handle on one window. Callable from any thread: the GTK shell runs each operation on the
// main thread and waits for it there (a destroy is only posted). Operations on a destroyed
// window fail with the shell's error.
class Window : public std::enable_shared_from_this<Window> {
public:
    virtual ~Window() = default;

    virtual const std::string& label() const = 0;
    virtual bool is_alive() const = 0;

    virtual Status show() = 0;
    virtual Status hide() = 0;
    virtual Status set_focus() = 0;
    virtual Status set_always_on_top(bool on) = 0;
    virtual Status set_title(const std::string& title) = 0;
    virtual Expected<std::string> title() = 0;
    virtual Status minimize() = 0;
    virtual Status toggle_maximize() = 0;
    virtual Expected<bool> is_maximized() = 0;
    virtual Expected<bool> is_focused() = 0;
    virtual Status start_dragging() = 0;
    // Asks the window to close, as its close button does: handlers may keep it open.
    virtual Status close() = 0;
    // Posts the window's destruction; fails only when the shell has ended.
    virtual Status destroy() = 0;

    virtual Status set_fullscreen(bool on) = 0;

    virtual Status set_position(PhysicalPosition position) = 0;
    virtual Status set_size(PhysicalSize size) = 0;
    // The frame's corner and the client area's; equal for a window without a frame.
    virtual Expected<PhysicalPosition> outer_position() = 0;
    virtual Expected<PhysicalPosition> inner_position() = 0;
    // The client area and the whole window with its frame.
    virtual Expected<PhysicalSize> inner_size() = 0;
    virtual Expected<PhysicalSize> outer_size() = 0;
    virtual Expected<double> scale_factor() = 0;
    virtual Expected<WindowTraits> traits() = 0;
    // The monitor that holds most of the window, when one is known.
    virtual Expected<std::optional<Monitor>> current_monitor() = 0;
    // The monitors of the window's display, its primary one, and where the pointer is on it.
    virtual Expected<std::vector<Monitor>> monitors() = 0;
    virtual Expected<std::optional<Monitor>> primary_monitor() = 0;
    virtual Expected<PhysicalPosition> cursor_position() = 0;
    virtual Expected<bool> is_visible() = 0;
    // The address the window's web view shows.
    virtual Expected<std::string> url() = 0;
    virtual Expected<Theme> theme() = 0;

    virtual Status set_background_color(std::optional<Rgba> color) = 0;
    virtual Status set_webview_background_color(std::optional<Rgba> color) = 0;

    // Adds a handler for this window's events; it lives as long as the window.
    virtual Status on_event(WindowEventHandler handler) = 0;
};

using WindowHandle = std::shared_ptr<Window>;

}  // namespace parvel
