#pragma once
// What a window is built with: the configured windows are described here, and the shell builds
// each one (and any a command opens) from the same description.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace parvel {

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
    // Whether the page may start media with sound without a gesture of the user in this window.
    bool media_autoplay = false;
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
    WindowBuilder& media_autoplay(bool on) { setup_.media_autoplay = on; return *this; }
    WindowBuilder& background_color(Rgba c) { setup_.background_color = c; return *this; }
    WindowBuilder& webview_background_color(Rgba c) { setup_.webview_background_color = c; return *this; }
    WindowBuilder& on_page_load(PageLoadHandler h) { setup_.on_page_load = std::move(h); return *this; }
    const WindowSetup& setup() const { return setup_; }

private:
    WindowSetup setup_;
};

}  // namespace parvel
