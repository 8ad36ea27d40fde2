#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "config/grants.hpp"

namespace parvel::config {
namespace {

struct Case {
    const char* label;
    const char* operation;
    bool allowed;
};

TEST(Grants, LabelTimesOperation) {
    const Case cases[] = {
        // The application pages: their own window controls, stores, updates, process.
        {"main", "window|minimize", true},
        {"main", "window|toggle_maximize", true},
        {"main", "window|start_dragging", true},
        {"main", "window|destroy", true},
        {"main", "store|set", true},
        {"main", "store|get_with_revision", true},
        {"wf-wf-1", "store|set_if_revision", true},
        {"main", "updater|download_and_install", true},
        {"main", "process|restart", true},
        {"main", "event|listen", true},
        {"main", "app|version", true},
        // Nothing a page may do to place, show or focus windows.
        {"main", "window|set_focus", false},
        {"main", "window|show", false},
        {"main", "window|set_size", false},
        {"main", "window|create", false},
        {"main", "window|set_always_on_top", false},
        {"main", "window|set_background_color", false},
        {"main", "webview|create_webview", false},
        // Workflow windows share main's set; a label that only starts with "wf" does not.
        {"wf-wf-123", "window|minimize", true},
        {"wf-wf-123", "window|set_title", true},
        {"wf-wf-123", "window|close", true},
        {"wf-", "window|close", true},
        {"wfx-1", "window|minimize", false},
        {"wf123", "window|set_title", false},
        // The login window: stores, close, drag and focus itself; no events.
        {"login-window", "window|close", true},
        {"login-window", "window|start_dragging", true},
        {"login-window", "window|set_focus", true},
        {"login-window", "store|load", true},
        {"login-window", "store|reload", true},
        {"login-window", "store|set_if_revision", true},
        {"login-window", "window|minimize", false},
        {"login-window", "event|listen", false},
        {"login-window", "event|emit", false},
        {"login-window", "updater|check", false},
        {"login-window", "store|close", false},
        {"main", "store|close", true},
        {"wf-wf-1", "updater|close", true},
        {"login-window", "updater|close", false},
        {"main", "dialog|confirm", true},
        // The new facilities: the application pages only.
        {"main", "menu|popup", true},
        {"wf-wf-1", "tray|new", true},
        {"main", "image|from_path", true},
        {"wf-wf-1", "path|resolve_directory", true},
        {"main", "resources|close", true},
        {"login-window", "image|new", false},
        {"login-window", "resources|close", false},
        {"fullscreen-window", "menu|popup", false},
        {"fullscreen-window", "webview|internal_toggle_devtools", false},
        // The player: events and its own focus only.
        {"fullscreen-window", "event|listen", true},
        {"fullscreen-window", "event|emit_to", true},
        {"fullscreen-window", "window|set_focus", true},
        {"fullscreen-window", "window|inner_size", false},
        {"fullscreen-window", "window|close", false},
        {"fullscreen-window", "store|get", false},
        {"fullscreen-window", "store|set_if_revision", false},
        {"fullscreen-window", "process|exit", false},
        // Unknown windows get nothing.
        {"", "event|listen", false},
        {"other", "window|minimize", false},
        {"MAIN", "window|minimize", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(app_grants().check(c.label, c.operation).has_value(), c.allowed)
            << c.label << " x " << c.operation;
    }
}

// The operations each window's page may call, facility by facility, as docs/bridge.md lists them.
using Listing = std::map<std::string, std::set<std::string>>;

Listing listing_for(std::string_view label) {
    Listing out;
    for (std::string_view op : app_grants().operations_for(label)) {
        const size_t bar = op.find('|');
        out[std::string(op.substr(0, bar))].insert(std::string(op.substr(bar + 1)));
    }
    return out;
}

TEST(Grants, EachWindowHasItsListOfOperations) {
    const Listing store = {{"store",
                            {"load", "get_store", "get", "set", "get_with_revision", "set_if_revision", "has",
                             "delete", "clear", "reset", "keys", "values", "entries", "length", "save", "reload"}}};
    Listing application_pages = {
        {"app",
         {"name", "version", "identifier", "shell_version", "bundle_type", "multiple_windows_supported",
          "register_listener", "remove_listener"}},
        {"event", {"emit", "emit_to", "listen", "unlisten"}},
        {"dialog", {"message", "confirm", "open", "save"}},
        {"opener", {"open_path", "open_url", "reveal"}},
        {"process", {"exit", "restart"}},
        {"updater", {"check", "download", "install", "download_and_install", "close"}},
        {"path", {"resolve_directory", "resolve", "join", "normalize", "dirname", "basename", "extname", "is_absolute"}},
        {"window",
         {"get_all_windows", "title", "theme", "scale_factor", "inner_position", "outer_position", "inner_size",
          "outer_size", "is_focused", "is_visible", "is_enabled", "is_decorated", "is_resizable", "is_maximizable",
          "is_minimizable", "is_closable", "is_maximized", "is_minimized", "is_fullscreen", "is_always_on_top",
          "current_monitor", "primary_monitor", "available_monitors", "monitor_from_point", "cursor_position",
          "activity_name", "scene_identifier", "minimize", "toggle_maximize", "internal_toggle_maximize",
          "set_fullscreen", "set_title", "start_dragging", "close", "destroy"}},
        {"webview", {"get_all_webviews", "webview_position", "webview_size", "internal_toggle_devtools"}},
        {"image", {"new", "from_bytes", "from_path", "rgba", "size"}},
        {"menu",
         {"new", "append", "prepend", "insert", "remove", "remove_at", "items", "get", "popup", "set_as_app_menu",
          "set_as_window_menu", "set_as_windows_menu", "set_as_help_menu", "text", "set_text", "is_enabled",
          "set_enabled", "set_accelerator", "is_checked", "set_checked", "set_icon"}},
        {"tray",
         {"new", "get_by_id", "remove_by_id", "set_icon", "set_menu", "set_tooltip", "set_title", "set_visible",
          "set_temp_dir_path", "set_icon_as_template", "set_show_menu_on_left_click"}},
        {"resources", {"close"}},
    };
    application_pages["store"] = store.at("store");
    application_pages["store"].insert("close");
    EXPECT_EQ(listing_for("main"), application_pages);
    EXPECT_EQ(listing_for("wf-wf-1"), application_pages);

    Listing login = store;
    login["window"] = {"close", "start_dragging", "set_focus"};
    EXPECT_EQ(listing_for("login-window"), login);
    const Listing player = {{"event", {"emit", "emit_to", "listen", "unlisten"}}, {"window", {"set_focus"}}};
    EXPECT_EQ(listing_for("fullscreen-window"), player);
    EXPECT_TRUE(listing_for("wf").empty());
    EXPECT_TRUE(listing_for("other").empty());
}

TEST(Grants, RefusalNamesOperationAndWindow) {
    auto refused = app_grants().check("login-window", "window|minimize");
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "window.minimize not allowed on window login-window");
}

TEST(Grants, OpenerScopes) {
    auto url = app_grants().check("main", "opener|open_url");
    ASSERT_TRUE(url);
    for (const char* ok : {"https://example.com/a?b", "http://127.0.0.1:8000/x", "mailto:a@b.c", "tel:+100"}) {
        EXPECT_TRUE(url->allows("url", ok)) << ok;
    }
    for (const char* bad : {"file:///etc/passwd", "ftp://host/x", "javascript:alert(1)", "/home/u", "HTTPS://x"}) {
        EXPECT_FALSE(url->allows("url", bad)) << bad;
    }
    auto path = app_grants().check("wf-wf-9", "opener|open_path");
    ASSERT_TRUE(path);
    EXPECT_TRUE(path->allows("path", "/root/.local/share/com.norvane.parvel2"));
    EXPECT_TRUE(path->allows("path", "relative/dir"));
    // A path grant does not widen what addresses may be opened.
    EXPECT_FALSE(url->allows("path", "/root"));
}

TEST(Glob, WholeTextMatch) {
    EXPECT_TRUE(glob_match("wf-*", "wf-wf-1"));
    EXPECT_TRUE(glob_match("*", ""));
    EXPECT_TRUE(glob_match("a*b*c", "a-b-b-c"));
    EXPECT_FALSE(glob_match("a*b*c", "a-b-b-cd"));
    EXPECT_FALSE(glob_match("main", "main2"));
    EXPECT_FALSE(glob_match("main", "mai"));
}

}  // namespace
}  // namespace parvel::config
