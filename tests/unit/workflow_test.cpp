/*
 * Tests the workflow id rule, where a workflow's folder lies, the workflow_exists and
 * get_app_data_dir calls, and window bookkeeping in AppState. Some tests build a MemoryShell
 * directly; others use ShellFixture, which routes a named call with JSON arguments and gives back
 * an Answer whose text is either JSON or an error message.
 */
#include <gtest/gtest.h>

#include "workflow/workflow.hpp"
#include "platform/paths.hpp"
#include "workflow/app_state.hpp"
#include "support/shell_fixture.hpp"
#include "support/test_env.hpp"

namespace parvel {
namespace {

// The cases pin the rule: lowercase "wf-" followed by one to 60 ASCII digits and nothing else, so
// leading zeros pass while a second dash, letters, surrounding spaces or non-ASCII digits fail.
TEST(WorkflowId, Rule) {
    const std::string digits60(60, '7');
    struct Case {
        std::string id;
        bool valid;
    } cases[] = {
        {"wf-1", true},
        {"wf-", false},
        {"wf-" + digits60, true},
        {"wf-" + digits60 + "1", false},
        {"wf-0000", true},
        {"WF-1", false},
        {"wf_1", false},
        {"wf-1a2", false},
        {"wf--1", false},
        {" wf-1", false},
        {"wf-1 ", false},
        {"wf-١", false},  // Arabic-Indic digit
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(is_valid_workflow_id(c.id), c.valid) << c.id;
}

// With a data folder set, a workflow lies in its "canvases" subfolder; when the shell has no data
// folder (nullopt plus a reason), workflow_dir falls back to "parvel2-data" under the platform
// temp folder instead of failing.
TEST(WorkflowDir, DataFolderOrTemporaryFallback) {
    MemoryShell shell;
    shell.set_app_data_dir(std::filesystem::path("/data/com.norvane.parvel2"));
    EXPECT_EQ(workflow_dir(shell, "wf-1"), "/data/com.norvane.parvel2/canvases/wf-1");
    shell.set_app_data_dir(std::nullopt, "no home");
    EXPECT_EQ(workflow_dir(shell, "wf-1"), platform::temp_dir() / "parvel2-data/canvases/wf-1");
}

// The answer depends only on whether something stands at canvas.json, file or folder; an id that
// breaks the rule, such as one climbing with "..", answers false rather than an error.
TEST(WorkflowExists, AnswersByWhatStandsAtCanvasJson) {
    test::ShellFixture f;
    const auto folder = f.data_dir() / "canvases";
    auto exists = [&](const std::string& id) {
        return f.call("workflow_exists", R"({"workflowId":")" + id + R"("})").text;
    };
    EXPECT_EQ(exists("wf-1"), "false");
    std::filesystem::create_directories(folder / "wf-1");
    EXPECT_EQ(exists("wf-1"), "false");  // folder without canvas.json
    test::write_file(folder / "wf-1" / "canvas.json", "{}");
    EXPECT_EQ(exists("wf-1"), "true");
    std::filesystem::create_directories(folder / "wf-2" / "canvas.json");
    EXPECT_EQ(exists("wf-2"), "true");  // a folder of that name counts
    EXPECT_EQ(exists("wf-x"), "false");
    EXPECT_EQ(exists("../wf-1"), "false");
}

// Unlike workflow_dir, this call has no fallback: the shell's reason is passed on after a fixed
// prefix, and a found path comes back JSON-quoted.
TEST(GetAppDataDir, PathOrFailureWithoutFallback) {
    test::ShellFixture f;
    EXPECT_EQ(f.call("get_app_data_dir", "{}").text, "\"" + f.data_dir().string() + "\"");
    f.shell.set_app_data_dir(std::nullopt, "unknown home directory");
    const auto a = f.call("get_app_data_dir", "{}");
    EXPECT_EQ(a.kind, Answer::Kind::Error);
    EXPECT_EQ(a.text, "读取数据目录失败: unknown home directory");
}

// The XDG_DATA_HOME value, set only for this test's scope, becomes the base of MemoryShell's data
// folder, with the app's own subfolder appended.
TEST(GetAppDataDir, FollowsXdgDataHome) {
    test::TempDir dir;
    test::ScopedEnv env("XDG_DATA_HOME", dir.path().string());
    MemoryShell shell;
    EXPECT_EQ(*shell.app_data_dir(), dir.path() / "com.norvane.parvel2");
}

// A second registration for the same workflow keeps the first window; removing a workflow that was
// never registered changes nothing, and after removal window_of answers nullopt.
TEST(AppState, FirstRegistrationWins) {
    AppState state;
    state.register_window("wf-1", "wf-wf-1");
    state.register_window("wf-1", "other");
    EXPECT_EQ(state.window_of("wf-1"), "wf-wf-1");
    state.remove_window("wf-9");
    EXPECT_TRUE(state.has_window("wf-1"));
    state.remove_window("wf-1");
    EXPECT_FALSE(state.has_window("wf-1"));
    EXPECT_EQ(state.window_of("wf-1"), std::nullopt);
}

}  // namespace
}  // namespace parvel
