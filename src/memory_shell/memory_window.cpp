/*
 * Simulates one window. Each operation first passes check, which fails once the window is
 * destroyed or when a test has told that operation to fail; it then changes or reads State under
 * the window's mutex. close sends CloseRequested to the handlers and destroys the window unless a
 * handler prevented it. Destroying marks the window dead, removes it from the shell's map and
 * sends Destroyed. send_event calls handlers on a copied list with no lock held, so they may call
 * back into the window.
 */
#include "memory_shell/memory_window.hpp"

#include "memory_shell/memory_shell.hpp"

namespace parvel {

MemoryWindow::MemoryWindow(MemoryShell& shell, const WindowSetup& setup) : shell_(shell), label_(setup.label) {
    state_.setup = setup;
    state_.title = setup.title;
    state_.url = "app://localhost/" + setup.page;
    state_.visible = setup.visible;
    // A window created hidden does not start focused, the same rule set_focus applies.
    state_.focused = setup.visible && setup.focused;
    state_.always_on_top = setup.always_on_top;
    // Without an inner size the window is 800×600. Logical units become physical ones by a plain
    // cast at scale 1.0, which truncates fractions.
    const LogicalSize size = setup.inner_size.value_or(LogicalSize{800, 600});
    state_.size = {static_cast<std::uint32_t>(size.width), static_cast<std::uint32_t>(size.height)};
    state_.background_color = setup.background_color;
    state_.webview_background_color = setup.webview_background_color;
}

bool MemoryWindow::is_alive() const {
    std::lock_guard lock(mutex_);
    return alive_;
}

// Callers already hold mutex_. A dead window reports kWindowGoneMessage before any configured
// failure is looked at.
Status MemoryWindow::check(std::string_view operation) const {
    if (!alive_) return Failure{kWindowGoneMessage};
    if (auto it = failures_.find(operation); it != failures_.end()) return Failure{it->second};
    return ok();
}

Status MemoryWindow::show() {
    return change("show", [](State& s) { s.visible = true; });
}
Status MemoryWindow::hide() {
    return change("hide", [](State& s) { s.visible = false; });
}
Status MemoryWindow::set_focus() {
    return change("set_focus", [](State& s) {
        // As on a desktop: a hidden or minimised window cannot take the focus, and asking does
        // not show or restore it.
        s.focused = s.visible && !s.minimized;
        // The request is counted even when focus cannot be taken, so tests can see that it was
        // asked.
        ++s.focus_requests;
    });
}
Status MemoryWindow::set_always_on_top(bool on) {
    return change("set_always_on_top", [on](State& s) { s.always_on_top = on; });
}
Status MemoryWindow::set_title(const std::string& title) {
    return change("set_title", [&](State& s) { s.title = title; });
}
Status MemoryWindow::minimize() {
    return change("minimize", [](State& s) { s.minimized = true; });
}
Status MemoryWindow::toggle_maximize() {
    return change("toggle_maximize", [](State& s) { s.maximized = !s.maximized; });
}
Status MemoryWindow::start_dragging() {
    // There is nothing to simulate, but the call still reports a gone window or a configured
    // failure.
    return change("start_dragging", [](State&) {});
}
Status MemoryWindow::set_fullscreen(bool on) {
    return change("set_fullscreen", [on](State& s) { s.fullscreen = on; });
}
Status MemoryWindow::set_position(PhysicalPosition position) {
    return change("set_position", [&](State& s) { s.position = position; });
}
Status MemoryWindow::set_size(PhysicalSize size) {
    return change("set_size", [&](State& s) { s.size = size; });
}
Status MemoryWindow::set_background_color(std::optional<Rgba> color) {
    return change("set_background_color", [&](State& s) { s.background_color = color; });
}
Status MemoryWindow::set_webview_background_color(std::optional<Rgba> color) {
    return change("set_webview_background_color", [&](State& s) { s.webview_background_color = color; });
}
Status MemoryWindow::on_event(WindowEventHandler handler) {
    std::lock_guard lock(mutex_);
    if (Status s = check("on_event"); !s) return s;
    handlers_.push_back(std::move(handler));
    return ok();
}

Expected<std::string> MemoryWindow::title() {
    return read("title", [](const State& s) { return s.title; });
}
Expected<bool> MemoryWindow::is_maximized() {
    return read("is_maximized", [](const State& s) { return s.maximized; });
}
Expected<bool> MemoryWindow::is_focused() {
    return read("is_focused", [](const State& s) { return s.focused; });
}
Expected<PhysicalPosition> MemoryWindow::outer_position() {
    return read("outer_position", [](const State& s) { return s.position; });
}
// A simulated window has no frame: its outer and inner rectangles are the same.
Expected<PhysicalPosition> MemoryWindow::inner_position() {
    return read("inner_position", [](const State& s) { return s.position; });
}
Expected<PhysicalSize> MemoryWindow::inner_size() {
    return read("inner_size", [](const State& s) { return s.size; });
}
Expected<PhysicalSize> MemoryWindow::outer_size() {
    return read("outer_size", [](const State& s) { return s.size; });
}
Expected<WindowTraits> MemoryWindow::traits() {
    return read("traits", [](const State& s) {
        // maximizable simply mirrors resizable.
        return WindowTraits{.decorated = s.setup.decorations,
                            .resizable = s.setup.resizable,
                            .maximizable = s.setup.resizable,
                            .minimized = s.minimized,
                            .fullscreen = s.fullscreen,
                            .always_on_top = s.always_on_top};
    });
}
Expected<PhysicalPosition> MemoryWindow::cursor_position() {
    // The cursor is always at the origin and the scale below is always 1.0.
    return read("cursor_position", [](const State&) { return PhysicalPosition{}; });
}
Expected<double> MemoryWindow::scale_factor() {
    return read("scale_factor", [](const State&) { return 1.0; });
}
Expected<bool> MemoryWindow::is_visible() {
    return read("is_visible", [](const State& s) { return s.visible; });
}
Expected<std::string> MemoryWindow::url() {
    return read("url", [](const State& s) { return s.url; });
}

Status MemoryWindow::toggle_devtools() {
    return change("toggle_devtools", [](State& s) { ++s.devtools_toggles; });
}

Expected<Theme> MemoryWindow::theme() {
    std::lock_guard lock(mutex_);
    if (Status s = check("theme"); !s) return Failure{s.error()};
    // The theme error persists until set_theme clears it. A failing check takes precedence over
    // it.
    if (theme_error_) return Failure{*theme_error_};
    return state_.theme;
}

// The simulated display has the shell's one monitor, or none.
Expected<std::optional<Monitor>> MemoryWindow::shell_monitor(std::string_view operation) {
    {
        std::lock_guard lock(mutex_);
        if (Status s = check(operation); !s) return Failure{s.error()};
    }
    return shell_.monitor();
}

Expected<std::optional<Monitor>> MemoryWindow::current_monitor() { return shell_monitor("current_monitor"); }
Expected<std::optional<Monitor>> MemoryWindow::primary_monitor() { return shell_monitor("primary_monitor"); }

Expected<std::vector<Monitor>> MemoryWindow::monitors() {
    auto monitor = shell_monitor("monitors");
    if (!monitor) return Failure{monitor.error()};
    // One monitor becomes a one-element list; no monitor becomes an empty list.
    return *monitor ? std::vector<Monitor>{**monitor} : std::vector<Monitor>{};
}

Status MemoryWindow::close() {
    {
        std::lock_guard lock(mutex_);
        if (Status s = check("close"); !s) return s;
    }
    // The event is passed by reference so a handler can mark the close as prevented.
    WindowEvent event(WindowEvent::Kind::CloseRequested);
    send_event(event);
    // A prevented close reports success and leaves the window alive.
    if (event.close_prevented()) return ok();
    // destroy runs its own check. A failure configured for "destroy" therefore also fails close,
    // and a handler that already destroyed the window makes this return the gone error.
    return destroy();
}

Status MemoryWindow::destroy() {
    {
        std::lock_guard lock(mutex_);
        if (Status s = check("destroy"); !s) return s;
    }
    mark_destroyed();
    return ok();
}

void MemoryWindow::mark_destroyed() {
    {
        std::lock_guard lock(mutex_);
        // Only the first destruction gets past this point, so Destroyed is sent once.
        if (!alive_) return;
        alive_ = false;
    }
    // Runs after the window lock is released, so the window and shell locks are not held at the
    // same time.
    shell_.forget_window(label_);
    WindowEvent event(WindowEvent::Kind::Destroyed);
    // Handlers run after the window is dead, so any operation they call on it fails with
    // kWindowGoneMessage.
    send_event(event);
}

void MemoryWindow::send_event(WindowEvent& event) {
    std::vector<WindowEventHandler> handlers;
    {
        std::lock_guard lock(mutex_);
        // A handler registered during dispatch is not called for the current event, only from the
        // next one.
        handlers = handlers_;
    }
    for (auto& handler : handlers) handler(*this, event);
}

MemoryWindow::State MemoryWindow::state() const {
    std::lock_guard lock(mutex_);
    return state_;
}

void MemoryWindow::set_theme(Theme theme) {
    std::lock_guard lock(mutex_);
    state_.theme = theme;
    // Setting a theme also clears any pending theme error.
    theme_error_.reset();
}

void MemoryWindow::set_theme_error(std::string message) {
    std::lock_guard lock(mutex_);
    theme_error_ = std::move(message);
}

void MemoryWindow::fail(std::string operation, std::string message) {
    std::lock_guard lock(mutex_);
    // A second call for the same operation replaces its message.
    failures_.insert_or_assign(std::move(operation), std::move(message));
}

}  // namespace parvel
