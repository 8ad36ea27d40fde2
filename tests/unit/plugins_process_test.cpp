/*
 * Tests the process plugin's exit and restart commands against the in-memory shell. The plugin
 * gets a relaunch callback that records each ProcessSetup. The fixture keeps a pointer to the
 * registered plugin so the tests can call on_exit themselves, standing in for the end of the
 * shell's loop. Both commands set the shell's exit request, and restart's relaunch happens only in
 * on_exit.
 */
#include <gtest/gtest.h>

#include "platform/paths.hpp"
#include "platform/single_instance.hpp"
#include "plugins/process/process_plugin.hpp"
#include "memory_shell/memory_shell.hpp"
#include "support/plugin_call.hpp"
#include "support/test_env.hpp"

namespace parvel {
namespace {

struct ProcessFixture {
    MemoryShell shell;
    PluginRegistry registry;
    std::vector<platform::ProcessSetup> relaunches;
    Plugin* plugin = nullptr;

    ProcessFixture() {
        registry.add(std::make_unique<ProcessPlugin>(
            [this](const platform::ProcessSetup& setup) { relaunches.push_back(setup); }));
        plugin = registry.find("process");
    }
    Answer call(const std::string& command, const std::string& args = "{}", const std::string& label = "main") {
        return test::call_plugin(registry, shell, label, "plugin:process|" + command, args);
    }
};

TEST(ProcessPlugin, ExitEndsTheLoopWithTheCode) {
    // With no code the exit code is 0; negative codes pass through unchanged.
    const std::pair<const char*, int> cases[] = {{"{}", 0}, {R"({"code":3})", 3}, {R"({"code":-1})", -1}};
    for (const auto& [args, code] : cases) {
        ProcessFixture f;
        EXPECT_EQ(f.call("exit", args).text, "null");
        EXPECT_EQ(f.shell.exit_requested(), code) << args;
        // on_exit after a plain exit starts nothing.
        f.plugin->on_exit(f.shell);
        EXPECT_TRUE(f.relaunches.empty());
    }
    ProcessFixture f;
    // Fractional and string codes are refused, and no exit is requested.
    EXPECT_EQ(f.call("exit", R"({"code":1.5})").kind, Answer::Kind::Error);
    EXPECT_EQ(f.call("exit", R"({"code":"1"})").kind, Answer::Kind::Error);
    EXPECT_FALSE(f.shell.exit_requested());
}

TEST(ProcessPlugin, RestartRelaunchesTheInstalledExecutableOnceTheShellHasEnded) {
    ProcessFixture f;
    EXPECT_EQ(f.call("restart").text, "null");
    EXPECT_EQ(f.shell.exit_requested(), 0);
    // Nothing starts before the exit hooks run.
    EXPECT_TRUE(f.relaunches.empty());
    f.plugin->on_exit(f.shell);
    ASSERT_EQ(f.relaunches.size(), 1u);
    // The relaunch uses "parvel2" in the running executable's folder, with the current launch's
    // arguments.
    EXPECT_EQ(f.relaunches[0].program, platform::executable_dir() / "parvel2");
    EXPECT_EQ(f.relaunches[0].args, platform::current_launch().args);
    // A second on_exit does not relaunch again.
    f.plugin->on_exit(f.shell);
    EXPECT_EQ(f.relaunches.size(), 1u);
}

TEST(ProcessPlugin, OnlyTheApplicationPages) {
    ProcessFixture f;
    for (const char* label : {"login-window", "fullscreen-window"}) {
        EXPECT_EQ(f.call("exit", "{}", label).text, std::string("process.exit not allowed on window ") + label);
        EXPECT_EQ(f.call("restart", "{}", label).kind, Answer::Kind::Error);
    }
    EXPECT_FALSE(f.shell.exit_requested());
    // Workflow window labels are allowed.
    EXPECT_EQ(f.call("restart", "{}", "wf-wf-3").text, "null");
}

}  // namespace
}  // namespace parvel
