#include "gtk_shell/gtk_shell.hpp"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <utility>

#include "config/grants.hpp"
#include "config/app_identity.hpp"
#include "platform/cache_dir.hpp"
#include "platform/default_launcher.hpp"
#include "platform/gpu.hpp"
#include "gtk_platform/g_owned.hpp"
#include "platform/paths.hpp"
#include "runtime/elastic_pool.hpp"
#include "shell/asset_resolver.hpp"
#include "shell/bridge_guard.hpp"
#include "shell/bridge_script.hpp"
#include "shell/bridge_wire.hpp"
#include "shell/core_plugins.hpp"
#include "gtk_shell/asset_scheme.hpp"
#include "gtk_shell/display_loss.hpp"
#include "gtk_shell/exit_signals.hpp"
#include "gtk_shell/media_environment.hpp"
#include "gtk_shell/render_environment.hpp"
#include "gtk_shell/scheme_body.hpp"
#include "shell/app_data_dir.hpp"

namespace parvel::gtk {
namespace fs = std::filesystem;
namespace {

// A web process gives memory back (drops caches and trims malloc; past the strict share it also
// collects the page's garbage) only while its resident size is past a share of its limit, checked
// every poll. WebKit's default limit, the machine's memory up to 3 GB, put that past 1 GB, so a
// page that had played clips and let them go kept what they left for good. The shares here sit a
// little above an empty canvas (about 350 MB).
constexpr unsigned kWebProcessMemoryLimitMb = 2000;
constexpr double kWebProcessConservativeShare = 0.2;
constexpr double kWebProcessStrictShare = 0.25;
constexpr double kWebProcessPollSeconds = 10;

WebKitMemoryPressureSettings* web_process_memory_pressure() {
    WebKitMemoryPressureSettings* settings = webkit_memory_pressure_settings_new();
    webkit_memory_pressure_settings_set_memory_limit(settings, kWebProcessMemoryLimitMb);
    webkit_memory_pressure_settings_set_conservative_threshold(settings, kWebProcessConservativeShare);
    webkit_memory_pressure_settings_set_strict_threshold(settings, kWebProcessStrictShare);
    webkit_memory_pressure_settings_set_poll_interval(settings, kWebProcessPollSeconds);
    return settings;
}

constexpr const char* kScheme = "app";

// WebKit's own data (local storage, caches) lives beside the data folder, never in it: the
// data folder must stay untouched until the setup hook has migrated the earlier one.
fs::path webkit_data_dir() {
    auto root = platform::roaming_data_root();
    return (root ? *root : platform::temp_dir()) / (std::string(kAppIdentifier) + ".webkit");
}

std::optional<std::string_view> header(SoupMessageHeaders* headers, const char* name) {
    if (headers == nullptr) return std::nullopt;
    const char* value = soup_message_headers_get_one(headers, name);
    if (value == nullptr) return std::nullopt;
    return std::string_view(value);
}

// Appends what the stream gives, up to one piece or the room left in the buffer; false once the
// stream has ended (or failed).
bool read_piece(GInputStream* stream, Bytes& body) {
    constexpr size_t kPiece = 1 << 20;
    const size_t room = body.capacity() - body.size();
    const size_t count = room > 0 ? std::min(room, kPiece) : kPiece;
    const size_t at = body.size();
    body.resize(at + count);
    gsize read = 0;
    const gboolean ok =
        g_input_stream_read_all(stream, body.data() + at, count, &read, nullptr, nullptr);
    body.resize(at + read);
    return ok && read == count;
}

// A framed or segment body's head states its whole length: the buffer is sized once instead of
// growing, as every doubling copies the body into new pages, which is what large bodies cost
// most. One byte more lets the reader see the end without growing; the room is only reserved, so
// a head that overstates the length costs no memory it does not fill.
void reserve_stated_length(std::string_view content_type, std::string_view args_header, Bytes& body) {
    const auto length = stated_body_length(content_type, args_header, body);
    if (!length || *length <= body.size()) return;
    try {
        body.reserve(*length + 1);
    } catch (const std::bad_alloc&) {
        // grow as the body arrives instead
    }
}

Bytes read_body(WebKitURISchemeRequest* request, std::string_view content_type, std::string_view args_header) {
    Bytes body;
    const GObjectPtr<GInputStream> stream(webkit_uri_scheme_request_get_http_body(request));
    if (!stream) return body;
    reserve_stated_length(content_type, args_header, body);
    if (read_piece(stream.get(), body)) {
        reserve_stated_length(content_type, args_header, body);
        while (read_piece(stream.get(), body)) {
        }
    }
    return body;
}

void finish(WebKitURISchemeRequest* request, int status, std::string_view content_type, Bytes body,
            std::string_view content_security_policy = {}) {
    auto* owned = new Bytes(std::move(body));
    const GOwned<GBytes, g_bytes_unref> bytes(g_bytes_new_with_free_func(
        owned->data(), owned->size(), [](gpointer p) { delete static_cast<Bytes*>(p); }, owned));
    const GObjectPtr<GInputStream> stream(scheme_body_new(bytes.get()));
    const GObjectPtr<WebKitURISchemeResponse> response(
        webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(g_bytes_get_size(bytes.get()))));
    webkit_uri_scheme_response_set_status(response.get(), static_cast<guint>(status), nullptr);
    const std::string type(content_type);
    webkit_uri_scheme_response_set_content_type(response.get(), type.c_str());
    // fetch() reads the type from the headers only.
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Content-Type", type.c_str());
    soup_message_headers_append(headers, "Cache-Control", "no-store");
    if (!content_security_policy.empty()) {
        const std::string policy(content_security_policy);
        soup_message_headers_append(headers, "Content-Security-Policy", policy.c_str());
    }
    webkit_uri_scheme_response_set_http_headers(response.get(), headers);
    webkit_uri_scheme_request_finish_with_response(request, response.get());
}

}  // namespace

GtkShell::GtkShell(AppParts parts, AppContext context, ShellOptions options)
    : parts_(std::move(parts)), context_(std::move(context)), options_(options) {
    routes_ = BridgeRoutes{parts_.commands, parts_.plugins, context_.grants};
}

GtkShell::~GtkShell() { shut_down(); }

void GtkShell::shut_down() {
    // Plug-ins first, while what their threads may still reach exists; the single-instance
    // claim ends here, after everything the exit did (or with the last call still holding them).
    routes_.plugins.reset();
    parts_.plugins.reset();
    on_display_loss(nullptr);
    // The web context, then the loop; the window records stay with the shell.
    web_context_.reset();
    loop_.reset();
}

Expected<std::unique_ptr<App>> GtkShell::build(AppParts parts, AppContext context, ShellOptions options) {
    // The shell's own facilities come before the application's plug-ins.
    auto app_plugins = parts.plugins->take_all();
    for (auto& plugin : core_plugins(context.config)) parts.plugins->add(std::move(plugin));
    for (auto& plugin : std::exchange(parts.facilities, {})) parts.plugins->add(std::move(plugin));
    for (auto& plugin : app_plugins) parts.plugins->add(std::move(plugin));
    mark_main_thread();
    std::unique_ptr<GtkShell> shell(new GtkShell(std::move(parts), std::move(context), options));
    if (Status started = shell->start_web_context(); !started) return Failure{started.error()};
    return std::unique_ptr<App>(std::move(shell));
}

Status GtkShell::start_web_context() {
    prepare_media_environment(app_data_dir());
    prepare_render_environment(platform::has_gpu_render_node());
    const std::string data = webkit_data_dir().string();
    const std::string cache = platform::cache_dir(kAppIdentifier).string();
    const GObjectPtr<WebKitWebsiteDataManager> manager(WEBKIT_WEBSITE_DATA_MANAGER(g_object_new(
        WEBKIT_TYPE_WEBSITE_DATA_MANAGER, "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(),
        nullptr)));
    const std::unique_ptr<WebKitMemoryPressureSettings, GRelease<webkit_memory_pressure_settings_free>> pressure(
        web_process_memory_pressure());
    web_context_.reset(WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", manager.get(),
                                                       "memory-pressure-settings", pressure.get(), nullptr)));
    if (!web_context_) return Failure{"cannot create the web context"};
    WebKitWebContext* context = web_context_.get();
    webkit_web_context_register_uri_scheme(context, kScheme, on_app_request, this, nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, kScheme);
    register_asset_scheme(context, [this] { return app_data_dir(); });
    if (options_.automation) {
        webkit_web_context_set_automation_allowed(context, TRUE);
        g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), this);
    }
    loop_.reset(g_main_loop_new(nullptr, FALSE));
    // As a shell reports a signal's end: 128 plus its number.
    exit_signals_ = std::make_unique<ExitSignals>([this](int signal) { request_exit(128 + signal); });
    return ok();
}

Status GtkShell::create_configured_windows() {
    for (const auto& setup : context_.config.windows) {
        auto window = create_window(setup);
        if (!window) return Failure{window.error()};
    }
    return ok();
}

int GtkShell::run(const RunEventHandler& on_run_event) {
    if (parts_.setup) parts_.setup(*this);
    on_run_event(*this, RunEvent::Ready);
    on_display_loss([this, on_run_event] {
        exit_signals_->release();
        close_main_thread();
        end(on_run_event);
    });
    if (!windows_.empty()) g_main_loop_run(loop_.get());
    exit_signals_->release();
    close_main_thread();
    drain_main_queue();
    end(on_run_event);
    return exit_code_;
}

void GtkShell::end(const RunEventHandler& on_run_event) {
    // The display may go while the exit runs; its handler must not run the exit again.
    if (std::exchange(ended_, true)) return;
    for (const auto& plugin : parts_.plugins->all()) plugin->on_exit(*this);
    on_run_event(*this, RunEvent::Exit);
}

Expected<fs::path> GtkShell::app_data_dir() const { return resolve_app_data_dir(); }

fs::path GtkShell::resource_dir() const { return platform::executable_dir() / "resources"; }

AppState* GtkShell::app_state() {
    std::lock_guard lock(mutex_);
    return state_.get();
}

bool GtkShell::manage_app_state(std::unique_ptr<AppState> state) {
    std::lock_guard lock(mutex_);
    if (state_) return false;
    state_ = std::move(state);
    return true;
}

void GtkShell::emit_to(std::string_view label, std::string_view event, const Json& payload) {
    post_to_main([this, label = std::string(label), script = emit_script(event, payload)] {
        if (auto window = find(label)) window->run_script(script);
    });
}

void GtkShell::emit_all(std::string_view event, const Json& payload) {
    post_to_main([this, script = emit_script(event, payload)] {
        for (const auto& label : window_labels()) {
            if (auto window = find(label)) window->run_script(script);
        }
    });
}

std::shared_ptr<GtkWindowRecord> GtkShell::find(std::string_view label) {
    std::lock_guard lock(mutex_);
    auto it = windows_.find(label);
    return it == windows_.end() ? nullptr : it->second;
}

WindowHandle GtkShell::get_window(std::string_view label) { return find(label); }

std::vector<std::string> GtkShell::window_labels() {
    std::lock_guard lock(mutex_);
    std::vector<std::string> labels;
    for (const auto& [label, window] : windows_) labels.push_back(label);
    return labels;
}

Expected<WindowHandle> GtkShell::create_window(const WindowSetup& setup) {
    return run_on_main([this, setup]() { return create_on_main(setup); });
}

Expected<WindowHandle> GtkShell::create_on_main(const WindowSetup& setup) {
    if (find(setup.label)) return Failure{"a window with label `" + setup.label + "` already exists"};
    auto record = std::make_shared<GtkWindowRecord>(*this, setup);
    BridgeScriptOptions script{setup.label, parts_.invoke_key,
                               context_.grants->check(setup.label, "event|listen").has_value(),
                               parts_.plugins->page_scripts()};
    {
        std::lock_guard lock(mutex_);
        windows_.emplace(setup.label, record);
    }
    if (Status built = record->build({web_context_.get(), bridge_script(script), bridge_relay_script(),
                                      options_.automation});
        !built) {
        std::lock_guard lock(mutex_);
        windows_.erase(setup.label);
        return Failure{built.error()};
    }
    const std::string signal = "script-message-with-reply-received::" + std::string(kBridgeMessageHandler);
    g_signal_connect(record->content_manager(), signal.c_str(), G_CALLBACK(on_bridge_message), this);
    return WindowHandle(record);
}

void GtkShell::request_exit(int code) {
    post_to_main([this, code] {
        exit_code_ = code;
        g_main_loop_quit(loop_.get());
    });
}

void GtkShell::set_page_listening(std::string_view label, std::string_view event, bool on) {
    post_to_main([this, label = std::string(label), event = std::string(event), on] {
        if (auto window = find(label)) window->page_listens(event, on);
    });
}

void GtkShell::window_destroyed(const std::string& label) {
    bool last = false;
    {
        std::lock_guard lock(mutex_);
        windows_.erase(label);
        last = windows_.empty();
    }
    tickets_.forget(label);
    if (last) g_main_loop_quit(loop_.get());
}

void GtkShell::external_navigation(const std::string& label, const std::string& uri) {
    // Web links go to the default program, for the windows whose grants let them open that
    // address; the others' links only stay out of the view.
    auto permission = context_.grants->check(label, "opener|open_url");
    if (!permission || !permission->allows("url", uri)) return;
    runtime().spawn([uri] { (void)platform::open_with_default_program(uri); });
}

std::shared_ptr<GtkWindowRecord> GtkShell::record_of_view(WebKitWebView* view) {
    std::lock_guard lock(mutex_);
    for (const auto& [label, window] : windows_) {
        if (window->view() == view) return window;
    }
    return nullptr;
}

std::shared_ptr<GtkWindowRecord> GtkShell::record_of_content(WebKitUserContentManager* content) {
    std::lock_guard lock(mutex_);
    for (const auto& [label, window] : windows_) {
        if (window->content_manager() == content) return window;
    }
    return nullptr;
}

gboolean GtkShell::on_bridge_message(WebKitUserContentManager* content, JSCValue* value,
                                     WebKitScriptMessageReply* reply, gpointer self) {
    // Each view has a content manager of its own: it names the calling window, as a request's
    // view does.
    auto window = static_cast<GtkShell*>(self)->record_of_content(content);
    const char* view_uri = window && window->view() ? webkit_web_view_get_uri(window->view()) : nullptr;
    static_cast<GtkShell*>(self)->messages_.receive(window ? std::optional<std::string>(window->label()) : std::nullopt,
                                                    view_uri ? view_uri : "", value, reply);
    return TRUE;
}

void GtkShell::on_app_request(WebKitURISchemeRequest* request, gpointer self) {
    static_cast<GtkShell*>(self)->serve_request(request);
}

void GtkShell::serve_request(WebKitURISchemeRequest* request) {
    const char* path = webkit_uri_scheme_request_get_path(request);
    if (auto command = ipc_command(path ? path : "")) {
        serve_bridge(request, std::move(*command));
    } else if (auto ticket = answer_ticket(path ? path : "")) {
        serve_answer(request, *ticket);
    } else {
        serve_asset(request);
    }
}

void GtkShell::serve_asset(WebKitURISchemeRequest* request) {
    const char* uri = webkit_uri_scheme_request_get_uri(request);
    auto asset = resolve_asset(*context_.assets, uri ? uri : "");
    if (!asset) {
        finish(request, 404, "text/plain; charset=utf-8", Bytes{'n', 'o', 't', ' ', 'f', 'o', 'u', 'n', 'd'});
        return;
    }
    finish(request, 200, asset->content_type, std::move(asset->body), asset->content_security_policy);
}

std::shared_ptr<GtkWindowRecord> GtkShell::admit(WebKitURISchemeRequest* request) {
    WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);
    auto window = view ? record_of_view(view) : nullptr;
    const char* view_uri = view ? webkit_web_view_get_uri(view) : nullptr;
    const char* method = webkit_uri_scheme_request_get_http_method(request);
    SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
    const char* request_uri = webkit_uri_scheme_request_get_uri(request);
    const CallSource source{request_uri ? request_uri : "",
                            window ? std::optional<std::string>(window->label()) : std::nullopt,
                            view_uri ? view_uri : "", method ? method : "", header(headers, "X-Parvel-Key"),
                            header(headers, "Referer")};
    if (auto refusal = refusal_of(source, parts_.invoke_key)) {
        HttpAnswer refused = refused_answer(*refusal);
        finish(request, refused.status, refused.content_type, std::move(refused.body));
        return nullptr;
    }
    return window;
}

void GtkShell::serve_answer(WebKitURISchemeRequest* request, std::uint64_t ticket) {
    auto window = admit(request);
    if (!window) return;
    auto bytes = tickets_.take(window->label(), ticket);
    if (!bytes) {
        const std::string text = "no answer under ticket " + std::to_string(ticket);
        finish(request, 400, "text/plain; charset=utf-8", Bytes(text.begin(), text.end()));
        return;
    }
    finish(request, 200, kRawBody, std::move(*bytes));
}

void GtkShell::serve_bridge(WebKitURISchemeRequest* request, std::string command) {
    auto stages = CallStages::start();
    auto window = admit(request);
    if (!window) return;
    SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
    std::string content_type(header(headers, "Content-Type").value_or(""));
    std::string args_header(header(headers, std::string(kArgsHeader).c_str()).value_or(""));
    Bytes body = read_body(request, content_type, args_header);
    CallStages::mark(stages, &CallStages::read);
    BridgeCall call{command, window->label(), std::move(content_type), std::move(body), stages, std::move(args_header)};
    // Held until the answer is finished on the main thread, where the reference is given back.
    g_object_ref(request);
    start_bridge_call(routes_, *this, std::move(call), [request, stages, command](HttpAnswer answer) {
        CallStages::mark(stages, &CallStages::answered);
        auto shared = std::make_shared<HttpAnswer>(std::move(answer));
        const bool posted = post_to_main([request, shared, stages, command] {
            finish(request, shared->status, shared->content_type, std::move(shared->body));
            g_object_unref(request);
            if (stages) stages->report(command);
        });
        if (!posted) g_object_unref(request);
    });
}

void GtkShell::on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer self) {
    const GOwned<WebKitApplicationInfo, webkit_application_info_unref> info(webkit_application_info_new());
    webkit_application_info_set_name(info.get(), kProductName);
    webkit_application_info_set_version(info.get(), 0, 0, 1);
    webkit_automation_session_set_application_info(session, info.get());
    g_signal_connect(session, "create-web-view", G_CALLBACK(on_automation_create_view), self);
}

WebKitWebView* GtkShell::on_automation_create_view(WebKitAutomationSession*, gpointer self) {
    // The session drives the application's own main window.
    auto main = static_cast<GtkShell*>(self)->find("main");
    return main ? main->view() : nullptr;
}

}  // namespace parvel::gtk
