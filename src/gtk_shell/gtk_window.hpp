#pragma once
// One GTK window with its web view, as a reference-counted record: handles may outlive the
// widgets, and every operation checks the alive flag on the main thread before touching them.
#include <webkit2/webkit2.h>

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "gtk_shell/file_drop_target.hpp"
#include "gtk_platform/g_owned.hpp"
#include "gtk_platform/main_thread.hpp"
#include "shell/window.hpp"

namespace parvel::gtk {

// What every new view gets from the shell.
struct ViewEnvironment {
    WebKitWebContext* context = nullptr;
    std::string document_start_script;  // the bridge global for this view's label
    std::string relay_script;           // the bridge's relay, for its own script world
    bool automation = false;            // views reachable by WebDriver
};

// Hooks of the shell that a window calls on the main thread.
class WindowOwner {
public:
    virtual ~WindowOwner() = default;
    virtual void window_destroyed(const std::string& label) = 0;
    // A navigation away from the application (http(s) links are meant for the opener).
    virtual void external_navigation(const std::string& label, const std::string& uri) = 0;
};

inline constexpr const char* kPageCloseRequestedEvent = "window://close-requested";
inline constexpr const char* kPageResizedEvent = "window://resized";

class GtkWindowRecord final : public Window {
public:
    GtkWindowRecord(WindowOwner& owner, WindowSetup setup);
    ~GtkWindowRecord() override;

    // Main thread: creates the widgets and starts loading the page.
    Status build(const ViewEnvironment& env);

    const std::string& label() const override { return setup_.label; }
    bool is_alive() const override { return alive_; }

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

    // Main thread only.
    WebKitWebView* view() const { return view_; }
    // The view's own content manager, which carries its bridge calls.
    WebKitUserContentManager* content_manager() const { return content_.get(); }
    void run_script(const std::string& script);
    // Counts the page's listeners of an event (the page tells the shell as it adds and removes
    // them), so the shell knows when the page handles close requests itself.
    void page_listens(const std::string& event, bool on);
    bool page_listens_to(const std::string& event) const;
    // Shows `bar` (a menu bar, which the window then owns) above the view in place of the one
    // before, with the key shortcuts of `keys`; null removes it.
    void set_menu_bar(GtkWidget* bar, GtkAccelGroup* keys);
    // Files dropped from other programs; null when the window takes no file drops.
    FileDropTarget* file_drop() const { return file_drop_.get(); }

private:
    // Runs `op` on the main thread when the window is still alive.
    template <class F>
    auto on_main(F&& op) -> std::invoke_result_t<F> {
        auto self = std::static_pointer_cast<GtkWindowRecord>(shared_from_this());
        return run_on_main([self, op = std::forward<F>(op)]() mutable -> std::invoke_result_t<F> {
            if (!self->alive_) return Failure{kWindowGoneText};
            return op();
        });
    }
    static constexpr const char* kWindowGoneText = "the window has been destroyed";

    void dispatch(WindowEvent& event);
    void close_requested();
    void widgets_destroyed();
    void apply_window_background(std::optional<Rgba> color);
    // Delivers a window event to the page while it listens to it.
    void emit_to_listening_page(const char* event, const Json& payload);
    double scale() const;
    PhysicalPosition physical(int x, int y) const;
    PhysicalSize physical_size(int width, int height) const;

    static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer self);
    static void on_destroy(GtkWidget*, gpointer self);
    static void on_view_close(WebKitWebView*, gpointer self);
    static gboolean on_configure(GtkWidget*, GdkEventConfigure*, gpointer self);
    static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision*, WebKitPolicyDecisionType, gpointer self);
    static GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer self);
    static void on_load_changed(WebKitWebView*, WebKitLoadEvent, gpointer self);

    WindowOwner& owner_;
    const WindowSetup setup_;
    std::atomic<bool> alive_{false};
    GtkWidget* window_ = nullptr;
    WebKitWebView* view_ = nullptr;
    GObjectPtr<WebKitUserContentManager> content_;
    GtkWidget* box_ = nullptr;
    GtkWidget* menu_bar_ = nullptr;
    GObjectPtr<GtkAccelGroup> menu_keys_;
    GObjectPtr<GtkCssProvider> css_;
    std::vector<WindowEventHandler> handlers_;
    std::unique_ptr<FileDropTarget> file_drop_;
    std::map<std::string, int, std::less<>> page_listeners_;
    PhysicalSize last_size_;
    bool first_load_finished_ = false;
};

}  // namespace parvel::gtk
