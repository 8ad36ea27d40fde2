#include <gtest/gtest.h>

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

TEST(Grants, SetSizes) {
    // The application pages' set, with the confirmation box as an operation of its own and the
    // release of an update handle beside that of a store handle, and without the facilities this
    // shell does not have.
    EXPECT_EQ(app_grants().operations_for("main").size(), 76u);
    EXPECT_EQ(app_grants().operations_for("wf-wf-1").size(), 76u);
    EXPECT_EQ(app_grants().operations_for("login-window").size(), 19u);
    EXPECT_EQ(app_grants().operations_for("fullscreen-window").size(), 5u);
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
