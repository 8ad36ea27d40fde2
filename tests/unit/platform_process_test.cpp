/*
 * Tests platform::Process on Linux by running /bin/sh scripts and checking what comes back. A
 * ProcessSetup describes the program, arguments, stream modes, output caps, environment, working
 * folder and scheduling flags, and Process::start returns either a Process or an error text. The
 * usual order is start, an optional feed_stdin, drain to collect both pipes, and then wait for the
 * ExitStatus, after which the bytes and dropped counts are read. Several tests inspect the child
 * from outside through /proc, signal masks, priority calls and a subreaper.
 */
#include "platform/process.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <thread>

#include "kit/clock.hpp"
#include "support/test_env.hpp"

namespace parvel::platform {
namespace {

using namespace std::chrono_literals;

std::string text_of(const ByteBuffer& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// The "sh" after the script becomes $0, so the extra values arrive as $1 and onward. Both outputs
// are piped.
ProcessSetup shell(std::string script, std::vector<std::string> extra = {}) {
    ProcessSetup setup;
    setup.program = "/bin/sh";
    setup.args = {"-c", std::move(script), "sh"};
    setup.args.insert(setup.args.end(), extra.begin(), extra.end());
    setup.stdout_mode = Stdio::Pipe;
    setup.stderr_mode = Stdio::Pipe;
    return setup;
}

Process start(const ProcessSetup& setup) {
    auto p = Process::start(setup);
    // Throwing turns a start failure into a test error, so callers can use the Process directly.
    if (!p) throw std::runtime_error("start failed: " + p.error());
    return std::move(*p);
}

struct Finished {
    std::string out;
    std::string err;
    ExitStatus status;
};

// Feeds the input if there is any, drains until both pipes close, and then waits. If the wait
// fails, the expectation records it and a default ExitStatus is returned.
Finished run(const ProcessSetup& setup, std::optional<std::string> input = std::nullopt) {
    Process p = start(setup);
    if (input) p.feed_stdin(*input);
    EXPECT_TRUE(p.drain());
    auto status = p.wait();
    EXPECT_TRUE(status.has_value());
    return {text_of(p.stdout_bytes()), text_of(p.stderr_bytes()), status ? *status : ExitStatus{}};
}

TEST(Process, ReportsHowTheChildEnded) {
    struct Case {
        std::string script;
        int code;
        int signal;
    } cases[] = {
        {"exit 0", 0, 0},
        {"exit 3", 3, 0},
        {"exit 255", 255, 0},
        {"kill -KILL $$", 0, SIGKILL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        const ExitStatus s = run(shell(c.script)).status;
        EXPECT_EQ(s.code, c.code);
        EXPECT_EQ(s.signal, c.signal);
        EXPECT_EQ(s.success(), c.code == 0 && c.signal == 0);
    }
    // A signal maps to 128 plus its number, so SIGKILL (9) gives 137, while a plain exit code
    // passes through.
    EXPECT_EQ((ExitStatus{0, SIGKILL}).code_or_signal(), 128 + SIGKILL);
    EXPECT_EQ((ExitStatus{3, 0}).code_or_signal(), 3);
}

TEST(Process, HandsEachArgumentOverUnchanged) {
    // Spaces, quotes, an empty string and "$HOME" arrive literally, with no shell quoting or
    // expansion applied to them.
    const Finished r = run(
        shell("for a in \"$@\"; do printf '[%s]' \"$a\"; done", {"a b", "\"q\" 'x'", "", "$HOME"}));
    EXPECT_EQ(r.out, "[a b][\"q\" 'x'][][$HOME]");
}

TEST(Process, CollectsBothOutputsApart) {
    const Finished r = run(shell("printf out; printf err >&2; printf more"));
    EXPECT_EQ(r.out, "outmore");
    EXPECT_EQ(r.err, "err");
}

TEST(Process, DrainsTenMegabytesOnBothPipesAtOnce) {
    constexpr size_t kSize = 10 * 1024 * 1024;
    // The two writers run at the same time: a reader that finishes one pipe first stalls both.
    const Finished r =
        run(shell("head -c 10485760 /dev/zero >&2 & head -c 10485760 /dev/zero; wait"));
    EXPECT_EQ(r.out.size(), kSize);
    EXPECT_EQ(r.err.size(), kSize);
    EXPECT_TRUE(r.status.success());
}

// tail(n) keeps the last n bytes, OutputCap{7, false} keeps the first 7, and discard keeps none.
// The dropped count is the total minus the kept bytes, so tail(whole.err.size()) drops 0.
TEST(Process, CapsKeepTheHeadOrTheTailAndCountWhatTheyDrop) {
    const std::string script = "seq 1 100000; seq 100001 200000 >&2";
    const Finished whole = run(shell(script));
    ASSERT_GT(whole.out.size(), 500'000u);

    const struct {
        OutputCap out;
        OutputCap err;
        std::string kept_out;
        std::string kept_err;
    } cases[] = {
        {OutputCap::discard(), OutputCap::tail(1000), "", whole.err.substr(whole.err.size() - 1000)},
        {OutputCap{7, false}, OutputCap::tail(0), whole.out.substr(0, 7), ""},
        {OutputCap::tail(300'000), OutputCap::tail(whole.err.size()), whole.out.substr(whole.out.size() - 300'000),
         whole.err},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.out.max_bytes);
        ProcessSetup setup = shell(script);
        setup.stdout_cap = c.out;
        setup.stderr_cap = c.err;
        Process p = start(setup);
        EXPECT_TRUE(p.drain());
        EXPECT_TRUE(p.wait().has_value());
        EXPECT_EQ(text_of(p.stdout_bytes()), c.kept_out);
        EXPECT_EQ(text_of(p.stderr_bytes()), c.kept_err);
        EXPECT_EQ(p.stdout_dropped(), whole.out.size() - c.kept_out.size());
        EXPECT_EQ(p.stderr_dropped(), whole.err.size() - c.kept_err.size());
    }
}

TEST(Process, FeedsInputWhileReadingTheEcho) {
    // cat echoes as it reads, so neither side can write all before reading.
    std::string payload(10 * 1024 * 1024, '\0');
    // Multiplying by 7 cycles through every byte value, so zeros and high bytes are carried too.
    for (size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<char>(i * 7);
    ProcessSetup setup = shell("cat");
    setup.stdin_mode = Stdio::Pipe;
    const Finished r = run(setup, payload);
    // Compared with == so that a mismatch does not print the two 10 MiB strings.
    EXPECT_TRUE(r.out == payload);
    EXPECT_TRUE(r.status.success());
}

// The child closes its input and exits 4. Writing 4 MiB then meets a closed pipe, yet drain still
// succeeds, the write failure is kept in input_error, and the exit code is untouched.
TEST(Process, InputTheChildNeverReadsIsDroppedWithoutHarm) {
    ProcessSetup setup = shell("exec 0<&-; exit 4");
    setup.stdin_mode = Stdio::Pipe;
    Process p = start(setup);
    p.feed_stdin(std::string(4 * 1024 * 1024, 'x'));
    EXPECT_TRUE(p.drain());
    EXPECT_TRUE(p.input_error().has_value());
    EXPECT_EQ(p.wait()->code, 4);
}

TEST(Process, EmptyInputClosesStandardInput) {
    ProcessSetup setup = shell("cat; echo done");
    setup.stdin_mode = Stdio::Pipe;
    // Empty input closes stdin at once, so cat ends and the echo runs.
    EXPECT_EQ(run(setup, std::string()).out, "done\n");
}

// stdin is left at its default mode and cat reads nothing from it. Output sent to Null is gone,
// while stderr is still piped.
TEST(Process, NullStreamsReadNothingAndSwallowOutput) {
    ProcessSetup setup = shell("cat; echo gone; echo kept >&2");
    setup.stdout_mode = Stdio::Null;
    const Finished r = run(setup);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "kept\n");
}

TEST(Process, RunsInTheGivenWorkingFolder) {
    test::TempDir dir;
    ProcessSetup setup = shell("pwd -P");
    setup.working_dir = dir.path();
    // pwd -P resolves symbolic links, so it is compared with the canonical form of the temporary
    // folder.
    EXPECT_EQ(run(setup).out, std::filesystem::canonical(dir.path()).string() + "\n");
}

TEST(Process, BuildsTheEnvironment) {
    test::ScopedEnv kept("PARVEL_PROC_KEPT", "k");
    test::ScopedEnv gone("PARVEL_PROC_GONE", "g");
    const std::string show =
        "printf '%s|%s|%s|%s' \"${PARVEL_PROC_KEPT-unset}\" "
        "\"${PARVEL_PROC_GONE-unset}\" \"${PARVEL_PROC_NEW-unset}\" "
        "\"${PARVEL_PROC_TWICE-unset}\"";
    ProcessSetup setup = shell(show);
    setup.env_remove = {"PARVEL_PROC_GONE"};
    setup.env_set = {
        {"PARVEL_PROC_NEW", "a b"}, {"PARVEL_PROC_TWICE", "1"}, {"PARVEL_PROC_TWICE", "2"}};
    // The removed variable is unset, the inherited one is kept, and of two settings for one name
    // the later wins.
    EXPECT_EQ(run(setup).out, "k|unset|a b|2");

    // clean_env starts from an empty environment, so only the env_set entries are present.
    setup.clean_env = true;
    setup.env_remove.clear();
    setup.env_set = {{"PARVEL_PROC_NEW", "only"}};
    EXPECT_EQ(run(setup).out, "unset|unset|only|unset");
}

TEST(Process, ChildGetsOnlyTheStandardStreams) {
    // A descriptor this process opened without close-on-exec must not reach the child.
    const int leaked = ::open("/dev/null", O_RDONLY);
    // open returns the lowest free descriptor, and 0–2 are in use, so it is at least 3.
    ASSERT_GE(leaked, 3);
    const Finished r = run(
        shell("test -e /proc/$$/fd/" + std::to_string(leaked) + " && echo open || echo closed"));
    ::close(leaked);
    EXPECT_EQ(r.out, "closed\n");
}

TEST(Process, ChildLeadsItsOwnSessionWithoutTerminal) {
    // Fields 6 and 7 of /proc/PID/stat: session id and controlling terminal.
    const Finished r =
        run(shell("set -- $(cat /proc/$$/stat); [ \"$6\" = $$ ] && [ \"$7\" = 0 ] && echo ok"));
    EXPECT_EQ(r.out, "ok\n");
}

TEST(Process, ChildStartsWithoutOurBlockedSignals) {
    sigset_t term, old;
    sigemptyset(&term);
    sigaddset(&term, SIGTERM);
    // If the child inherited this mask, the TERM would stay pending and the script would exit 7.
    // Ending by SIGTERM shows that the mask was reset.
    pthread_sigmask(SIG_BLOCK, &term, &old);
    const ExitStatus s = run(shell("kill -TERM $$; exit 7")).status;
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    EXPECT_EQ(s.signal, SIGTERM);
}

TEST(Process, StartFailuresCarryTheSystemError) {
    ProcessSetup missing;
    missing.program = "/nonexistent/parvel-no-such-program";
    auto p = Process::start(missing);
    ASSERT_FALSE(p.has_value());
    // Errors read as the system message followed by "(os error N)", with 2 here for a missing
    // program.
    EXPECT_EQ(p.error(), "No such file or directory (os error 2)");

    ProcessSetup bad_dir = shell("true");
    bad_dir.working_dir = "/nonexistent/parvel-no-such-folder";
    EXPECT_FALSE(Process::start(bad_dir).has_value());

    test::TempDir dir;
    test::write_file(dir / "not-executable", "#!/bin/sh\n");
    ProcessSetup denied;
    denied.program = dir / "not-executable";
    auto d = Process::start(denied);
    ASSERT_FALSE(d.has_value());
    // A file without the execute bit fails with error 13 rather than being run through a shell.
    EXPECT_EQ(d.error(), "Permission denied (os error 13)");
}

TEST(Process, WaitsWithinLimitsAndKills) {
    Process p = start(shell("exec sleep 1000"));
    // drain with a 20 ms deadline returns false while the child is still running.
    EXPECT_FALSE(p.drain(parvel::process_clock().steady_now() + 20ms));
    auto now = p.try_wait();
    ASSERT_TRUE(now.has_value());
    // A successful try_wait holding an empty optional means the child has not ended yet; wait_for
    // below answers the same way.
    EXPECT_FALSE(now->has_value());
    auto later = p.wait_for(20ms);
    ASSERT_TRUE(later.has_value());
    EXPECT_FALSE(later->has_value());

    EXPECT_TRUE(p.kill());
    auto ended = p.wait();
    ASSERT_TRUE(ended.has_value());
    EXPECT_EQ(ended->signal, SIGKILL);
    // After the kill and the wait both pipes are at end of file, so drain finishes.
    EXPECT_TRUE(p.drain());
    // Once waited for, the pid may be someone else's: no more signals, the same status.
    EXPECT_FALSE(p.kill());
    EXPECT_EQ(p.wait()->signal, SIGKILL);
    EXPECT_EQ((*p.try_wait())->signal, SIGKILL);
}

TEST(Process, TimedWaitSeesAnEndBeforeTheDeadline) {
    Process p = start(shell("exit 6"));
    // wait_for returns as soon as the child ends, not at the one-hour deadline.
    auto s = p.wait_for(std::chrono::hours(1));
    ASSERT_TRUE(s.has_value());
    ASSERT_TRUE(s->has_value());
    EXPECT_EQ((*s)->code, 6);
}

TEST(Process, KillReachesAChildAnotherThreadWaitsFor) {
    Process p = start(shell("exec sleep 1000"));
    Expected<ExitStatus> seen = Failure{"not yet"};
    // seen starts as a failure, so it is known to have been replaced by the waiter's result.
    std::thread waiter([&] { seen = p.wait(); });
    // The waiter may or may not be blocked yet; either way the kill ends its wait.
    EXPECT_TRUE(p.kill());
    waiter.join();
    ASSERT_TRUE(seen.has_value());
    EXPECT_EQ(seen->signal, SIGKILL);
}

TEST(Process, ChildEndingWithThisProcessOutlivesTheThreadThatStartedIt) {
    // The kernel ties the parent-death signal to the starting thread; a worker thread that ends
    // must not take the child with it.
    ProcessSetup setup = shell("exec sleep 1000");
    setup.ends_with_this_process = true;
    std::optional<Process> child;
    // The starting thread is joined before any check, so the child outlives that thread for the
    // whole test.
    std::thread([&] { child.emplace(start(setup)); }).join();
    ASSERT_TRUE(child);
    // Gives a parent-death signal, if one had been sent, time to end the child.
    std::this_thread::sleep_for(100ms);
    auto now = child->try_wait();
    ASSERT_TRUE(now.has_value());
    EXPECT_FALSE(now->has_value()) << "the child ended with its starting thread";
    child->kill();
    (void)child->wait();
}

// What ioprio_get(2) answers for a process: class in the bits from 13 up, level below.
long io_priority_of(pid_t pid) {
    // A pid of 0 asks about the calling thread.
    return ::syscall(SYS_ioprio_get, 1 /* a process */, pid);
}

TEST(Process, BackgroundChildRunsBehindOtherWork) {
    // Class 2 shifted to bit 13 with level 7: (2 << 13) | 7 = 16391.
    const long lowest_best_effort = (2L << 13) | 7;
    struct Case {
        const char* name;
        bool background;
        int thread_nice;  // asked for the starting thread
    } cases[] = {
        {"ordinary child", false, 0},
        {"background child", true, 0},
        {"background child of a nicer thread keeps its niceness", true, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int thread_nice = 0, child_nice = 0;
        long thread_io = 0, child_io = 0;
        // Niceness and disk priority belong to a thread on Linux: a thread of its own starts
        // the child, so this test's own stay as they are.
        std::thread([&] {
            ::setpriority(PRIO_PROCESS, 0, c.thread_nice);  // may fail unprivileged: read below
            thread_nice = ::getpriority(PRIO_PROCESS, 0);
            thread_io = io_priority_of(0);
            ProcessSetup setup = shell("exec sleep 10");
            setup.background = c.background;
            Process child = start(setup);
            child_nice = ::getpriority(PRIO_PROCESS, static_cast<id_t>(child.pid()));
            child_io = io_priority_of(child.pid());
            child.kill();
            (void)child.wait();
        }).join();
        // A background child gets a niceness of at least 10 but never less than the thread's own,
        // so 15 stays 15. An ordinary child inherits the thread's niceness.
        EXPECT_EQ(child_nice, c.background ? std::max(thread_nice, 10) : thread_nice);
        EXPECT_EQ(child_io, c.background ? lowest_best_effort : thread_io);
    }
}

// A forked middle parent starts the child, passes its pid through a pipe and pauses. After this
// process SIGKILLs that parent, the orphan is reparented here, and how it ended shows whether the
// death signal was requested.
TEST(Process, ChildEndsWithAKilledParentOnlyWhenAsked) {
    // This test process adopts the orphans, so it can see how each ended.
    ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    struct Case {
        bool ends_with_this_process;
        int signal;  // how the orphan ended
    };
    for (const Case c : {Case{true, SIGKILL}, Case{false, 0}}) {
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const pid_t parent = ::fork();
        ASSERT_GE(parent, 0);
        if (parent == 0) {
            ProcessSetup setup = shell("exec sleep 1");
            setup.ends_with_this_process = c.ends_with_this_process;
            auto child = Process::start(setup);
            // -1 stands for a failed start, which ASSERT_GT catches on this side.
            const pid_t pid = child ? child->pid() : -1;
            (void)!::write(fds[1], &pid, sizeof pid);
            while (true) ::pause();
        }
        pid_t orphan = -1;
        ASSERT_EQ(::read(fds[0], &orphan, sizeof orphan), static_cast<ssize_t>(sizeof orphan));
        ::close(fds[0]);
        ::close(fds[1]);
        ASSERT_GT(orphan, 0);
        ::kill(parent, SIGKILL);
        ASSERT_EQ(::waitpid(parent, nullptr, 0), parent);
        int raw = 0;
        // Waiting on the orphan works only because this process became its subreaper. Without the
        // death signal, sleep 1 runs out and the orphan exits with 0.
        ASSERT_EQ(::waitpid(orphan, &raw, 0), orphan);
        EXPECT_EQ(WIFSIGNALED(raw) ? WTERMSIG(raw) : 0, c.signal) << c.ends_with_this_process;
    }
    ::prctl(PR_SET_CHILD_SUBREAPER, 0);
}

}  // namespace
}  // namespace parvel::platform
