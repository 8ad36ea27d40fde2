/*
 * Tests the commands that open and close per-workflow windows and the login window, driven through
 * a ShellFixture that answers named commands given JSON text and keeps in-memory windows with
 * inspectable state. WindowsFixture wraps the two workflow commands and window lookup, and two
 * helpers check for a JSON null answer or an exact error text. A workflow window is labelled "wf-"
 * plus the id, and the app state maps the id to that label. The tests follow that entry through
 * opening, closing, the window's own close, and failures injected into create, focus and destroy.
 * The login window is built once, and later calls only show and focus it.
 */
#include <gtest/gtest.h>

#include "app/setup.hpp"
#include "workflow/app_state.hpp"
#include "support/shell_fixture.hpp"
#include "support/test_env.hpp"

namespace parvel {
namespace {
namespace fs = std::filesystem;

struct WindowsFixture : test::ShellFixture {
    // A workflow counts as existing once its folder under canvases is there; no canvas file is
    // written.
    void make_workflow(const std::string& id) { fs::create_directories(data_dir() / "canvases" / id); }
    // The id is spliced into the JSON text as is, so test ids must hold no quote or backslash.
    Answer open(const std::string& id) { return call("open_workflow_window", R"({"workflowId":")" + id + R"("})"); }
    Answer close(const std::string& id) { return call("close_workflow_window", R"({"workflowId":")" + id + R"("})"); }
    // Yields an empty pointer once the window is gone, which the tests check with EXPECT_FALSE.
    std::shared_ptr<MemoryWindow> window(const std::string& label) { return shell.memory_window(label); }
};

// These commands answer success with the JSON literal null; on failure the text is streamed so the
// error shows.
void expect_null(const Answer& a) {
    EXPECT_EQ(a.kind, Answer::Kind::Json) << a.text;
    EXPECT_EQ(a.text, "null");
}

void expect_error(const Answer& a, const std::string& message) {
    EXPECT_EQ(a.kind, Answer::Kind::Error);
    EXPECT_EQ(a.text, message);
}

TEST(WorkflowWindow, OpensOneWindowPerWorkflowAndFocusesItAfterwards) {
    WindowsFixture f;
    f.make_workflow("wf-12");
    expect_null(f.open("wf-12"));
    // The label is "wf-" plus the id, so wf-12 becomes wf-wf-12.
    auto w = f.window("wf-wf-12");
    ASSERT_TRUE(w);
    const auto s = w->state();
    EXPECT_EQ(s.setup.page, "index.html?wf=wf-12");
    EXPECT_EQ(s.title, "Parvel 2");
    EXPECT_EQ(s.setup.inner_size, (LogicalSize{1280, 800}));
    EXPECT_EQ(s.setup.min_inner_size, (LogicalSize{900, 600}));
    EXPECT_FALSE(s.setup.max_inner_size);
    EXPECT_TRUE(s.setup.resizable);
    EXPECT_TRUE(s.setup.decorations);
    EXPECT_EQ(s.background_color, kLightBackground);
    EXPECT_EQ(s.webview_background_color, kLightBackground);
    EXPECT_EQ(f.shell.state().window_of("wf-12"), "wf-wf-12");

    // A second open for the same id must focus the existing window: exactly one more focus
    // request, still a single label, same state entry.
    const int focus_before = s.focus_requests;
    expect_null(f.open("wf-12"));
    EXPECT_EQ(f.window("wf-wf-12")->state().focus_requests, focus_before + 1);
    EXPECT_EQ(f.shell.window_labels(), (std::vector<std::string>{"wf-wf-12"}));
    EXPECT_EQ(f.shell.state().window_of("wf-12"), "wf-wf-12");
}

TEST(WorkflowWindow, TakesTheThemeOfMain) {
    WindowsFixture f;
    f.make_workflow("wf-1");
    // The main window must exist for its theme to be copied to the new workflow window.
    ASSERT_TRUE(f.shell.create_window(WindowBuilder("main", "index.html").setup()));
    f.window("main")->set_theme(Theme::Dark);
    expect_null(f.open("wf-1"));
    EXPECT_EQ(f.window("wf-wf-1")->state().background_color, kDarkBackground);
}

TEST(WorkflowWindow, Refusals) {
    WindowsFixture f;
    // The folder is what counts: a canvas file is not needed.
    expect_error(f.open("wf-12"), "工作流不存在: wf-12");
    // Ids are checked before the folder, by both commands, with the id echoed: upper case, no
    // digits, trailing letter, empty and path-like are all refused.
    for (const std::string id : {"WF-12", "wf-", "wf-12a", "", "../wf-1"}) {
        expect_error(f.open(id), "非法 workflow_id: " + id);
        expect_error(f.close(id), "非法 workflow_id: " + id);
    }
    EXPECT_TRUE(f.shell.window_labels().empty());

    f.make_workflow("wf-12");
    // A failed create leaves no state entry, so the open after it builds the window normally.
    f.shell.fail_next_create("no display");
    expect_error(f.open("wf-12"), "创建窗口失败: no display");
    EXPECT_FALSE(f.shell.state().has_window("wf-12"));

    expect_null(f.open("wf-12"));
    // Focus failure on an already open window is reported, not ignored.
    f.window("wf-wf-12")->fail("set_focus", "focus refused");
    expect_error(f.open("wf-12"), "聚焦已存在窗口失败: focus refused");
}

TEST(WorkflowWindow, AppStateFollowsTheWindowsLife) {
    WindowsFixture f;
    f.make_workflow("wf-12");
    expect_null(f.open("wf-12"));
    // The window's own close button: its destroyed event removes the entry.
    ASSERT_TRUE(f.window("wf-wf-12")->close());
    EXPECT_FALSE(f.window("wf-wf-12"));
    EXPECT_FALSE(f.shell.state().has_window("wf-12"));

    expect_null(f.open("wf-12"));
    expect_null(f.close("wf-12"));
    EXPECT_FALSE(f.window("wf-wf-12"));
    EXPECT_FALSE(f.shell.state().has_window("wf-12"));

    // Without a window the entry goes all the same.
    f.shell.state().register_window("wf-34", "elsewhere");
    expect_null(f.close("wf-34"));
    EXPECT_FALSE(f.shell.state().has_window("wf-34"));
}

TEST(WorkflowWindow, FailedDestroyKeepsTheEntry) {
    WindowsFixture f;
    f.make_workflow("wf-12");
    expect_null(f.open("wf-12"));
    // When destroy fails the entry stays, so the state keeps matching the window that is still
    // alive.
    f.window("wf-wf-12")->fail("destroy", "the event loop has ended");
    expect_error(f.close("wf-12"), "关闭窗口失败: the event loop has ended");
    EXPECT_TRUE(f.shell.state().has_window("wf-12"));
}

TEST(WorkflowWindow, NeedsTheManagedState) {
    WindowsFixture f;
    f.make_workflow("wf-12");
    // Without the managed state both commands fail with text containing "state not managed" and no
    // window is created.
    f.shell.set_state_registered(false);
    for (const char* command : {"open_workflow_window", "close_workflow_window"}) {
        const Answer a = f.call(command, R"({"workflowId":"wf-12"})");
        EXPECT_EQ(a.kind, Answer::Kind::Error);
        EXPECT_NE(a.text.find("state not managed"), std::string::npos) << a.text;
    }
    EXPECT_TRUE(f.shell.window_labels().empty());
}

TEST(LoginWindow, CreatedFixedAndTransparentThenOnlyShownAndFocused) {
    WindowsFixture f;
    expect_null(f.call("open_login_window", "{}"));
    auto w = f.window("login-window");
    ASSERT_TRUE(w);
    auto s = w->state();
    EXPECT_EQ(s.setup.page, "index.html");
    EXPECT_EQ(s.title, "登录");
    // Inner, minimum and maximum sizes are all 768 by 544, fixing the size.
    for (const auto& size : {s.setup.inner_size, s.setup.min_inner_size, s.setup.max_inner_size}) {
        EXPECT_EQ(size, (LogicalSize{768, 544}));
    }
    EXPECT_FALSE(s.setup.resizable);
    EXPECT_FALSE(s.setup.decorations);
    EXPECT_FALSE(s.setup.shadow);
    EXPECT_TRUE(s.setup.transparent);
    EXPECT_TRUE(s.setup.center);
    EXPECT_EQ(s.background_color, (Rgba{0, 0, 0, 0}));
    EXPECT_EQ(s.webview_background_color, (Rgba{0, 0, 0, 0}));
    // Creation also asks for focus once.
    EXPECT_EQ(s.focus_requests, 1);

    // Reopening a hidden login window shows and focuses it again without creating a second one.
    ASSERT_TRUE(w->hide());
    expect_null(f.call("open_login_window", "{}"));
    s = w->state();
    EXPECT_TRUE(s.visible);
    EXPECT_EQ(s.focus_requests, 2);
    EXPECT_EQ(f.shell.window_labels().size(), 1u);

    // Showing is optional; focusing decides the answer.
    w->fail("show", "cannot show");
    expect_null(f.call("open_login_window", "{}"));
    w->fail("set_focus", "focus refused");
    expect_error(f.call("open_login_window", "{}"), "聚焦登录窗口失败: focus refused");
}

// A failed create leaves no login window behind, so the next call builds it from scratch.
TEST(LoginWindow, BuildFailure) {
    WindowsFixture f;
    f.shell.fail_next_create("no display");
    expect_error(f.call("open_login_window", "{}"), "创建登录窗口失败: no display");
    // A later call creates it anew.
    expect_null(f.call("open_login_window", "{}"));
    EXPECT_TRUE(f.window("login-window"));
}

}  // namespace
}  // namespace parvel
