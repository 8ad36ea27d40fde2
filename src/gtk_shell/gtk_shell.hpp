/*
 * Declares the GTK shell, which is at once the App the program runs, the ShellApi that plug-ins
 * and commands call, and the WindowOwner that every window record reports back to. Window records
 * are kept by label in a map that sits beside a mutex and the managed app state. Requests on the
 * app scheme and the bridge's script messages arrive through static callbacks. The private
 * constructor leaves build as the only way to make one.
 */
#pragma once
// The application's webview shell on GTK3 and WebKitGTK: windows by label, the app:// protocol
// (embedded pages and the bridge), events to pages, and the event loop.
#include <webkit2/webkit2.h>

#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include "gtk_platform/g_owned.hpp"
#include "shell/app.hpp"
#include "command/bridge_calls.hpp"
#include "shell/answer_tickets.hpp"
#include "gtk_shell/bridge_messages.hpp"
#include "gtk_shell/exit_signals.hpp"
#include "gtk_shell/gtk_window.hpp"
#include "workflow/app_state.hpp"

namespace parvel::gtk {

struct ShellOptions {
    // Started by WebKitWebDriver: every view is automation-controlled.
    bool automation = false;
};

class GtkShell final : public App, public ShellApi, public WindowOwner {
public:
    // Needs gtk_init to have run on this (the main) thread.
    static Expected<std::unique_ptr<App>> build(AppParts parts, AppContext context, ShellOptions options);
    ~GtkShell() override;

    // App
    ShellApi& shell() override { return *this; }
    const PluginRegistry& plugins() const override { return *parts_.plugins; }
    Status create_configured_windows() override;
    int run(const RunEventHandler& on_run_event) override;
    void shut_down() override;

    // ShellApi
    Expected<std::filesystem::path> app_data_dir() const override;
    std::filesystem::path resource_dir() const override;
    AppState* app_state() override;
    bool manage_app_state(std::unique_ptr<AppState> state) override;
    void emit_to(std::string_view label, std::string_view event, const Json& payload) override;
    void emit_all(std::string_view event, const Json& payload) override;
    WindowHandle get_window(std::string_view label) override;
    Expected<WindowHandle> create_window(const WindowSetup& setup) override;
    std::vector<std::string> window_labels() override;
    void request_exit(int code) override;
    void set_page_listening(std::string_view label, std::string_view event, bool on) override;

    // WindowOwner
    void window_destroyed(const std::string& label) override;
    void external_navigation(const std::string& label, const std::string& uri) override;

private:
    GtkShell(AppParts parts, AppContext context, ShellOptions options);
    Status start_web_context();
    // The plug-ins' exit hooks, then the exit event; once.
    void end(const RunEventHandler& on_run_event);
    // Three ways to reach a window record: by label, by its web view, or by its content manager.
    // The shared_ptr keeps a record alive while the caller uses it, even if it leaves the map
    // meanwhile.
    std::shared_ptr<GtkWindowRecord> find(std::string_view label);
    std::shared_ptr<GtkWindowRecord> record_of_view(WebKitWebView* view);
    std::shared_ptr<GtkWindowRecord> record_of_content(WebKitUserContentManager* content);
    Expected<WindowHandle> create_on_main(const WindowSetup& setup);

    void serve_request(WebKitURISchemeRequest* request);
    void serve_asset(WebKitURISchemeRequest* request);
    void serve_bridge(WebKitURISchemeRequest* request, std::string command);
    void serve_answer(WebKitURISchemeRequest* request, std::uint64_t ticket);
    // The window of a bridge request that passed every check; else the request is refused.
    std::shared_ptr<GtkWindowRecord> admit(WebKitURISchemeRequest* request);

    // Static so they match GLib's C callback signatures; the last argument carries the user data.
    static void on_app_request(WebKitURISchemeRequest* request, gpointer self);
    static gboolean on_bridge_message(WebKitUserContentManager* content, JSCValue* value,
                                      WebKitScriptMessageReply* reply, gpointer self);
    static void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer self);
    static WebKitWebView* on_automation_create_view(WebKitAutomationSession*, gpointer self);

    AppParts parts_;
    AppContext context_;
    ShellOptions options_;
    BridgeRoutes routes_;
    AnswerTickets tickets_;
    // Must stay declared after routes_ and tickets_: members are built in declaration order, and
    // this initializer binds to both of them and to the shell.
    BridgeMessages messages_{routes_, *this, tickets_};
    GObjectPtr<WebKitWebContext> web_context_;
    GOwned<GMainLoop, g_main_loop_unref> loop_;
    std::unique_ptr<ExitSignals> exit_signals_;
    int exit_code_ = 0;
    bool ended_ = false;

    std::mutex mutex_;
    // std::less<> lets find take a std::string_view without first building a std::string key.
    std::map<std::string, std::shared_ptr<GtkWindowRecord>, std::less<>> windows_;
    std::unique_ptr<AppState> state_;
};

}  // namespace parvel::gtk
