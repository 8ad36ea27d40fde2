// The editor bridge run end to end against the stand-in program in tests/fakes/bridge: command
// lines, environment, payload, log entries, exit statuses, the time limit, the one-run lock, and
// stand-ins that never read their input or leave their pipes to a grandchild.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <thread>

#include "editor_bridge/bridge_runner.hpp"
#include "kit/clock.hpp"
#include "kit/error.hpp"
#include "support/command_error.hpp"
#include "support/shell_fixture.hpp"
#include "support/test_env.hpp"

namespace parvel {

// Google Test finds this printer through argument-dependent lookup in BridgeLogLine's namespace,
// so a failed comparison of log lines shows each as its level and its text written as a JSON
// string literal, which keeps a joined continuation line on one line of output.
void PrintTo(const BridgeLogLine& line, std::ostream* out) {
    *out << line.level << ": " << json_string_literal(line.text);
}

namespace {
namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Real time that leaps past the 600 s limit once `trigger` exists, so that a run reaches its
// deadline exactly when the stand-in has got where the test wants it, without waiting for it.
// The first reading is the run's deadline and never leaps, however fast the stand-in is.
class LeapingClock final : public Clock {
  public:
    explicit LeapingClock(fs::path trigger) : trigger_(std::move(trigger)) {}
    // Wall-clock time is passed through unchanged; only the steady readings that the runner
    // measures its limit with ever leap.
    std::chrono::system_clock::time_point now() const override {
        return std::chrono::system_clock::now();
    }
    std::chrono::steady_clock::time_point steady_now() const override {
        // The post-increment makes exactly one call see zero, however many threads read the clock.
        // That first reading stays real, so a deadline taken from it is real time + 600 s.
        const bool first = readings_++ == 0;
        // Once the trigger file exists, the leap latches for the life of this clock. Every later
        // reading is real time + 601 s, which is already past a deadline of t0 + 600 s even when
        // t0 was moments ago.
        if (!first && !leapt_ && fs::exists(trigger_)) leapt_ = true;
        return std::chrono::steady_clock::now() + (leapt_ ? 601s : 0s);
    }
    void sleep_for(std::chrono::nanoseconds span) override { std::this_thread::sleep_for(span); }

  private:
    fs::path trigger_;
    // These are mutable because steady_now() is const, and atomic so that concurrent readings do
    // not race on the count or the latch.
    mutable std::atomic<int> readings_{0};
    mutable std::atomic<bool> leapt_{false};
};

// These are all the variables the scripted program reads. TearDown unsets every one, so a mode or
// exit status set by one test cannot carry into the next test in the same process.
const char* const kFakeVariables[] = {
    "FAKE_BRIDGE_RECORD", "FAKE_BRIDGE_STDERR_FILE", "FAKE_BRIDGE_STDOUT_BYTES",
    "FAKE_BRIDGE_EXIT",   "FAKE_BRIDGE_STARTED",     "FAKE_BRIDGE_RELEASE",
    "FAKE_BRIDGE_MODE",
};

// Gives an empty string when times is zero.
std::string repeat(std::string_view piece, size_t times) {
    std::string out;
    for (size_t i = 0; i < times; ++i) out += piece;
    return out;
}

class BridgeRun : public ::testing::Test {
  protected:
    // The program is copied to resources/bridge/bridge because the shell looks it up under the
    // resource directory. The record directory is where the program writes its args, env,
    // stdin_kind and stdin files.
    void SetUp() override {
        fs::create_directories(record_dir());
        fs::create_directories(resources() / "bridge");
        // PARVEL_BUILD_DIR comes from the build at compile time.
        fs::copy_file(fs::path(PARVEL_BUILD_DIR) / "fakes" / "bridge" / "bridge", program());
        set("FAKE_BRIDGE_RECORD", record_dir().string());
        set("FAKE_BRIDGE_STARTED", started().string());
        set("FAKE_BRIDGE_RELEASE", (dir / "release").string());
        set("FAKE_BRIDGE_STDERR_FILE", (dir / "stderr").string());
        // Commands sent through `shell` now find the copied program. The one-run-lock test later
        // points this at an empty directory.
        shell.shell.set_resource_dir(resources());
    }

    void TearDown() override {
        // Releasing first lets any program still waiting in wait or grandchild mode exit before
        // the temporary directory goes away. Setting the clock to nullptr puts back whatever clock
        // the runner uses by default.
        release();
        for (const char* name : kFakeVariables) ::unsetenv(name);
        set_process_clock(nullptr);
    }

    static void set(const char* name, const std::string& value) {
        ::setenv(name, value.c_str(), 1);
    }

    // What the stand-in does next run.
    void script(std::string_view stderr_bytes, int exit_status = 0, std::string mode = "") {
        // Standard error is replayed from a file, so its bytes, including CR LF and a missing
        // final newline, reach the runner exactly as written.
        test::write_file(dir / "stderr", stderr_bytes);
        set("FAKE_BRIDGE_EXIT", std::to_string(exit_status));
        set("FAKE_BRIDGE_MODE", mode);
        // Removing the started marker means wait_until_started() and a LeapingClock trigger react
        // only to the coming run, not to an earlier one.
        fs::remove(started());
    }

    // The program in wait or grandchild mode holds on until this file exists.
    void release() { test::write_file(dir / "release", ""); }
    // This polls every 2 ms with no timeout of its own; if the program never starts, the test
    // hangs here.
    void wait_until_started() {
        while (!fs::exists(started())) std::this_thread::sleep_for(2ms);
    }

    BridgeResult run(BridgeTarget target, std::optional<std::string> payload = std::nullopt,
                     BridgeRunLimits limits = {}) {
        return run_bridge(program(), target, payload, {}, limits);
    }
    std::string run_error(BridgeTarget target, std::optional<std::string> payload = std::nullopt) {
        // Gives the message of the error the run raises.
        return test::error_of([&] { run(target, std::move(payload)); });
    }
    // A quick run that succeeds: nothing is left holding the run lock.
    void expect_lock_free() {
        // A lock still held would make this run fail instead of giving back the single "ok" line.
        script("INFO ok\n");
        EXPECT_EQ(run(BridgeTarget::Jianying).logs.size(), 1u);
    }

    fs::path resources() const { return dir / "resources"; }
    fs::path program() const { return resources() / "bridge" / "bridge"; }
    fs::path record_dir() const { return dir / "record"; }
    fs::path started() const { return dir / "started"; }
    std::string recorded(std::string_view name) const {
        return test::read_file(record_dir() / name);
    }

    test::TempDir dir;
    test::ShellFixture shell;
};

// Absent, null and all-blank paths all leave JIANYING_EXE unset, and a set path is trimmed of its
// blanks. Jianying always gets the single argument and no piped input.
TEST_F(BridgeRun, JianyingGetsItsOneArgumentAndTheEditorPath) {
    const struct {
        std::string args;
        std::string env;
    } cases[] = {
        {"{}", ""},
        {R"({"jianyingExe":null})", ""},
        {R"({"jianyingExe":"   "})", ""},
        {R"({"jianyingExe":"  /opt/jy/JianyingPro "})", "JIANYING_EXE=/opt/jy/JianyingPro\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        script("");
        const Answer a = shell.call("open_in_jianying", c.args);
        EXPECT_EQ(a.text, R"({"code":0,"logs":[]})");
        EXPECT_EQ(recorded("args"), "jianying\n");
        EXPECT_EQ(recorded("env"), c.env);
        EXPECT_EQ(recorded("stdin_kind"), "other");
        EXPECT_EQ(recorded("stdin"), "");
    }
}

// The payload is compacted before it reaches standard input. The project name is trimmed, file
// names keep their blanks and quotes, each file keeps only md5, name and path, and an image given
// as a three-element array becomes an object. resolveExe stays out of the payload and goes into
// the environment instead, together with fuscript from the same directory.
TEST_F(BridgeRun, ResolveReadsTheCompactPayloadFromStandardInput) {
    script("INFO 已创建项目\nWARNING 缺少 1 个文件\r\n  细节\n");
    const Answer a = shell.call("open_in_resolve", R"({
        "project": "  我的 片子 ",
        "videos": [{"md5": "a1", "name": " 开场 \"1\".mp4", "path": "/w/videos/a1.mp4", "size": 3}],
        "images": [["", "图", ""]],
        "audios": [],
        "resolveExe": "/opt/resolve/bin/resolve"
    })");
    // The log parsing is exercised here too. A trailing CR is dropped, the level word is
    // lowercased, and the indented line with no level joins the warning above it after a newline,
    // keeping its leading blanks.
    ASSERT_EQ(a.kind, Answer::Kind::Json) << a.text;
    EXPECT_EQ(a.text, R"({"code":0,"logs":[{"level":"info","text":"已创建项目"},)"
                      R"({"level":"warning","text":"缺少 1 个文件\n  细节"}]})");
    EXPECT_EQ(recorded("args"), "davinci\n--json\n-\n");
    EXPECT_EQ(recorded("stdin_kind"), "pipe");
    EXPECT_EQ(
        recorded("stdin"),
        R"({"project":"我的 片子","videos":[{"md5":"a1","name":" 开场 \"1\".mp4",)"
        R"("path":"/w/videos/a1.mp4"}],"images":[{"md5":"","name":"图","path":""}],"audios":[]})");
    EXPECT_EQ(recorded("env"),
              "RESOLVE_EXE=/opt/resolve/bin/resolve\n"
              "RESOLVE_SCRIPT_FUSCRIPT=/opt/resolve/bin/fuscript\n");

    // Without resolveExe, neither environment variable is set.
    script("");
    EXPECT_EQ(
        shell.call("open_in_resolve", R"({"project":"p","videos":[],"images":[],"audios":[]})")
            .text,
        R"({"code":0,"logs":[]})");
    EXPECT_EQ(recorded("stdin"), R"({"project":"p","videos":[],"images":[],"audios":[]})");
    EXPECT_EQ(recorded("env"), "");
}

// Standard output never counts as output. A lone "\n" on standard error is enough to avoid the
// error and yields one info line with empty text, and a last line with no newline is still parsed.
// In every case that does not fail, the exit code is handed back unchanged.
TEST_F(BridgeRun, OnlyANonZeroExitWithNothingOnStandardErrorFails) {
    const struct {
        std::string err;
        int exit;
        long out_bytes;
        std::optional<BridgeResult> result;  // else the silent-exit error for `exit`
    } cases[] = {
        {"", 0, 0, BridgeResult{0, {}}},
        {"", 2, 0, std::nullopt},
        {"", 5, 100, std::nullopt},  // standard output does not count as output
        {"\n", 5, 0, BridgeResult{5, {{"info", ""}}}},
        {"ERROR boom\n", 3, 0, BridgeResult{3, {{"error", "boom"}}}},
        {"INFO x", 255, 0, BridgeResult{255, {{"info", "x"}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.exit) + " " + c.err);
        script(c.err, c.exit);
        set("FAKE_BRIDGE_STDOUT_BYTES", std::to_string(c.out_bytes));
        if (c.result) {
            const BridgeResult r = run(BridgeTarget::Resolve, "{}");
            EXPECT_EQ(r.code, c.result->code);
            EXPECT_EQ(r.logs, c.result->logs);
        } else {
            EXPECT_EQ(run_error(BridgeTarget::Resolve, "{}"),
                      "bridge.exe 异常退出(退出码 " + std::to_string(c.exit) + "),没有任何输出。");
        }
    }
    // The same message reaches a command caller as the answer text.
    script("", 255);
    EXPECT_EQ(shell.call("open_in_jianying", "{}").text,
              "bridge.exe 异常退出(退出码 255),没有任何输出。");
}

// About 3 MiB of standard error and 16 MiB of standard output must both be drained, or the program
// would block on a full pipe. The kept tail begins inside the long line of 'e', so that cut line
// and "INFO start" are both gone.
TEST_F(BridgeRun, LargeOutputOnBothStreamsNeitherStallsNorIsKeptWhole) {
    const std::string lots_of_log =
        "INFO start\n" + std::string(3 << 20, 'e') + "\nERROR last words\n";
    script(lots_of_log);
    set("FAKE_BRIDGE_STDOUT_BYTES", std::to_string(16 << 20));
    const BridgeResult r = run(BridgeTarget::Jianying);
    EXPECT_EQ(r.code, 0);
    // Only the end of standard error is kept; its cut first line is dropped.
    ASSERT_EQ(r.logs.size(), 1u);
    EXPECT_EQ(r.logs[0], (BridgeLogLine{"error", "last words"}));
}

// With every execute bit removed, starting the program fails with EACCES, and the message gives
// the full path.
TEST_F(BridgeRun, ProgramThatCannotStartNamesItsPath) {
    fs::permissions(program(),
                    fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec,
                    fs::perm_options::remove);
    EXPECT_EQ(run_error(BridgeTarget::Jianying),
              "无法执行 bridge.exe(" + program().string() + "): Permission denied (os error 13)");
    // Putting back the owner's execute bit lets the follow-up run prove that a start that failed
    // did not keep the lock.
    fs::permissions(program(), fs::perms::owner_exec, fs::perm_options::add);
    expect_lock_free();
}

// In long_log, "INFO " plus 300 x's plus the newline come to 306 bytes, followed by 900 bytes of 中
// and then 3 bytes. The last 800 bytes start at byte 409, which is 103 bytes into the 中 run and 1
// byte into its 35th character. The tail therefore starts at the 36th character, leaving 265
// characters with the trailing blanks trimmed.
TEST_F(BridgeRun, RunOverTheLimitIsEndedWithTheTailOfItsLog) {
    // 1,209 bytes: the last 800 start inside a character, so the tail starts one further on.
    const std::string long_log =
        "INFO " + std::string(300, 'x') + "\n" + repeat("中", 300) + "  \n";
    const std::string timed_out = "这边 10 分钟没有收尾,已终止这次调用。\n";
    const struct {
        BridgeTarget target;
        std::string err;
        std::string message;
    } cases[] = {
        {BridgeTarget::Jianying, "", "剪映" + timed_out},
        {BridgeTarget::Resolve, "  INFO 还在导入\n", "达芬奇" + timed_out + "INFO 还在导入"},
        {BridgeTarget::Resolve, long_log, "达芬奇" + timed_out + "…" + repeat("中", 265)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.err.size());
        script(c.err, 0, "hang");
        // Each case gets a new clock, so its first reading is this run's deadline. The trigger is
        // the started marker that script() has just removed.
        set_process_clock(std::make_shared<LeapingClock>(started()));
        const std::optional<std::string> payload =
            c.target == BridgeTarget::Resolve ? std::optional<std::string>("{}") : std::nullopt;
        EXPECT_EQ(run_error(c.target, payload), c.message);
    }
    // The default clock is put back before the lock check, so that run is timed for real.
    set_process_clock(nullptr);
    expect_lock_free();
}

TEST_F(BridgeRun, ProgramThatNeverReadsItsInputEndsAtTheLimit) {
    set_process_clock(std::make_shared<LeapingClock>(started()));
    script("", 0, "ignore_stdin");
    // Far more than a pipe holds: writing it whole first would block for good.
    const std::string payload(8 << 20, ' ');
    // The run has to keep watching the deadline while the payload sits unwritten.
    EXPECT_EQ(run_error(BridgeTarget::Resolve, payload),
              "达芬奇这边 10 分钟没有收尾,已终止这次调用。\n");
    set_process_clock(nullptr);
    expect_lock_free();
}

// In grandchild mode a child of the program keeps the pipes open after the program exits. The run
// still returns the log line written before that, with the second field of the limits shortened to
// 50 ms.
TEST_F(BridgeRun, EditorHoldingThePipesDoesNotHoldTheRun) {
    script("INFO 已打开剪映\n", 0, "grandchild");
    const BridgeResult r = run(BridgeTarget::Jianying, std::nullopt, {600s, 50ms});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.logs, (std::vector<BridgeLogLine>{{"info", "已打开剪映"}}));
    // Releasing lets the grandchild finish before the lock check and TearDown.
    release();
    expect_lock_free();
}

// The first run waits for the release file on another thread. Once it has started, both commands
// are refused while it is under way.
TEST_F(BridgeRun, SecondRunIsRefusedWhileOneIsUnderWay) {
    script("INFO first\n", 0, "wait");
    auto first =
        std::async(std::launch::async, [this] { return run(BridgeTarget::Resolve, "{}"); });
    wait_until_started();

    EXPECT_EQ(shell.call("open_in_jianying", "{}").text, "上一次「打开剪映」还在跑,等它结束再点。");
    EXPECT_EQ(
        shell.call("open_in_resolve", R"({"project":"p","videos":[],"images":[],"audios":[]})")
            .text,
        "上一次「打开达芬奇」还在跑,等它结束再点。");
    // The program is looked up before the lock is tried.
    shell.shell.set_resource_dir(dir / "empty");
    EXPECT_TRUE(shell.call("open_in_jianying", "{}").text.starts_with("找不到内置的 bridge.exe"));

    release();
    // The refused calls did not disturb the first run, which still finishes with its own log.
    EXPECT_EQ(first.get().logs, (std::vector<BridgeLogLine>{{"info", "first"}}));
    // The release file is removed so that later runs do not find it already there.
    fs::remove(dir / "release");
    expect_lock_free();
}

}  // namespace
}  // namespace parvel
