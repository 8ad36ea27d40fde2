/*
 * Decides which window may call which operation. Each grant pairs one operation with window-label
 * patterns and an optional argument scope. check gathers the scopes of every matching grant, then
 * adds facility-wide scopes, or refuses with a message. Permission::allows then tests one argument
 * value against those scopes. The only wildcard is '*'. The shipped grants are built once and
 * shared for the process's life.
 */
#include "config/grants.hpp"

#include <algorithm>

namespace parvel::config {
namespace {

using Ops = std::vector<std::string_view>;

// The operations of the application pages, facility by facility. Besides the shell's own set,
// the confirmation box, the store's revision-checked read and write, and the release of a store
// or update handle by its own plug-in are this program's.
const Ops kAppOps = {"app|name",        "app|version",          "app|identifier",
                     "app|shell_version", "app|bundle_type",    "app|multiple_windows_supported",
                     "app|register_listener", "app|remove_listener"};
const Ops kEventOps = {"event|emit", "event|emit_to", "event|listen", "event|unlisten"};
const Ops kDialogOps = {"dialog|message", "dialog|confirm", "dialog|open", "dialog|save"};
const Ops kOpenerOps = {"opener|open_url", "opener|reveal"};
const Ops kProcessOps = {"process|exit", "process|restart"};
const Ops kStoreOps = {"store|load",    "store|get_store", "store|get",    "store|set",
                           "store|get_with_revision", "store|set_if_revision",
                           "store|has",     "store|delete",    "store|clear",  "store|reset",
                           "store|keys",    "store|values",    "store|entries", "store|length",
                           "store|save",    "store|reload"};
const Ops kUpdaterOps = {"updater|check", "updater|download", "updater|install",
                             "updater|download_and_install"};
const Ops kPathOps = {"path|resolve_directory", "path|resolve",  "path|join",    "path|normalize",
                      "path|dirname",           "path|basename", "path|extname", "path|is_absolute"};
const Ops kWindowReadOps = {
    "window|get_all_windows", "window|title",           "window|theme",
    "window|scale_factor",    "window|inner_position",  "window|outer_position",
    "window|inner_size",      "window|outer_size",      "window|is_focused",
    "window|is_visible",      "window|is_enabled",      "window|is_decorated",
    "window|is_resizable",    "window|is_maximizable",  "window|is_minimizable",
    "window|is_closable",     "window|is_maximized",    "window|is_minimized",
    "window|is_fullscreen",   "window|is_always_on_top", "window|current_monitor",
    "window|primary_monitor", "window|available_monitors", "window|monitor_from_point",
    "window|cursor_position", "window|activity_name",   "window|scene_identifier"};
const Ops kWindowActOps = {"window|minimize",       "window|toggle_maximize",
                               "window|internal_toggle_maximize", "window|set_fullscreen",
                               "window|set_title",      "window|start_dragging",
                               "window|close",          "window|destroy"};
const Ops kWebviewOps = {"webview|get_all_webviews", "webview|webview_position", "webview|webview_size",
                         "webview|internal_toggle_devtools"};
const Ops kImageOps = {"image|new", "image|from_bytes", "image|from_path", "image|rgba", "image|size"};
const Ops kMenuOps = {
    "menu|new",           "menu|append",          "menu|prepend",           "menu|insert",
    "menu|remove",        "menu|remove_at",       "menu|items",             "menu|get",
    "menu|popup",         "menu|set_as_app_menu", "menu|set_as_window_menu", "menu|set_as_windows_menu",
    "menu|set_as_help_menu", "menu|text",         "menu|set_text",          "menu|is_enabled",
    "menu|set_enabled",   "menu|set_accelerator", "menu|is_checked",        "menu|set_checked",
    "menu|set_icon"};
const Ops kTrayOps = {"tray|new",         "tray|get_by_id",          "tray|remove_by_id",
                      "tray|set_icon",    "tray|set_menu",           "tray|set_tooltip",
                      "tray|set_title",   "tray|set_visible",        "tray|set_temp_dir_path",
                      "tray|set_icon_as_template", "tray|set_show_menu_on_left_click"};
// Releasing a resource the page holds: any kind by its id, or a store's or an update's handle
// through its own plug-in.
const Ops kResourceOps = {"resources|close", "store|close", "updater|close"};

// Window labels used as patterns; "wf-*" covers every label that starts with "wf-", such as
// "wf-1".
constexpr std::string_view kMain = "main";
constexpr std::string_view kWorkflowWindows = "wf-*";
constexpr std::string_view kFullscreen = "fullscreen-window";
constexpr std::string_view kLogin = "login-window";

// Each operation gets its own grant with the same label list and no scope.
void add(std::vector<Grant>& out, const Ops& ops, std::vector<std::string_view> labels) {
    for (auto op : ops) out.push_back({op, labels, std::nullopt});
}

// The main and workflow windows get every listed facility. The fullscreen window gets events and
// focus. The login window gets the store and three window actions. An operation granted to several
// windows appears as separate grants.
std::vector<Grant> shipped_grants() {
    std::vector<Grant> g;
    const std::vector<std::string_view> app_pages = {kMain, kWorkflowWindows};
    for (const Ops* ops : {&kAppOps, &kEventOps, &kDialogOps, &kOpenerOps, &kProcessOps, &kStoreOps,
                           &kUpdaterOps, &kPathOps, &kWindowReadOps, &kWindowActOps, &kWebviewOps,
                           &kImageOps, &kMenuOps, &kTrayOps, &kResourceOps}) {
        add(g, *ops, app_pages);
    }
    // Opening a path may name any path.
    g.push_back({"opener|open_path", app_pages, Scope{"path", {"**"}, {}}});

    add(g, kEventOps, {kFullscreen});
    add(g, {"window|set_focus"}, {kFullscreen});

    add(g, kStoreOps, {kLogin});
    add(g, {"window|close", "window|start_dragging", "window|set_focus"}, {kLogin});
    return g;
}

std::vector<std::pair<std::string_view, Scope>> shipped_facility_scopes() {
    // This scope joins every granted opener operation, but allows consults it only when asked
    // about the "url" argument.
    return {{"opener", Scope{"url", {"mailto:*", "tel:*", "http://*", "https://*"}, {}}}};
}

// The text before the first '|'; an operation without '|' is its own facility.
std::string_view facility_of(std::string_view operation) {
    return operation.substr(0, operation.find('|'));
}

// An empty pattern list matches nothing.
bool any_match(const std::vector<std::string_view>& patterns, std::string_view text) {
    return std::any_of(patterns.begin(), patterns.end(),
                       [&](std::string_view p) { return glob_match(p, text); });
}

}  // namespace

// A trace of "wf-*" against "wf-12": the three literals match, and the star records p=4 and
// resume=3. Each mismatch then retries one text character later. The text ends with p at the
// pattern's end, so it matches. Against "main" the first character differs with no star seen, so
// it fails. There is no escape and no single-character wildcard.
bool glob_match(std::string_view pattern, std::string_view text) {
    // Iterative match with backtracking to the last star: linear enough for labels and URLs.
    size_t p = 0, t = 0;
    size_t star = std::string_view::npos, resume = 0;
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            while (p < pattern.size() && pattern[p] == '*') ++p;
            star = p;
            resume = t;
        } else if (p < pattern.size() && pattern[p] == text[t]) {
            ++p;
            ++t;
        } else if (star != std::string_view::npos) {
            p = star;
            t = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

// "window|close" on "login-window" gives "window.close not allowed on window login-window".
std::string refusal_text(std::string_view label, std::string_view operation) {
    std::string op(operation);
    std::replace(op.begin(), op.end(), '|', '.');
    return op + " not allowed on window " + std::string(label);
}

// Only scopes for this argument count. A deny match in any of them refuses at once, even after an
// earlier allow. With no scope for the argument the answer is false.
bool Permission::allows(std::string_view argument, std::string_view value) const {
    bool allowed = false;
    for (const auto& scope : scopes_) {
        if (scope.argument != argument) continue;
        if (any_match(scope.deny, value)) return false;
        allowed = allowed || any_match(scope.allow, value);
    }
    return allowed;
}

Grants::Grants(std::vector<Grant> grants, std::vector<std::pair<std::string_view, Scope>> facility_scopes)
    : grants_(std::move(grants)), facility_scopes_(std::move(facility_scopes)) {}

// An operation is granted when any grant names it exactly and has a label pattern matching the
// window. Facility scopes are added only after that. A Permission with no scopes answers false to
// every allows query.
Expected<Permission> Grants::check(std::string_view label, std::string_view operation) const {
    bool granted = false;
    std::vector<Scope> scopes;
    for (const auto& grant : grants_) {
        if (grant.operation != operation || !any_match(grant.labels, label)) continue;
        granted = true;
        if (grant.scope) scopes.push_back(*grant.scope);
    }
    if (!granted) return Failure{refusal_text(label, operation)};
    for (const auto& [facility, scope] : facility_scopes_) {
        if (facility == facility_of(operation)) scopes.push_back(scope);
    }
    return Permission(std::move(scopes));
}

// Operations are listed in grant order with duplicates dropped. For "login-window" that gives the
// 16 store operations plus close, start_dragging and set_focus, 19 in all.
std::vector<std::string_view> Grants::operations_for(std::string_view label) const {
    std::vector<std::string_view> ops;
    for (const auto& grant : grants_) {
        if (any_match(grant.labels, label) &&
            std::find(ops.begin(), ops.end(), grant.operation) == ops.end()) {
            ops.push_back(grant.operation);
        }
    }
    return ops;
}

// Never destroyed: a call that a worker takes up while the process ends is still checked.
const Grants& app_grants() {
    // A function-local static is set up once, on the first call, and concurrent first callers wait
    // for it.
    static const auto* grants = new Grants(shipped_grants(), shipped_facility_scopes());
    return *grants;
}

}  // namespace parvel::config
