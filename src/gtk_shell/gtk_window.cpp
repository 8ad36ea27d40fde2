#include "gtk_shell/gtk_window.hpp"

#include <gdk/gdkx.h>
// Xlib defines `Status` as a macro; ours is a type.
#undef Status

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "kit/text.hpp"
#include "shell/bridge_guard.hpp"
#include "shell/bridge_script.hpp"

namespace parvel::gtk {
namespace {

// Channels are 0 to 255 and GDK wants 0 to 1; for example, 128 becomes about 0.502.
GdkRGBA to_gdk(Rgba c) { return GdkRGBA{c.red / 255.0, c.green / 255.0, c.blue / 255.0, c.alpha / 255.0}; }

// Builds a rule for both the window node and .background nodes. For example, {255,0,0,128} gives
// rgba(255,0,0,0.5020). The longest possible rule is about 67 characters, well inside the buffer.
std::string css_color(Rgba c) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "window, .background { background-color: rgba(%u,%u,%u,%.4f); }", c.red, c.green,
                  c.blue, c.alpha / 255.0);
    return buf;
}

bool is_web_address(std::string_view uri) {
    const std::string lower = ascii_lower(uri.substr(0, 8));
    return lower.starts_with("http://") || lower.starts_with("https://");
}

// Pages of our own origin, and the blank documents frames start with.
bool may_navigate_to(std::string_view uri) {
    return is_app_address(uri) || uri == "about:blank" || uri == "about:srcdoc";
}

// A window's first finished page load is its first paint for the start-up benchmark, which times
// process start to this line. Only that benchmark sets the variable; ordinary runs print nothing.
void report_first_paint(const std::string& label) {
    // Static: the environment is read once per process, on the first finished load.
    static const bool wanted = std::getenv("PARVEL_REPORT_FIRST_PAINT") != nullptr;
    if (wanted) std::fprintf(stderr, "first paint: %s\n", label.c_str());
}

std::optional<Monitor> to_monitor(GdkMonitor* monitor) {
    if (monitor == nullptr) return std::nullopt;
    GdkRectangle r;
    gdk_monitor_get_geometry(monitor, &r);
    // GDK reports geometry in logical units, and the integer scale turns it into physical pixels.
    // For example, a 1920x1080 monitor at origin (1920,0) with scale 2 reports 3840x2160 at
    // (3840,0).
    const int s = gdk_monitor_get_scale_factor(monitor);
    const char* model = gdk_monitor_get_model(monitor);
    return Monitor{model ? model : "",
                   {r.x * s, r.y * s},
                   {static_cast<std::uint32_t>(r.width * s), static_cast<std::uint32_t>(r.height * s)},
                   double(s)};
}

// Where the pointer is on the window's screen, in GTK's (logical) units.
void pointer_position(GtkWidget* window, int& x, int& y) {
    GdkDisplay* display = gtk_widget_get_display(window);
    GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display));
    // The screen out-parameter is skipped; x and y are relative to the screen, not the window.
    gdk_device_get_position(pointer, nullptr, &x, &y);
}

// Gives focus and present calls a real X server timestamp when the window is on X11, and
// GDK_CURRENT_TIME on any other backend or before the window is realized.
guint32 x11_time(GtkWidget* window) {
    GdkWindow* gdk_window = gtk_widget_get_window(window);
    if (gdk_window != nullptr && GDK_IS_X11_WINDOW(gdk_window)) return gdk_x11_get_server_time(gdk_window);
    return GDK_CURRENT_TIME;
}

}  // namespace

GtkWindowRecord::GtkWindowRecord(WindowOwner& owner, WindowSetup setup) : owner_(owner), setup_(std::move(setup)) {}

GtkWindowRecord::~GtkWindowRecord() = default;

Status GtkWindowRecord::build(const ViewEnvironment& env) {
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWindow* w = GTK_WINDOW(window_);
    gtk_window_set_title(w, setup_.title.c_str());
    // Only the starting size: the user and set_size may change it later.
    if (setup_.inner_size) {
        gtk_window_set_default_size(w, static_cast<int>(setup_.inner_size->width),
                                    static_cast<int>(setup_.inner_size->height));
    }
    GdkGeometry hints{};
    int hint_mask = 0;
    if (setup_.min_inner_size) {
        hints.min_width = static_cast<int>(setup_.min_inner_size->width);
        hints.min_height = static_cast<int>(setup_.min_inner_size->height);
        hint_mask |= GDK_HINT_MIN_SIZE;
    }
    if (setup_.max_inner_size) {
        hints.max_width = static_cast<int>(setup_.max_inner_size->width);
        hints.max_height = static_cast<int>(setup_.max_inner_size->height);
        hint_mask |= GDK_HINT_MAX_SIZE;
    }
    // Hints are set only when a minimum or maximum was given. The mask tells GTK which of the
    // fields count.
    if (hint_mask != 0) gtk_window_set_geometry_hints(w, nullptr, &hints, static_cast<GdkWindowHints>(hint_mask));
    gtk_window_set_resizable(w, setup_.resizable);
    gtk_window_set_decorated(w, setup_.decorations);
    gtk_window_set_keep_above(w, setup_.always_on_top);
    gtk_window_set_skip_taskbar_hint(w, setup_.skip_taskbar);
    gtk_window_set_accept_focus(w, TRUE);
    gtk_window_set_focus_on_map(w, setup_.focused);
    if (setup_.center) gtk_window_set_position(w, GTK_WIN_POS_CENTER);
    // Transparency needs an RGBA visual, used only if the screen offers one. App-paintable stops
    // GTK from painting its usual background over it.
    if (setup_.transparent) {
        GdkScreen* screen = gtk_widget_get_screen(window_);
        if (GdkVisual* rgba = gdk_screen_get_rgba_visual(screen)) gtk_widget_set_visual(window_, rgba);
        gtk_widget_set_app_paintable(window_, TRUE);
    }
    apply_window_background(setup_.background_color);

    content_.reset(webkit_user_content_manager_new());
    const char* const allowed[] = {"app://localhost/*", nullptr};
    const GOwned<WebKitUserScript, webkit_user_script_unref> script(
        webkit_user_script_new(env.document_start_script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allowed, nullptr));
    webkit_user_content_manager_add_script(content_.get(), script.get());
    // The call handler lives in the bridge's own world, where only the relay runs (top frame,
    // our own pages): page scripts and subframes have no way to it.
    const std::string world(kBridgeScriptWorld);
    const std::string handler(kBridgeMessageHandler);
    // If the handler cannot be registered, build stops with a failure before the view is created.
    if (!webkit_user_content_manager_register_script_message_handler_with_reply(content_.get(), handler.c_str(),
                                                                                 world.c_str())) {
        return Failure{"cannot register the bridge's message handler"};
    }
    // The relay goes into the bridge's world, the same world the handler was registered in, and
    // again only on the top frame of allowed pages.
    const GOwned<WebKitUserScript, webkit_user_script_unref> relay(webkit_user_script_new_for_world(
        env.relay_script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START,
        world.c_str(), allowed, nullptr));
    webkit_user_content_manager_add_script(content_.get(), relay.get());
    // The engine's default lets media start on its own only without sound.
    const GObjectPtr<WebKitWebsitePolicies> policies(webkit_website_policies_new_with_policies(
        "autoplay", setup_.media_autoplay ? WEBKIT_AUTOPLAY_ALLOW : WEBKIT_AUTOPLAY_ALLOW_WITHOUT_SOUND, nullptr));
    // WebKitGTK fixes these properties when the view is constructed, so they are passed to
    // g_object_new rather than set afterwards.
    view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", env.context, "user-content-manager",
                                         content_.get(), "is-controlled-by-automation", env.automation,
                                         "website-policies", policies.get(), nullptr));
    WebKitSettings* settings = webkit_web_view_get_settings(view_);
    // toggle_devtools checks this setting, so with the settings build leaves it returns without
    // opening anything.
    webkit_settings_set_enable_developer_extras(settings, FALSE);
    // Page scripts cannot open windows on their own, and on_create refuses any new view as well.
    webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
    // Pasting plain text as a node reads the clipboard from the page; only our own page runs
    // script here (other origins and subframes are refused), so the reach stays with it.
    webkit_settings_set_javascript_can_access_clipboard(settings, TRUE);
    if (setup_.webview_background_color) {
        const GdkRGBA c = to_gdk(*setup_.webview_background_color);
        webkit_web_view_set_background_color(view_, &c);
    }
    // The view fills the window below its menu bar, when the page gives it one.
    box_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_box_pack_end(GTK_BOX(box_), GTK_WIDGET(view_), TRUE, TRUE, 0);
    gtk_container_add(GTK_CONTAINER(window_), box_);
    gtk_widget_show(GTK_WIDGET(view_));
    gtk_widget_show(box_);

    // Every handler gets this record as its user data and casts it back.
    g_signal_connect(window_, "delete-event", G_CALLBACK(on_delete), this);
    g_signal_connect(window_, "destroy", G_CALLBACK(on_destroy), this);
    g_signal_connect(window_, "configure-event", G_CALLBACK(on_configure), this);
    g_signal_connect(view_, "close", G_CALLBACK(on_view_close), this);
    g_signal_connect(view_, "decide-policy", G_CALLBACK(on_decide_policy), this);
    g_signal_connect(view_, "create", G_CALLBACK(on_create), this);
    g_signal_connect(view_, "load-changed", G_CALLBACK(on_load_changed), this);
    if (setup_.file_drop) {
        // Dropped files reach the page only while it listens for the drag-drop event; otherwise
        // the payload is discarded.
        file_drop_ = std::make_unique<FileDropTarget>(
            GTK_WIDGET(view_), [this](const Json& payload) { emit_to_listening_page(kPageDragDropEvent, payload); });
    }
    // From here on alive_ gates destroy, run_script, set_menu_bar and on_view_close.
    alive_ = true;

    webkit_web_view_load_uri(view_, ("app://localhost/" + setup_.page).c_str());
    if (setup_.visible) {
        gtk_widget_show(window_);
        if (setup_.focused) gtk_window_present_with_time(w, x11_time(window_));
    } else {
        // A hidden window is still realized, so a GdkWindow exists for inner_position, outer_size,
        // traits and current_monitor to query.
        gtk_widget_realize(window_);
    }
    return ok();
}

void GtkWindowRecord::apply_window_background(std::optional<Rgba> color) {
    if (!color) return;
    // The provider is created and attached on first use. Later calls only reload its data, and a
    // nullopt colour leaves the current one in place.
    if (!css_) {
        css_.reset(gtk_css_provider_new());
        gtk_style_context_add_provider(gtk_widget_get_style_context(window_), GTK_STYLE_PROVIDER(css_.get()),
                                       GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    }
    gtk_css_provider_load_from_data(css_.get(), css_color(*color).c_str(), -1, nullptr);
}

// GTK's integer scale factor, or 1.0 when there is no window widget.
double GtkWindowRecord::scale() const { return window_ ? gtk_widget_get_scale_factor(window_) : 1.0; }

PhysicalPosition GtkWindowRecord::physical(int x, int y) const {
    const double s = scale();
    // Truncates toward zero; for example, 101 at scale 2 gives 202, and a fractional result loses
    // its fraction.
    return {static_cast<std::int32_t>(x * s), static_cast<std::int32_t>(y * s)};
}

PhysicalSize GtkWindowRecord::physical_size(int width, int height) const {
    const double s = scale();
    return {static_cast<std::uint32_t>(width * s), static_cast<std::uint32_t>(height * s)};
}

Status GtkWindowRecord::show() {
    return on_main([this]() -> Status {
        gtk_widget_show(window_);
        return ok();
    });
}

Status GtkWindowRecord::hide() {
    return on_main([this]() -> Status {
        gtk_widget_hide(window_);
        return ok();
    });
}

Status GtkWindowRecord::set_focus() {
    return on_main([this]() -> Status {
        // Focus only: a hidden window stays hidden and a minimised one minimised (presenting
        // the window would show and restore it).
        GdkWindow* gdk_window = gtk_widget_get_window(window_);
        if (!gtk_widget_get_visible(window_) || gdk_window == nullptr ||
            (gdk_window_get_state(gdk_window) & GDK_WINDOW_STATE_ICONIFIED) != 0) {
            return ok();
        }
        gdk_window_focus(gdk_window, x11_time(window_));
        // Keyboard focus goes to the view, so key presses reach the page.
        gtk_widget_grab_focus(GTK_WIDGET(view_));
        return ok();
    });
}

Status GtkWindowRecord::set_always_on_top(bool on) {
    return on_main([this, on]() -> Status {
        gtk_window_set_keep_above(GTK_WINDOW(window_), on);
        return ok();
    });
}

Status GtkWindowRecord::set_title(const std::string& title) {
    return on_main([this, title]() -> Status {
        gtk_window_set_title(GTK_WINDOW(window_), title.c_str());
        return ok();
    });
}

Expected<std::string> GtkWindowRecord::title() {
    return on_main([this]() -> Expected<std::string> {
        const char* t = gtk_window_get_title(GTK_WINDOW(window_));
        return std::string(t ? t : "");
    });
}

Status GtkWindowRecord::minimize() {
    return on_main([this]() -> Status {
        gtk_window_iconify(GTK_WINDOW(window_));
        return ok();
    });
}

Status GtkWindowRecord::toggle_maximize() {
    return on_main([this]() -> Status {
        GtkWindow* w = GTK_WINDOW(window_);
        if (gtk_window_is_maximized(w)) {
            gtk_window_unmaximize(w);
        } else {
            gtk_window_maximize(w);
        }
        return ok();
    });
}

Expected<bool> GtkWindowRecord::is_maximized() {
    return on_main([this]() -> Expected<bool> { return bool(gtk_window_is_maximized(GTK_WINDOW(window_))); });
}

Expected<bool> GtkWindowRecord::is_focused() {
    return on_main([this]() -> Expected<bool> { return bool(gtk_window_is_active(GTK_WINDOW(window_))); });
}

Status GtkWindowRecord::start_dragging() {
    return on_main([this]() -> Status {
        int x = 0, y = 0;
        pointer_position(window_, x, y);
        // Button 1 at the pointer's screen position, with no event timestamp: the window manager
        // moves the window as if it were dragged with the primary button.
        gtk_window_begin_move_drag(GTK_WINDOW(window_), 1, x, y, GDK_CURRENT_TIME);
        return ok();
    });
}

Status GtkWindowRecord::close() {
    return on_main([this]() -> Status {
        close_requested();
        return ok();
    });
}

Status GtkWindowRecord::destroy() {
    // Posted rather than run through on_main, so destroy returns without waiting. The captured
    // shared_ptr keeps the record alive until the posted work runs, and the alive_ check skips a
    // window that is already gone. The call fails only when the loop has ended and nothing can be
    // posted.
    auto self = std::static_pointer_cast<GtkWindowRecord>(shared_from_this());
    const bool posted = post_to_main([self] {
        if (self->alive_) gtk_widget_destroy(self->window_);
    });
    if (!posted) return Failure{kLoopEndedMessage};
    return ok();
}

Status GtkWindowRecord::set_fullscreen(bool on) {
    return on_main([this, on]() -> Status {
        if (on) {
            gtk_window_fullscreen(GTK_WINDOW(window_));
        } else {
            gtk_window_unfullscreen(GTK_WINDOW(window_));
        }
        return ok();
    });
}

Status GtkWindowRecord::set_position(PhysicalPosition p) {
    return on_main([this, p]() -> Status {
        const double s = scale();
        // Physical to logical: divide by the scale. For example, x=300 at scale 2 moves the window
        // to logical 150.
        gtk_window_move(GTK_WINDOW(window_), static_cast<int>(p.x / s), static_cast<int>(p.y / s));
        return ok();
    });
}

Status GtkWindowRecord::set_size(PhysicalSize size) {
    return on_main([this, size]() -> Status {
        const double s = scale();
        // Clamped to 1 because gtk_window_resize takes only positive sizes. For example, a width
        // of 1 at scale 2 becomes 0, then 1.
        gtk_window_resize(GTK_WINDOW(window_), std::max(1, static_cast<int>(size.width / s)),
                          std::max(1, static_cast<int>(size.height / s)));
        return ok();
    });
}

Expected<PhysicalPosition> GtkWindowRecord::outer_position() {
    return on_main([this]() -> Expected<PhysicalPosition> {
        int x = 0, y = 0;
        gtk_window_get_position(GTK_WINDOW(window_), &x, &y);
        return physical(x, y);
    });
}

Expected<PhysicalPosition> GtkWindowRecord::inner_position() {
    return on_main([this]() -> Expected<PhysicalPosition> {
        int x = 0, y = 0;
        if (GdkWindow* gdk_window = gtk_widget_get_window(window_)) {
            // The origin of the client area on screen. Without a GdkWindow, it falls back to the
            // position GTK tracks for the whole window.
            gdk_window_get_origin(gdk_window, &x, &y);
        } else {
            gtk_window_get_position(GTK_WINDOW(window_), &x, &y);
        }
        return physical(x, y);
    });
}

Expected<PhysicalSize> GtkWindowRecord::outer_size() {
    return on_main([this]() -> Expected<PhysicalSize> {
        GdkRectangle frame{};
        if (GdkWindow* gdk_window = gtk_widget_get_window(window_)) {
            // Frame extents include the window manager's decorations. Without a GdkWindow, only
            // the client size is available.
            gdk_window_get_frame_extents(gdk_window, &frame);
        } else {
            gtk_window_get_size(GTK_WINDOW(window_), &frame.width, &frame.height);
        }
        return physical_size(frame.width, frame.height);
    });
}

Expected<WindowTraits> GtkWindowRecord::traits() {
    return on_main([this]() -> Expected<WindowTraits> {
        GtkWindow* w = GTK_WINDOW(window_);
        GdkWindow* gdk_window = gtk_widget_get_window(window_);
        const GdkWindowState state = gdk_window ? gdk_window_get_state(gdk_window) : GdkWindowState(0);
        // Maximizability is reported from resizability. The state flags read 0 when there is no
        // GdkWindow, so such a window is neither minimized, fullscreen nor on top.
        return WindowTraits{.enabled = bool(gtk_widget_is_sensitive(window_)),
                            .decorated = bool(gtk_window_get_decorated(w)),
                            .resizable = bool(gtk_window_get_resizable(w)),
                            .maximizable = bool(gtk_window_get_resizable(w)),
                            .closable = bool(gtk_window_get_deletable(w)),
                            .minimized = (state & GDK_WINDOW_STATE_ICONIFIED) != 0,
                            .fullscreen = (state & GDK_WINDOW_STATE_FULLSCREEN) != 0,
                            .always_on_top = (state & GDK_WINDOW_STATE_ABOVE) != 0};
    });
}

Expected<PhysicalSize> GtkWindowRecord::inner_size() {
    return on_main([this]() -> Expected<PhysicalSize> {
        int w = 0, h = 0;
        gtk_window_get_size(GTK_WINDOW(window_), &w, &h);
        return physical_size(w, h);
    });
}

Expected<double> GtkWindowRecord::scale_factor() {
    return on_main([this]() -> Expected<double> { return scale(); });
}

Expected<std::optional<Monitor>> GtkWindowRecord::current_monitor() {
    return on_main([this]() -> Expected<std::optional<Monitor>> {
        GdkDisplay* display = gtk_widget_get_display(window_);
        GdkWindow* gdk_window = gtk_widget_get_window(window_);
        // The monitor holding the window, or the primary one before the window is realized;
        // to_monitor turns a missing monitor into nullopt.
        return to_monitor(gdk_window ? gdk_display_get_monitor_at_window(display, gdk_window)
                                     : gdk_display_get_primary_monitor(display));
    });
}

Expected<std::vector<Monitor>> GtkWindowRecord::monitors() {
    return on_main([this]() -> Expected<std::vector<Monitor>> {
        GdkDisplay* display = gtk_widget_get_display(window_);
        std::vector<Monitor> all;
        for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
            // Monitors that GDK returns as null are skipped, so the list may be shorter than the
            // count.
            if (auto monitor = to_monitor(gdk_display_get_monitor(display, i))) all.push_back(std::move(*monitor));
        }
        return all;
    });
}

Expected<std::optional<Monitor>> GtkWindowRecord::primary_monitor() {
    return on_main([this]() -> Expected<std::optional<Monitor>> {
        return to_monitor(gdk_display_get_primary_monitor(gtk_widget_get_display(window_)));
    });
}

Expected<PhysicalPosition> GtkWindowRecord::cursor_position() {
    return on_main([this]() -> Expected<PhysicalPosition> {
        int x = 0, y = 0;
        pointer_position(window_, x, y);
        return physical(x, y);
    });
}

Expected<bool> GtkWindowRecord::is_visible() {
    return on_main([this]() -> Expected<bool> { return bool(gtk_widget_get_visible(window_)); });
}

void GtkWindowRecord::set_menu_bar(GtkWidget* bar, GtkAccelGroup* keys) {
    if (!alive_) {
        // Takes ownership of bar in every case: once the window is gone, the bar is destroyed
        // rather than packed. keys is only referenced, so the caller keeps its own reference.
        if (bar != nullptr) gtk_widget_destroy(bar);
        return;
    }
    if (menu_bar_ != nullptr) gtk_widget_destroy(menu_bar_);
    // The old group is removed before the new one is added, so the old shortcuts stop working.
    if (menu_keys_) gtk_window_remove_accel_group(GTK_WINDOW(window_), menu_keys_.get());
    menu_bar_ = bar;
    menu_keys_.reset(keys != nullptr ? GTK_ACCEL_GROUP(g_object_ref(keys)) : nullptr);
    if (menu_keys_) gtk_window_add_accel_group(GTK_WINDOW(window_), menu_keys_.get());
    // A null bar clears the menu and its shortcuts and packs nothing.
    if (bar == nullptr) return;
    gtk_box_pack_start(GTK_BOX(box_), bar, FALSE, FALSE, 0);
    gtk_widget_show_all(bar);
}

Status GtkWindowRecord::toggle_devtools() {
    return on_main([this]() -> Status {
        if (!webkit_settings_get_enable_developer_extras(webkit_web_view_get_settings(view_))) return ok();
        WebKitWebInspector* inspector = webkit_web_view_get_inspector(view_);
        // The inspector counts as open whether it is attached or shown in its own view; either way
        // it is closed.
        if (webkit_web_inspector_is_attached(inspector) || webkit_web_inspector_get_web_view(inspector) != nullptr) {
            webkit_web_inspector_close(inspector);
        } else {
            webkit_web_inspector_show(inspector);
        }
        return ok();
    });
}

Expected<std::string> GtkWindowRecord::url() {
    return on_main([this]() -> Expected<std::string> {
        const char* uri = webkit_web_view_get_uri(view_);
        return std::string(uri ? uri : "");
    });
}

Expected<Theme> GtkWindowRecord::theme() {
    return on_main([]() -> Expected<Theme> {
        GtkSettings* settings = gtk_settings_get_default();
        if (settings == nullptr) return Failure{"no GTK settings"};
        gboolean prefer_dark = FALSE;
        gchar* name = nullptr;
        g_object_get(settings, "gtk-application-prefer-dark-theme", &prefer_dark, "gtk-theme-name", &name, nullptr);
        // Frees the name returned by g_object_get when the scope ends.
        const GFreed<> owned_name(name);
        const std::string theme_name = name ? ascii_lower(name) : "";
        // Dark when the app prefers dark, or when the lowered theme name ends in "-dark" or
        // ":dark"; for example, "Adwaita-dark" and "Adwaita:Dark" both give Dark.
        const bool dark = prefer_dark || theme_name.ends_with("-dark") || theme_name.ends_with(":dark");
        return dark ? Theme::Dark : Theme::Light;
    });
}

Status GtkWindowRecord::set_background_color(std::optional<Rgba> color) {
    return on_main([this, color]() -> Status {
        apply_window_background(color);
        return ok();
    });
}

Status GtkWindowRecord::set_webview_background_color(std::optional<Rgba> color) {
    return on_main([this, color]() -> Status {
        // nullopt resets the view to opaque white.
        const GdkRGBA c = to_gdk(color.value_or(Rgba{255, 255, 255, 255}));
        webkit_web_view_set_background_color(view_, &c);
        return ok();
    });
}

Status GtkWindowRecord::on_event(WindowEventHandler handler) {
    // Added on the main thread, the same thread where dispatch runs from GTK signals.
    return on_main([this, handler = std::move(handler)]() mutable -> Status {
        handlers_.push_back(std::move(handler));
        return ok();
    });
}

void GtkWindowRecord::run_script(const std::string& script) {
    if (!alive_) return;
    // Nothing waits for the script: there is no callback and its result is dropped.
    webkit_web_view_evaluate_javascript(view_, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
}

void GtkWindowRecord::page_listens(const std::string& event, bool on) {
    // Subscriptions are counted, so two subscribers and one unsubscribe still leave the page
    // listening. The floor of zero keeps extra unsubscribes from offsetting later subscriptions.
    int& count = page_listeners_[event];
    count = std::max(0, count + (on ? 1 : -1));
}

bool GtkWindowRecord::page_listens_to(const std::string& event) const {
    auto it = page_listeners_.find(event);
    return it != page_listeners_.end() && it->second > 0;
}

void GtkWindowRecord::emit_to_listening_page(const char* event, const Json& payload) {
    // Nothing is run when no part of the page listens.
    if (page_listens_to(event)) run_script(emit_script(event, payload));
}

void GtkWindowRecord::dispatch(WindowEvent& event) {
    // Handlers may add handlers; run the ones present when the event came.
    const auto handlers = handlers_;
    for (const auto& handler : handlers) handler(*this, event);
}

void GtkWindowRecord::close_requested() {
    WindowEvent event(WindowEvent::Kind::CloseRequested);
    dispatch(event);
    // Any handler that prevents the close ends the request here, before the page is asked.
    if (event.close_prevented()) return;
    // A page that handles close requests decides itself (and destroys its window when done).
    if (page_listens_to(kPageCloseRequestedEvent)) {
        // The script checks for window.__PARVEL__, so a page without the bridge object just
        // ignores it.
        run_script(std::string("window.__PARVEL__ && window.__PARVEL__._emit(\"") + kPageCloseRequestedEvent +
                   "\", null);");
        return;
    }
    // Neither vetoed nor taken by the page: the window is destroyed, which leads through
    // on_destroy to widgets_destroyed.
    gtk_widget_destroy(window_);
}

void GtkWindowRecord::widgets_destroyed() {
    // exchange ensures the teardown below runs only once, even if destroy is signalled again.
    if (!alive_.exchange(false)) return;
    // Keeps the record alive until this method returns, whatever the owner does with its own
    // reference in window_destroyed.
    auto keep = shared_from_this();
    WindowEvent event(WindowEvent::Kind::Destroyed);
    dispatch(event);
    // Handlers and the drop target are released after the Destroyed event, and the widget pointers
    // are nulled, so nothing refers to the dead widgets any more.
    handlers_.clear();
    file_drop_.reset();
    window_ = nullptr;
    view_ = nullptr;
    owner_.window_destroyed(setup_.label);
}

gboolean GtkWindowRecord::on_delete(GtkWidget*, GdkEvent*, gpointer self) {
    static_cast<GtkWindowRecord*>(self)->close_requested();
    return TRUE;  // destruction, if any, has happened or is up to the page
}

void GtkWindowRecord::on_destroy(GtkWidget*, gpointer self) { static_cast<GtkWindowRecord*>(self)->widgets_destroyed(); }

void GtkWindowRecord::on_view_close(WebKitWebView*, gpointer self) {
    // window.close() from the page, or WebDriver closing the window.
    auto* record = static_cast<GtkWindowRecord*>(self);
    if (record->alive_) gtk_widget_destroy(record->window_);
}

gboolean GtkWindowRecord::on_configure(GtkWidget*, GdkEventConfigure* e, gpointer self) {
    auto* record = static_cast<GtkWindowRecord*>(self);
    const PhysicalSize size = record->physical_size(e->width, e->height);
    // Configure events also come for moves. Only a change of physical size sends Resized, to the
    // handlers and to a listening page.
    if (size != record->last_size_) {
        record->last_size_ = size;
        WindowEvent event(WindowEvent::Kind::Resized);
        record->dispatch(event);
        record->emit_to_listening_page(kPageResizedEvent, Json{{"width", size.width}, {"height", size.height}});
    }
    // FALSE lets GTK go on with its own handling of the event.
    return FALSE;
}

gboolean GtkWindowRecord::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                           WebKitPolicyDecisionType type, gpointer self) {
    // Other decisions, such as responses, keep WebKit's default handling.
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
        return FALSE;
    }
    auto* record = static_cast<GtkWindowRecord*>(self);
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* raw_uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    const std::string uri = raw_uri ? raw_uri : "";
    // Navigations within the app are allowed. New-window requests are always refused, even for app
    // addresses.
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && may_navigate_to(uri)) return FALSE;
    // New windows and navigations away from the application are refused; a web link the user
    // clicked goes to the opener instead. Loads nobody clicked for (a frame's, an object's or an
    // embed's address, a script setting the location) are only refused.
    webkit_policy_decision_ignore(decision);
    const bool clicked = webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED &&
                         webkit_navigation_action_is_user_gesture(action);
    // Only a link the user clicked that points to http or https is handed to the owner; every
    // other refused load is dropped silently.
    if (clicked && is_web_address(uri)) record->owner_.external_navigation(record->setup_.label, uri);
    return TRUE;
}

// Returning nullptr makes WebKit create no new view.
GtkWidget* GtkWindowRecord::on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

void GtkWindowRecord::on_load_changed(WebKitWebView* view, WebKitLoadEvent load_event, gpointer self) {
    auto* record = static_cast<GtkWindowRecord*>(self);
    // Only the first finished load is reported; later loads leave first_load_finished_ as it is.
    if (load_event == WEBKIT_LOAD_FINISHED && !record->first_load_finished_) {
        record->first_load_finished_ = true;
        report_first_paint(record->setup_.label);
    }
    if (!record->setup_.on_page_load) return;
    // Only Started and Finished are passed on; the other load stages are not.
    if (load_event != WEBKIT_LOAD_STARTED && load_event != WEBKIT_LOAD_FINISHED) return;
    const char* uri = webkit_web_view_get_uri(view);
    record->setup_.on_page_load(*record,
                               load_event == WEBKIT_LOAD_STARTED ? PageLoadEvent::Started : PageLoadEvent::Finished,
                               uri ? uri : "");
}

}  // namespace parvel::gtk
