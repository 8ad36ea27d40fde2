/*
 * Integration tests of parvel_agent_start, parvel_agent_status and parvel_agent_stop, and of
 * agent_exit_shutdown, all driven through a test::AgentTestBed. The bed installs the agent with
 * install_stand_in and records every run as a service or shutdown run. It probes the port, can
 * start an agent with start_foreign_agent and can swap in a clock whose sleeps are counted. The
 * status JSON reports installed, version, childRunning, portListening and adopted. Among the rules
 * checked: the install check comes before the running check, and a stop or exit shutdown asks a
 * running agent to leave through a shutdown run before ending it. Overlapping starts yield one
 * service.
 */
#include <gtest/gtest.h>

#include <future>
#include <set>

#include "agent/agent_endpoint.hpp"
#include "agent/agent.hpp"
#include "support/agent_test_bed.hpp"
#include "support/loopback_listener.hpp"

namespace parvel {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class AgentServiceTest : public ::testing::Test {
  protected:
    // Default settings, with a key and empty baseUrl and model; given keys replace or add to them,
    // such as envExtra.
    Answer start(Json settings = {}) {
        Json args = {{"apiKey", "sk-test"}, {"baseUrl", ""}, {"model", ""}};
        for (auto& [key, value] : settings.items()) args[key] = value;
        return bed.fixture.call("parvel_agent_start", args.dump());
    }
    Answer call(const std::string& name) { return bed.fixture.call(name, "{}"); }

    // Any non-JSON answer fails the test before the parse.
    Json status() {
        const Answer answer = call("parvel_agent_status");
        EXPECT_EQ(answer.kind, Answer::Kind::Json) << answer.text;
        return Json::parse(answer.text);
    }

    test::AgentTestBed bed{test::stand_in_agent_path()};
};

TEST_F(AgentServiceTest, StartsTheServiceWithTheUsersSettingsAndStopsIt) {
    bed.install_stand_in();
    EXPECT_EQ(
        status().dump(),
        R"({"installed":true,"version":"1.0","childRunning":false,"portListening":false,"adopted":false})");

    // Names are trimmed and blank names skipped. A value that trims to nothing, even U+3000, drops
    // its pair. HOST, PORT and PARVEL_AGENT_HOME cannot be changed through envExtra whatever their
    // case, but API_KEY can.
    const Json extra = Json::array({
        {{"name", " EXTRA_SETTING "}, {"value", " on "}},
        {{"name", "  "}, {"value", "skipped"}},
        {{"name", "BLANK_VALUE"}, {"value", " \u3000"}},
        {{"name", "HOST"}, {"value", "0.0.0.0"}},
        {{"name", "port"}, {"value", "1"}},
        {{"name", "Parvel_Agent_Home"}, {"value", "/tmp"}},
        {{"name", "API_KEY"}, {"value", "sk-override"}},
    });
    // Key and base URL are trimmed, and a blank model sets no MODEL_NAME.
    const Answer started = start({{"apiKey", "  sk-test  "},
                                  {"baseUrl", " https://models.example "},
                                  {"model", "   "},
                                  {"envExtra", extra}});
    ASSERT_EQ(started.text, "\"started\"");

    const auto runs = bed.service_runs();
    ASSERT_EQ(runs.size(), 1u);
    const auto& run = runs[0];
    const fs::path folder = bed.paths.root / "app-1.0";
    // The service runs with no arguments, from its version's folder.
    EXPECT_EQ(run.argv, std::vector<std::string>{(folder / agent_exe_name()).string()});
    EXPECT_EQ(fs::path(run.cwd), folder);
    EXPECT_EQ(run.env.at("HOST"), "127.0.0.1");
    EXPECT_EQ(run.env.at("PORT"), std::to_string(bed.port));
    EXPECT_EQ(run.env.at("PARVEL_AGENT_HOME"), bed.paths.home.string());
    EXPECT_EQ(run.env.at("API_KEY"), "sk-override");  // a later pair replaces an earlier one
    EXPECT_EQ(run.env.at("BASE_URL"), "https://models.example");
    EXPECT_FALSE(run.env.contains("MODEL_NAME"));
    EXPECT_EQ(run.env.at("EXTRA_SETTING"), "on");
    EXPECT_FALSE(run.env.contains("BLANK_VALUE"));
    EXPECT_FALSE(run.env.contains("port"));
    EXPECT_FALSE(run.env.contains("Parvel_Agent_Home"));

    EXPECT_EQ(
        status().dump(),
        R"({"installed":true,"version":"1.0","childRunning":true,"portListening":true,"adopted":false})");
    // A second start adds no run.
    EXPECT_EQ(start().text, "\"already-running\"");
    EXPECT_EQ(bed.service_runs().size(), 1u);

    const Answer stopped = call("parvel_agent_stop");
    EXPECT_EQ(stopped.kind, Answer::Kind::Json);
    EXPECT_EQ(stopped.text, "null");
    // The stop asked the service to leave through a shutdown run, which gets no user settings.
    const auto shutdowns = bed.shutdown_runs();
    ASSERT_EQ(shutdowns.size(), 1u);
    EXPECT_EQ(fs::path(shutdowns[0].cwd), folder);
    EXPECT_EQ(shutdowns[0].env.at("PORT"), std::to_string(bed.port));
    EXPECT_FALSE(shutdowns[0].env.contains("API_KEY"));
    EXPECT_FALSE(test::process_exists(run.pid));
    EXPECT_EQ(
        status().dump(),
        R"({"installed":true,"version":"1.0","childRunning":false,"portListening":false,"adopted":false})");
}

TEST_F(AgentServiceTest, NoAgentOutlivesTheExitShutdown) {
    bed.install_stand_in();
    ASSERT_EQ(start().text, "\"started\"");
    const int pid = bed.service_runs().at(0).pid;
    agent_exit_shutdown(bed.fixture.shell);
    EXPECT_FALSE(test::process_exists(pid));
    EXPECT_FALSE(agent_child_running());
    EXPECT_FALSE(bed.port_answers());
}

// FAKE_AGENT_SHUTDOWN=hang keeps the shutdown run alive. The sleep hook holds each sleep until
// that run is recorded, so the clock only advances once it has started.
TEST_F(AgentServiceTest, TheExitShutdownEndsAnOwnChildWhoseShutdownRunOverruns) {
    bed.install_stand_in();
    ASSERT_EQ(start().text, "\"started\"");
    const int pid = bed.service_runs().at(0).pid;
    bed.use_clock(0);
    bed.clock->set_sleep_hook([&] { bed.wait_for_shutdown_runs(1); });
    test::ScopedEnv hang("FAKE_AGENT_SHUTDOWN", "hang");
    agent_exit_shutdown(bed.fixture.shell);
    EXPECT_EQ(bed.clock->sleeps().size(), 40u);  // 4 s in steps of 100 ms
    EXPECT_FALSE(test::process_exists(bed.shutdown_runs().at(0).pid));
    // Both the overrunning shutdown run and the own child are ended.
    EXPECT_FALSE(test::process_exists(pid));
}

TEST_F(AgentServiceTest, TheExitShutdownAsksAForeignInstalledAgentToLeave) {
    bed.install_stand_in();
    const int foreign = bed.start_foreign_agent();
    // An agent the shell did not start shows as adopted with no child running, and one shutdown
    // run makes it leave.
    EXPECT_EQ(
        status().dump(),
        R"({"installed":true,"version":"1.0","childRunning":false,"portListening":true,"adopted":true})");
    agent_exit_shutdown(bed.fixture.shell);
    EXPECT_EQ(bed.shutdown_runs().size(), 1u);
    EXPECT_FALSE(bed.port_answers());
    (void)foreign;
}

TEST_F(AgentServiceTest, TheExitShutdownLeavesThePortAloneWithoutAnInstallation) {
    test::LoopbackListener other(bed.port);
    // A listener counts as adopted even with nothing installed, yet the exit shutdown starts no
    // run and the port keeps answering.
    EXPECT_EQ(
        status().dump(),
        R"({"installed":false,"version":null,"childRunning":false,"portListening":true,"adopted":true})");
    agent_exit_shutdown(bed.fixture.shell);
    EXPECT_TRUE(bed.runs().empty());
    EXPECT_TRUE(bed.port_answers());
}

TEST_F(AgentServiceTest, TheExitShutdownStartsNothingWhenNothingListens) {
    bed.install_stand_in();
    agent_exit_shutdown(bed.fixture.shell);
    // Installed, but with nothing listening, no shutdown run is started.
    EXPECT_TRUE(bed.runs().empty());
}

TEST_F(AgentServiceTest, AForeignAgentOnThePortIsAskedToLeaveBeforeTheStart) {
    bed.install_stand_in();
    const int foreign = bed.start_foreign_agent();
    ASSERT_EQ(start().text, "\"started\"");
    // The agent on the port gets one shutdown run before the own service starts.
    EXPECT_EQ(bed.shutdown_runs().size(), 1u);
    const auto services = bed.service_runs();
    ASSERT_EQ(services.size(), 2u);  // the foreign one, then ours
    EXPECT_NE(services[1].pid, foreign);
    EXPECT_TRUE(status()["childRunning"]);
}

TEST_F(AgentServiceTest, AProgramThatKeepsThePortStopsTheStart) {
    // The shutdown run talks to the listener, which never answers; the clock holds until the
    // run has started, then both waits pass without real time.
    bed.use_clock(0);
    bed.clock->set_sleep_hook([&] { bed.wait_for_shutdown_runs(1); });
    bed.install_stand_in();
    test::LoopbackListener other(bed.port);
    const Answer answer = start();
    // When the port stays taken after the shutdown run, the start fails with a message naming port
    // 8787, and no service run is made.
    EXPECT_EQ(answer.text, "端口 8787 被其他程序占用,无法启动 AI 服务");
    EXPECT_EQ(bed.shutdown_runs().size(), 1u);
    EXPECT_TRUE(bed.service_runs().empty());
    EXPECT_FALSE(status()["childRunning"]);
}

TEST_F(AgentServiceTest, AServiceThatExitsAtOnceNamesItsLog) {
    bed.install_stand_in();
    // envExtra reaches the service, and this mode makes it exit right away.
    const Answer answer =
        start({{"envExtra", Json::array({{{"name", "FAKE_AGENT_MODE"}, {"value", "exit"}}})}});
    EXPECT_EQ(answer.kind, Answer::Kind::Error);
    EXPECT_EQ(answer.text, "AI 服务启动后立即退出,请检查密钥与模型配置(日志:" +
                               (bed.paths.home / "logs" / "parvel-agent.log").string() + ")");
    EXPECT_FALSE(status()["childRunning"]);
    // The error names the log path, but the shell itself creates no logs folder.
    EXPECT_FALSE(fs::exists(bed.paths.home / "logs"));
}

TEST_F(AgentServiceTest, AServiceThatNeverListensCountsAsStartedAfterTheWait) {
    // With the clock set to 0 the wait for the port passes without real time, and the start counts
    // as done.
    bed.use_clock(0);
    bed.install_stand_in();
    const Answer answer =
        start({{"envExtra", Json::array({{{"name", "FAKE_AGENT_MODE"}, {"value", "silent"}}})}});
    EXPECT_EQ(answer.text, "\"started\"");
    const Json after = status();
    EXPECT_TRUE(after["childRunning"]);
    EXPECT_FALSE(after["portListening"]);

    // Waits for the run's record before reading its pid.
    bed.wait_for_service_runs(1);
    EXPECT_EQ(call("parvel_agent_stop").text, "null");
    EXPECT_FALSE(test::process_exists(bed.service_runs().at(0).pid));
    EXPECT_FALSE(status()["childRunning"]);
}

TEST_F(AgentServiceTest, OverlappingStartsStartOneService) {
    bed.install_stand_in();
    auto first = std::async(std::launch::async, [&] { return start().text; });
    auto second = std::async(std::launch::async, [&] { return start().text; });
    const std::multiset<std::string> answers = {first.get(), second.get()};
    // Exactly one start wins, and the other sees the service already running.
    EXPECT_EQ(answers, (std::multiset<std::string>{"\"already-running\"", "\"started\""}));
    EXPECT_EQ(bed.service_runs().size(), 1u);
}

TEST_F(AgentServiceTest, RefusesToStartWithoutKeyOrInstallation) {
    struct Case {
        std::string label;
        Json settings;
        bool installed;
        std::string error;
    } cases[] = {
        {"blank key first", {{"apiKey", " \t "}}, false, "请先在「设置 → AI 配置」填写 API 密钥"},
        {"not installed", {}, false, "AI 服务尚未安装"},
        {"name with =",
         {{"envExtra", Json::array({{{"name", "PORT=1 X"}, {"value", "v"}}})}},
         true,
         "envExtra 里有非法的环境变量名"},
        {"name with NUL",
         {{"envExtra", Json::array({{{"name", std::string("A\0B", 3)}, {"value", "v"}}})}},
         true,
         "envExtra 里有非法的环境变量名"},
        {"value with NUL",
         {{"envExtra", Json::array({{{"name", "A"}, {"value", std::string("x\0y", 3)}}})}},
         true,
         "envExtra 里有非法的环境变量值"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        if (c.installed) bed.install_stand_in();
        const Answer answer = start(c.settings);
        EXPECT_EQ(answer.kind, Answer::Kind::Error);
        EXPECT_EQ(answer.text, c.error);
    }
    // No refused start made any run.
    EXPECT_TRUE(bed.runs().empty());
}

TEST_F(AgentServiceTest, ARecordWhoseExecutableIsGoneIsNoInstallation) {
    bed.install_stand_in();
    ASSERT_EQ(start().text, "\"started\"");
    fs::remove(bed.paths.root / "app-1.0" / agent_exe_name());
    // The install check comes before the running check.
    EXPECT_EQ(start().text, "AI 服务尚未安装");
    // Status agrees: not installed and no version, while the own child still runs.
    const Json now = status();
    EXPECT_FALSE(now["installed"]);
    EXPECT_TRUE(now["version"].is_null());
    EXPECT_TRUE(now["childRunning"]);
    // Without a record the own child is ended without a shutdown run.
    EXPECT_EQ(call("parvel_agent_stop").text, "null");
    EXPECT_TRUE(bed.shutdown_runs().empty());
    EXPECT_FALSE(test::process_exists(bed.service_runs().at(0).pid));
}

TEST_F(AgentServiceTest, StopLeavesAnAgentItDidNotStart) {
    bed.install_stand_in();
    bed.start_foreign_agent();
    EXPECT_EQ(call("parvel_agent_stop").text, "null");
    EXPECT_TRUE(bed.shutdown_runs().empty());
    EXPECT_TRUE(bed.port_answers());
}

TEST_F(AgentServiceTest, AChildThatEndedIsDroppedFromTheSlot) {
    bed.install_stand_in();
    // A null envExtra is accepted like an absent one.
    ASSERT_EQ(start({{"envExtra", nullptr}}).text, "\"started\"");
    const int pid = bed.service_runs().at(0).pid;
    ASSERT_EQ(::kill(pid, SIGKILL), 0);
    // Nothing reaps it but the slot's own check, so the id stays until then.
    while (agent_child_running()) std::this_thread::sleep_for(1ms);
    EXPECT_FALSE(test::process_exists(pid));
    // Stopping with an empty slot starts no shutdown run.
    EXPECT_EQ(call("parvel_agent_stop").text, "null");
    EXPECT_TRUE(bed.shutdown_runs().empty());
}

TEST_F(AgentServiceTest, MissingSettingsAreArgumentErrors) {
    // Missing baseUrl, missing model, or an envExtra item without a value are each refused with an
    // error that names the command.
    for (const std::string args :
         {R"({"apiKey":"k","model":""})", R"({"apiKey":"k","baseUrl":""})",
          R"({"apiKey":"k","baseUrl":"","model":"","envExtra":[{"name":"A"}]})"}) {
        SCOPED_TRACE(args);
        const Answer answer = bed.fixture.call("parvel_agent_start", args);
        EXPECT_EQ(answer.kind, Answer::Kind::Error);
        EXPECT_NE(answer.text.find("parvel_agent_start"), std::string::npos) << answer.text;
    }
}

TEST_F(AgentServiceTest, AShutdownRunThatOverrunsIsEndedAtTheFirstCheckPastItsLimit) {
    bed.use_clock(0);
    bed.clock->set_sleep_hook([&] { bed.wait_for_shutdown_runs(1); });
    bed.install_stand_in();
    test::ScopedEnv hang("FAKE_AGENT_SHUTDOWN", "hang");
    run_agent_shutdown(bed.paths, bed.paths.root / "app-1.0" / agent_exe_name(), 6s);
    const auto sleeps = bed.clock->sleeps();
    // A 6s limit checked every 100ms gives exactly 60 sleeps, all of the same length, before the
    // run is ended.
    EXPECT_EQ(sleeps.size(), 60u);
    EXPECT_EQ(std::set(sleeps.begin(), sleeps.end()), std::set<std::chrono::nanoseconds>{100ms});
    EXPECT_FALSE(test::process_exists(bed.shutdown_runs().at(0).pid));
}

TEST_F(AgentServiceTest, AShutdownRunThatCannotStartReturnsAtOnce) {
    bed.use_clock(0);
    run_agent_shutdown(bed.paths, bed.paths.root / "missing" / agent_exe_name(), 6s);
    // A run that cannot start never sleeps.
    EXPECT_TRUE(bed.clock->sleeps().empty());
}

TEST(AgentEndpoint, TheProductServesOnLoopbackPort8787) {
    const AgentEndpoint endpoint;
    EXPECT_EQ(endpoint.host, "127.0.0.1");
    EXPECT_EQ(endpoint.port, 8787);
    platform::ProcessSetup setup;
    set_agent_env(setup, "/data/agent/home");
    using Env = std::vector<std::pair<std::string, std::string>>;
    // set_agent_env adds exactly these three pairs, in this order.
    EXPECT_EQ(
        setup.env_set,
        (Env{{"HOST", "127.0.0.1"}, {"PORT", "8787"}, {"PARVEL_AGENT_HOME", "/data/agent/home"}}));
}

}  // namespace
}  // namespace parvel
