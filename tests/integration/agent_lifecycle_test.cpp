/*
 * Tests of the agent's lower-level parts: reading the install record, agent_paths,
 * run_agent_shutdown, the single child slot and stop_agent_at_exit. AgentFixture gives each test a
 * shell data folder and copies the kFakeAgent program under paths.root with a current record. It
 * points FAKE_AGENT_RECORD at a JSONL file, which runs() reads back as one JSON object per run.
 * ManualTime swaps in a clock that only moves when the code sleeps, so time limits are checked
 * without waiting. The child slot is shared process state, which is why each slot test ends with
 * the child stopped or already gone.
 */
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <sstream>
#include <thread>

#include "kit/clock.hpp"
#include "kit/json_write.hpp"
#include "parvel_agent/agent_child.hpp"
#include "parvel_agent/exit_shutdown.hpp"
#include "parvel_agent/install_record.hpp"
#include "support/test_env.hpp"

namespace parvel {
namespace {
namespace fs = std::filesystem;
using namespace std::chrono_literals;

const fs::path kFakeAgent = fs::path(PARVEL_BUILD_DIR) / "fakes/agent/parvel-agent";

// A data folder with an agent root, a record file for the fake, and helpers to install it.
struct AgentFixture {
    test::ShellFixture f;
    // Dereferenced without a check, so the fixture needs a shell that has a data folder.
    AgentPaths paths = *agent_paths(f.shell);
    fs::path record = f.dir / "agent-runs.jsonl";
    test::ScopedEnv record_env{"FAKE_AGENT_RECORD", record.string()};
    // Asks for FAKE_AGENT_IGNORE_SHUTDOWN to be unset, so only the tests that set it see a
    // shutdown ignored.
    test::ScopedEnv ignore_env{"FAKE_AGENT_IGNORE_SHUTDOWN", std::nullopt};

    // Overwrites an existing executable, so repeated installs work. The record's fixed
    // installed_at_ms is the value ExecutableMustBeARegularFile expects.
    fs::path install(const std::string& version = "1.2.0") {
        const fs::path dir = paths.root / ("app-" + version);
        fs::create_directories(dir);
        fs::copy_file(kFakeAgent, dir / agent_exe_name(), fs::copy_options::overwrite_existing);
        test::write_file(paths.current, R"({"version":")" + version + R"(","dir":"app-)" + version +
                                            R"(","installed_at_ms":1700000000000})");
        return dir / agent_exe_name();
    }
    // Callers that may have seen no run at all check that the record file exists first.
    std::vector<Json> runs() const {
        std::vector<Json> out;
        std::istringstream lines(test::read_file(record));
        for (std::string line; std::getline(lines, line);) out.push_back(Json::parse(line));
        return out;
    }
};

// A loopback listener on a free port, standing in for "something answers on the agent port".
struct Listener {
    // The zeroed address asks for port 0 on loopback, so the kernel picks a free port; getsockname
    // reads it back. The socket calls' results go unchecked.
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    std::uint16_t port = 0;
    Listener() {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof a;
        ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(fd, 4);
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size);
        port = ntohs(a.sin_port);
    }
    ~Listener() { ::close(fd); }
};

// A port on which nothing listens.
std::uint16_t closed_port() {
    Listener l;
    return l.port;
}

// Runs the test on a clock that only moves when the code sleeps.
struct ManualTime {
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    ManualTime() { set_process_clock(clock); }
    ~ManualTime() { set_process_clock(nullptr); }
};

// Runs kFakeAgent on loopback at the given port; a start failure throws with the error text.
platform::Process start_service_child(std::uint16_t port) {
    platform::ProcessSpec spec;
    spec.program = kFakeAgent;
    spec.env_set = {{"HOST", "127.0.0.1"}, {"PORT", std::to_string(port)}};
    auto child = platform::Process::start(spec);
    if (!child) throw std::runtime_error(child.error());
    return std::move(*child);
}

TEST(InstallRecord, WhatReadsAsInstalled) {
    struct Case {
        const char* text;
        bool installed;
    };
    // Accepted: surrounding whitespace and extra keys. Rejected: empty text, trailing text, a
    // negative, fractional or string timestamp, and one that exceeds uint64. Also rejected: a
    // missing field, a non-string version, a duplicate key, a non-object top level and an invalid
    // UTF-8 byte.
    const Case cases[] = {
        {R"({"version":"1.2.0","dir":"app-1.2.0","installed_at_ms":1})", true},
        {" \n{\"version\":\"1.2.0\",\"dir\":\"app-1.2.0\",\"installed_at_ms\":0,\"extra\":[1]}\t\r\n", true},
        {"", false},
        {R"({"version":"1.2.0","dir":"app-1.2.0","installed_at_ms":1} x)", false},
        {R"({"version":"1.2.0","dir":"app-1.2.0","installed_at_ms":-1})", false},
        {R"({"version":"1.2.0","dir":"app-1.2.0","installed_at_ms":1.5})", false},
        {R"({"version":"1.2.0","dir":"app-1.2.0","installed_at_ms":"1"})", false},
        {R"({"version":"1.2.0","dir":"app-1.2.0","installed_at_ms":18446744073709551616})", false},
        {R"({"version":"1.2.0","dir":"app-1.2.0"})", false},
        {R"({"version":1,"dir":"app-1.2.0","installed_at_ms":1})", false},
        {R"({"version":"1.2.0","version":"1.2.0","dir":"app-1.2.0","installed_at_ms":1})", false},
        {"[\"1.2.0\"]", false},
        {"{\"version\":\"\xff\",\"dir\":\"app-1.2.0\",\"installed_at_ms\":1}", false},
    };
    AgentFixture a;
    // Installed once so the executable exists; only the record text changes between cases.
    a.install();
    for (const auto& c : cases) {
        test::write_file(a.paths.current, c.text);
        EXPECT_EQ(read_current(a.paths).has_value(), c.installed) << c.text;
    }
}

TEST(InstallRecord, ExecutableMustBeARegularFile) {
    AgentFixture a;
    const fs::path exe = a.install();
    auto found = read_current(a.paths);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->exe, exe);
    EXPECT_EQ(found->record.version, "1.2.0");
    EXPECT_EQ(found->record.installed_at_ms, 1700000000000u);
    // A removed executable, or a directory in its place, makes the record read as not installed.
    fs::remove(exe);
    EXPECT_FALSE(read_current(a.paths));
    fs::create_directories(exe);
    EXPECT_FALSE(read_current(a.paths));
}

TEST(AgentPaths, FailsWithoutDataFolder) {
    MemoryShell shell;
    shell.set_app_data_dir(std::nullopt, "no home");
    auto paths = agent_paths(shell);
    ASSERT_FALSE(paths);
    // The shell's own error text follows a fixed prefix.
    EXPECT_EQ(paths.error(), "取数据目录失败: no home");
}

TEST(AgentShutdownRun, StartsWithShutdownInItsFolderAndEnvironment) {
    AgentFixture a;
    const fs::path exe = a.install();
    // The last argument is the time limit in seconds, as the 4000ms check below shows.
    run_agent_shutdown(a.paths, exe, 4);
    const auto runs = a.runs();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0]["args"], Json::array({"--shutdown"}));
    EXPECT_EQ(runs[0]["cwd"], exe.parent_path().string());
    EXPECT_EQ(runs[0]["env"]["HOST"], "127.0.0.1");
    EXPECT_EQ(runs[0]["env"]["PORT"], "8787");
    EXPECT_EQ(runs[0]["env"]["PARVEL_AGENT_HOME"], a.paths.home.string());
}

TEST(AgentShutdownRun, OverrunIsEndedAtTheFirstCheckAfterTheLimit) {
    AgentFixture a;
    const fs::path exe = a.install();
    // The run keeps going on its own, so only the limit can end it.
    test::ScopedEnv ignore("FAKE_AGENT_IGNORE_SHUTDOWN", "1");
    ManualTime time;
    const auto start = time.clock->steady_now();
    run_agent_shutdown(a.paths, exe, 4);
    // Exactly 4000ms passes, so the run was ended at the first check at or past the limit, without
    // one sleep more.
    EXPECT_EQ(time.clock->steady_now() - start, 4000ms);
}

TEST(AgentShutdownRun, UnstartableExecutableReturnsAtOnce) {
    AgentFixture a;
    ManualTime time;
    const auto start = time.clock->steady_now();
    run_agent_shutdown(a.paths, a.paths.root / "missing" / agent_exe_name(), 4);
    // A run that cannot start never sleeps.
    EXPECT_EQ(time.clock->steady_now(), start);
}

TEST(AgentChildSlot, EndedChildLeavesTheSlot) {
    AgentFixture a;
    auto child = start_service_child(closed_port());
    const int pid = child.pid();
    store_agent_child(std::move(child));
    EXPECT_TRUE(agent_child_running());
    ::kill(pid, SIGKILL);
    bool running = true;
    // Polls up to 500 times, 10ms apart, until the slot notices the killed child.
    for (int i = 0; i < 500 && running; ++i) {
        running = agent_child_running();
        if (running) std::this_thread::sleep_for(10ms);
    }
    EXPECT_FALSE(running);
    // Nothing to stop now: no shutdown run even with an install record.
    a.install();
    stop_agent_child(a.paths, 6);
    // The service child may or may not have written a run; whatever is there must have no
    // "--shutdown".
    if (fs::exists(a.record)) {
        for (const auto& run : a.runs()) EXPECT_EQ(run["args"], Json::array());
    }
}

TEST(AgentChildSlot, StopWithoutRecordEndsTheChildWithoutShutdownRun) {
    AgentFixture a;
    auto child = start_service_child(closed_port());
    const int pid = child.pid();
    store_agent_child(std::move(child));
    stop_agent_child(a.paths, 6);
    EXPECT_FALSE(agent_child_running());
    // kill with signal 0 fails once the process id no longer exists.
    EXPECT_NE(::kill(pid, 0), 0);
    if (fs::exists(a.record)) {
        for (const auto& run : a.runs()) EXPECT_EQ(run["args"], Json::array());
    }
}

TEST(AgentChildSlot, StopWithRecordRunsShutdownThenEndsTheChild) {
    AgentFixture a;
    a.install();
    auto child = start_service_child(closed_port());
    const int pid = child.pid();
    store_agent_child(std::move(child));
    stop_agent_child(a.paths, 6);
    EXPECT_FALSE(agent_child_running());
    EXPECT_NE(::kill(pid, 0), 0);
    bool shutdown_ran = false;
    // The shutdown run's record line may come after others, so any line with "--shutdown" counts.
    for (const auto& run : a.runs()) shutdown_ran = shutdown_ran || run["args"] == Json::array({"--shutdown"});
    EXPECT_TRUE(shutdown_ran);
}

TEST(ExitShutdown, NothingInstalledNothingStarted) {
    AgentFixture a;
    Listener listening;
    stop_agent_at_exit(a.f.shell, listening.port);
    // A listener alone, with nothing installed, starts no run, so the record file is never
    // created.
    EXPECT_FALSE(fs::exists(a.record));
}

TEST(ExitShutdown, InstalledButPortClosed) {
    AgentFixture a;
    a.install();
    stop_agent_at_exit(a.f.shell, closed_port());
    EXPECT_FALSE(fs::exists(a.record));
}

TEST(ExitShutdown, InstalledAndPortAnsweringGetsShutdownRun) {
    AgentFixture a;
    a.install();
    Listener listening;
    stop_agent_at_exit(a.f.shell, listening.port);
    const auto runs = a.runs();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0]["args"], Json::array({"--shutdown"}));
}

TEST(ExitShutdown, OwnChildIsStoppedWithoutProbe) {
    AgentFixture a;
    a.install();
    auto child = start_service_child(closed_port());
    const int pid = child.pid();
    store_agent_child(std::move(child));
    // The port is closed, yet the own child is stopped anyway, so no probe is needed.
    stop_agent_at_exit(a.f.shell, closed_port());
    EXPECT_FALSE(agent_child_running());
    EXPECT_NE(::kill(pid, 0), 0);
}

TEST(ExitShutdown, UnknownDataFolderDoesNothing) {
    AgentFixture a;
    a.install();
    // Once the shell has no data folder, even an installed agent with an answering port is left
    // alone.
    a.f.shell.set_app_data_dir(std::nullopt, "no home");
    Listener listening;
    stop_agent_at_exit(a.f.shell, listening.port);
    EXPECT_FALSE(fs::exists(a.record));
}

}  // namespace
}  // namespace parvel
