// The store plug-in as the shell runs it: calls routed by the plug-in registry under the shipped
// grants, events through the shell, handles released with their window.
#include "plugins/store/store_plugin.hpp"

#include <gtest/gtest.h>

#include "config/app_config.hpp"
#include "config/grants.hpp"
#include "shell/core_plugins.hpp"
#include "shell/plugin_registry.hpp"
#include "support/manual_scheduler.hpp"
#include "support/shell_fixture.hpp"
#include "support/test_env.hpp"

namespace parvel {
namespace {
namespace fs = std::filesystem;

class StorePluginTest : public ::testing::Test {
  protected:
    // Builds the store plug-in with a factory that hands it a test::ManualScheduler, then gives
    // ownership to the registry.
    StorePluginTest() {
        auto plugin =
            std::make_unique<StorePlugin>([] { return std::make_unique<test::ManualScheduler>(); });
        // The raw pointer is taken before the move, because `plugin` is empty afterwards. It stays
        // valid only while `plugins_` owns the plug-in, which is the whole life of the fixture.
        plugin_ = plugin.get();
        plugins_.add(std::move(plugin));
    }

    // Sends one store command as the window named by `label`, checked against the shipped grants.
    // The caller reads `answer` as soon as invoke returns, so this relies on the responder having
    // been called by then.
    Answer call(std::string command, std::string json, std::string label) {
        Answer answer;
        Invoke invoke{"plugin:store|" + command, Args::from_json(std::move(json)), std::move(label),
                      Responder([&](Answer a) { answer = std::move(a); }), &f_.shell};
        plugins_.invoke(config::app_grants(), std::move(invoke));
        return answer;
    }

    // Opens parvel2-store.json for the window and returns the resource id parsed from the JSON
    // answer. If the load is refused, the EXPECT records the failure and std::stoull then throws
    // on the error text.
    std::uint64_t load(const std::string& label, bool auto_save = true) {
        Answer a = call("load",
                        R"({"path": "parvel2-store.json", "autoSave": )" +
                            std::string(auto_save ? "true" : "false") + "}",
                        label);
        EXPECT_EQ(a.kind, Answer::Kind::Json) << a.text;
        return std::stoull(a.text);
    }

    // Returns copies of the shell's recorded events whose name matches, in the order they were
    // recorded.
    std::vector<MemoryShell::Event> events_named(std::string_view name) const {
        std::vector<MemoryShell::Event> out;
        for (auto& e : f_.shell.events()) {
            if (e.name == name) out.push_back(e);
        }
        return out;
    }

    test::ShellFixture f_;
    PluginRegistry plugins_;
    StorePlugin* plugin_;
};

// A store handle is a resource of its window like an image: the shell's release of any resource
// by its id closes it too, and only for the window holding it.
TEST_F(StorePluginTest, TheResourcesFacilityReleasesAStoreHandle) {
    // The core plug-ins are added only here so that `plugin:resources|close` has a handler to
    // reach.
    for (auto& plugin : core_plugins(config::app_config())) plugins_.add(std::move(plugin));
    const auto rid = load("main");
    auto release = [&](const std::string& label) {
        Answer answer;
        Invoke invoke{"plugin:resources|close", Args::from_json(R"({"rid": )" + std::to_string(rid) + "}"), label,
                      Responder([&](Answer a) { answer = std::move(a); }), &f_.shell};
        plugins_.invoke(config::app_grants(), std::move(invoke));
        return answer.text;
    };
    // The same id sent from another window is unknown there, since resource ids are looked up per
    // window.
    EXPECT_EQ(release("wf-wf-1"), "unknown resource id " + std::to_string(rid));
    EXPECT_EQ(release("main"), "null");
    // Once released, the store itself no longer knows the handle and answers with its
    // unknown-handle message.
    EXPECT_EQ(call("get", R"({"rid": )" + std::to_string(rid) + R"(, "key": "k"})", "main").text,
              "未知的存储句柄: " + std::to_string(rid));
    // A second release of the same id fails: each handle can be released once.
    EXPECT_EQ(release("main"), "unknown resource id " + std::to_string(rid));
}

TEST_F(StorePluginTest, GrantedToTheApplicationPagesAndTheLoginWindow) {
    struct Case {
        const char* label;
        const char* command;
        const char* refusal;  // null: allowed
    };
    // Each case pairs a window label and command with the exact refusal text, or with null when
    // the call must succeed.
    const Case cases[] = {
        {"main", "load", nullptr},
        {"wf-wf-1", "load", nullptr},
        {"login-window", "load", nullptr},
        {"fullscreen-window", "load", "store.load not allowed on window fullscreen-window"},
        {"wf1", "load", "store.load not allowed on window wf1"},
    };
    for (const auto& c : cases) {
        Answer a = call(c.command, R"({"path": "parvel2-store.json", "autoSave": true})", c.label);
        if (c.refusal) {
            EXPECT_EQ(a.kind, Answer::Kind::Error) << c.label;
            EXPECT_EQ(a.text, c.refusal);
        } else {
            EXPECT_EQ(a.kind, Answer::Kind::Json) << c.label << ": " << a.text;
        }
    }
    // The login window may use its stores but not release a handle (it has no resources grant).
    const auto rid = load("login-window");
    // `close` is a store command, yet the refusal shows it is still gated by the resources grant,
    // which the login window lacks.
    Answer close = call("close", R"({"rid": )" + std::to_string(rid) + "}", "login-window");
    EXPECT_EQ(close.text, "store.close not allowed on window login-window");
}

TEST_F(StorePluginTest, ChangesReachTheOtherWindowsThroughTheShell) {
    const auto main_rid = load("main");
    // Both windows open the same file, so each holds its own handle on it.
    const auto login_rid = load("login-window");
    Answer set =
        call("set",
             R"({"rid": )" + std::to_string(login_rid) + R"(, "key": "auth-token", "value": "t"})",
             "login-window");
    ASSERT_EQ(set.kind, Answer::Kind::Json) << set.text;

    // Exactly one event is expected: the window that made the change is not notified. The payload
    // carries the receiver's own resource id (`main_rid`), not the sender's.
    const auto changes = events_named("store://change");
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].target, "main");
    EXPECT_EQ(changes[0].payload, Json({{"path", "parvel2-store.json"},
                                        {"resourceId", main_rid},
                                        {"key", "auth-token"},
                                        {"exists", true},
                                        {"value", "t"}}));
}

TEST_F(StorePluginTest, AClosedWindowsHandlesAreReleasedAndItsChangesWritten) {
    // A real window is created first so that it can be destroyed later, which drives the release.
    ASSERT_TRUE(f_.shell.create_window(WindowBuilder("wf-wf-1", "index.html").setup()));
    const auto rid = load("wf-wf-1");
    call("set",
         R"({"rid": )" + std::to_string(rid) + R"(, "key": "last-workflow", "value": "wf-1"})",
         "wf-wf-1");
    // Even with autoSave on, the set alone writes nothing to disk.
    EXPECT_FALSE(fs::exists(f_.data_dir() / "parvel2-store.json"));

    // Destroying the window both writes its pending change and drops its handles.
    ASSERT_TRUE(f_.shell.get_window("wf-wf-1")->destroy());
    EXPECT_EQ(test::read_file(f_.data_dir() / "parvel2-store.json"),
              "{\n  \"last-workflow\": \"wf-1\"\n}\n");

    // A new window with the same label holds nothing of the old one.
    ASSERT_TRUE(f_.shell.create_window(WindowBuilder("wf-wf-1", "index.html").setup()));
    // The stale id is rejected even though the label matches, because the handle belonged to the
    // destroyed window.
    Answer stale = call("get", R"({"rid": )" + std::to_string(rid) + R"(, "key": "last-workflow"})",
                        "wf-wf-1");
    EXPECT_EQ(stale.text, "未知的存储句柄: " + std::to_string(rid));
}

TEST_F(StorePluginTest, EverythingIsWrittenAtExit) {
    // autoSave is off here, so only on_exit can produce the file.
    const auto rid = load("main", false);
    call("set", R"({"rid": )" + std::to_string(rid) + R"(, "key": "last-view", "value": "home"})",
         "main");
    EXPECT_FALSE(fs::exists(f_.data_dir() / "parvel2-store.json"));
    plugin_->on_exit(f_.shell);
    EXPECT_EQ(test::read_file(f_.data_dir() / "parvel2-store.json"),
              "{\n  \"last-view\": \"home\"\n}\n");
}

}  // namespace
}  // namespace parvel
