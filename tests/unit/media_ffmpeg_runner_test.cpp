/*
 * Tests finding the bundled ffmpeg, running it, and the helpers that write numbers and stderr as
 * text. find_ffmpeg accepts a regular file, or a link to one, at ffmpeg/ffmpeg or ffmpeg in the
 * resource folder; otherwise it returns an error naming the expected path. run_ffmpeg finds the
 * program through the shell's resource folder and prepends the fixed leading options. It returns
 * the exit code and both output streams. The FfmpegRun fixture points a MemoryShell at a
 * FakeFfmpeg; each test sets its script and reads back its recorded calls and process ids.
 */
#include "media/ffmpeg/ffmpeg_runner.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <future>
#include <thread>

#include "media/ffmpeg/ffmpeg_text.hpp"
#include "memory_shell/memory_shell.hpp"
#include "support/fake_ffmpeg.hpp"

namespace parvel {
namespace {

namespace fs = std::filesystem;
using Args = std::vector<std::string>;

// Every run starts with these options, ahead of the job's own arguments.
const Args kLeading = {"-nostdin", "-hide_banner", "-loglevel", "error", "-y"};

Args leading_then(const Args& job) {
    Args all = kLeading;
    all.insert(all.end(), job.begin(), job.end());
    return all;
}

std::string text_of(const Bytes& b) {
    return std::string(b.begin(), b.end());
}

std::string missing_message(const fs::path& resources) {
    // The missing-program error names the expected path ffmpeg/ffmpeg inside the given resource
    // folder.
    return "内置 ffmpeg 缺失(安装包不完整,或被杀毒软件隔离):" +
           (resources / "ffmpeg/ffmpeg").string() +
           "。发布版不会退回 PATH —— 请重装,或用 tools/ffmpeg-check.mjs 查。";
}

void make_executable(const fs::path& path) {
    // A shell script with owner rwx is enough to be found; lookup does not run it.
    test::write_file(path, "#!/bin/sh\n");
    fs::permissions(path, fs::perms::owner_all);
}

TEST(FfmpegLookup, TakesTheFirstRegularFile) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> lay_out;
        const char* expected;  // relative to the resource folder, or null for the missing message
    } cases[] = {
        {"inside the ffmpeg folder",
         [](const fs::path& r) { make_executable(r / "ffmpeg/ffmpeg"); }, "ffmpeg/ffmpeg"},
        {"at the top", [](const fs::path& r) { make_executable(r / "ffmpeg"); }, "ffmpeg"},
        {"through a link",
         [](const fs::path& r) {
             make_executable(r / "real");
             fs::create_directories(r / "ffmpeg");
             // A link to a regular file is accepted, and the link's own path is returned rather
             // than its target.
             fs::create_symlink(r / "real", r / "ffmpeg/ffmpeg");
         },
         "ffmpeg/ffmpeg"},
        {"a folder named like the program",
         [](const fs::path& r) { fs::create_directories(r / "ffmpeg/ffmpeg"); }, nullptr},
        {"a dangling link",
         [](const fs::path& r) {
             fs::create_directories(r / "ffmpeg");
             // A link to nothing is not a regular file, so lookup reports the program missing.
             fs::create_symlink(r / "gone", r / "ffmpeg/ffmpeg");
         },
         nullptr},
        {"nothing", [](const fs::path&) {}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        const fs::path resources = dir / "res";
        fs::create_directories(resources);
        c.lay_out(resources);
        auto found = find_ffmpeg(resources);
        if (c.expected) {
            ASSERT_TRUE(found.has_value()) << found.error();
            EXPECT_EQ(*found, resources / c.expected);
        } else {
            ASSERT_FALSE(found.has_value());
            EXPECT_EQ(found.error(), missing_message(resources));
        }
    }
}

TEST(FfmpegLookup, BuildLinksDebiansFfmpeg) {
    auto found = find_ffmpeg(test::real_ffmpeg_resources());
    ASSERT_TRUE(found.has_value()) << found.error();
    // The build's real resource folder must hold a link to the system ffmpeg, not a copy.
    EXPECT_EQ(fs::read_symlink(*found), "/usr/bin/ffmpeg");
}

struct FfmpegRun : ::testing::Test {
    test::FakeFfmpeg fake;
    MemoryShell shell;
    // Each test starts with the fake's resource folder, and some tests replace it.
    FfmpegRun() { shell.set_resource_dir(fake.resource_dir()); }
};

TEST_F(FfmpegRun, FailingRunIsAnOutputNotAMessage) {
    // A nonzero exit still yields a value holding the code and both streams. Only a program that
    // cannot be run is an error.
    fake.behave("printf 'partial'; printf 'Invalid data found\\n' >&2; exit 1");
    auto out = run_ffmpeg(shell, {"-i", "x"});
    ASSERT_TRUE(out.has_value()) << out.error();
    EXPECT_EQ(out->exit_code, 1);
    EXPECT_EQ(text_of(out->stdout_bytes), "partial");
    EXPECT_EQ(text_of(out->stderr_bytes), "Invalid data found\n");
}

TEST_F(FfmpegRun, PutsTheLeadingOptionsFirstAndKeepsEachArgumentWhole) {
    // An empty job still runs, with just the leading options.
    ASSERT_TRUE(run_ffmpeg(shell, {}).has_value());
    // Spaces and quotes inside an argument arrive unchanged as one argument each.
    ASSERT_TRUE(run_ffmpeg(shell, {"-i", "/a folder/my \"clip\".mp4", "-y", "-"}).has_value());
    const auto calls = fake.calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0], kLeading);
    EXPECT_EQ(calls[1], leading_then({"-i", "/a folder/my \"clip\".mp4", "-y", "-"}));
}

TEST_F(FfmpegRun, StandardInputIsTheNullDevice) {
    // cat returns at once only on an empty standard input, and readlink shows that fd 0 is
    // /dev/null.
    fake.behave("cat; readlink /proc/$$/fd/0");
    auto out = run_ffmpeg(shell, {});
    ASSERT_TRUE(out.has_value());
    EXPECT_EQ(text_of(out->stdout_bytes), "/dev/null\n");
}

TEST_F(FfmpegRun, DrainsLargeOutputOnBothPipesWhileItRuns) {
    // 10 MiB go to each pipe at the same time. Reading one pipe to its end before the other would
    // stall once the unread pipe's buffer filled.
    fake.behave("head -c 10485760 /dev/zero >&2 & head -c 10485760 /dev/zero; wait; exit 0");
    auto out = run_ffmpeg(shell, {});
    ASSERT_TRUE(out.has_value());
    EXPECT_EQ(out->stdout_bytes.size(), 10u * 1024 * 1024);
    EXPECT_EQ(out->stderr_bytes.size(), 10u * 1024 * 1024);
}

TEST_F(FfmpegRun, ProgramThatCannotStartIsNamed) {
    test::TempDir dir;
    const fs::path program = dir / "res/ffmpeg/ffmpeg";
    test::write_file(program, "not a program");
    // With read-only mode the program cannot be executed; the error carries its path and EACCES
    // (os error 13).
    fs::permissions(program, fs::perms::owner_read);
    shell.set_resource_dir(dir / "res");
    auto out = run_ffmpeg(shell, {});
    ASSERT_FALSE(out.has_value());
    EXPECT_EQ(out.error(),
              "无法执行内置 ffmpeg(" + program.string() + "): Permission denied (os error 13)");
}

TEST_F(FfmpegRun, MissingProgramGivesTheMessage) {
    test::TempDir dir;
    shell.set_resource_dir(dir.path());
    auto out = run_ffmpeg(shell, {});
    ASSERT_FALSE(out.has_value());
    EXPECT_EQ(out.error(), missing_message(dir.path()));
}

TEST_F(FfmpegRun, WaitsForARunThatNeverEnds) {
    fake.behave("exec sleep 100000");
    auto run = std::async(std::launch::async, [&] { return run_ffmpeg(shell, {}); });
    // Polls for up to about ten seconds until the fake has recorded its process id.
    for (int i = 0; i < 1000 && fake.pids().empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(fake.pids().size(), 1u);
    const int pid = fake.pids()[0];
    // The runner waits on: the run is still going and nobody has ended it.
    EXPECT_EQ(run.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    // Signal 0 only checks that the process still exists.
    EXPECT_EQ(::kill(pid, 0), 0);
    ::kill(pid, SIGKILL);
    auto out = run.get();
    ASSERT_TRUE(out.has_value());
    // A run ended by a signal reports 128 plus the signal number as its exit code.
    EXPECT_EQ(out->exit_code, 128 + SIGKILL);
}

TEST(FfmpegText, WritesNumbersAsTheJobsNeedThem) {
    struct Case {
        double value;
        const char* time;
        const char* plain;
    } cases[] = {
        {1.5, "1.500", "1.5"},      {2, "2.000", "2"},
        {-0.25, "-0.250", "-0.25"}, {0, "0.000", "0"},
        {-1, "-1.000", "-1"},       {0.1, "0.100", "0.1"},
        {1.25, "1.250", "1.25"},    {1e21, "1000000000000000000000.000", "1000000000000000000000"},
        {0.3, "0.300", "0.3"},      {2.0004, "2.000", "2.0004"},
    };
    // time_text always gives three decimals, so 2.0004 becomes 2.000. plain_number_text keeps the
    // digits and drops a whole number's fraction. Both write 1e21 out in full, not in exponent
    // form.
    for (const auto& c : cases) {
        EXPECT_EQ(time_text(c.value), c.time);
        EXPECT_EQ(plain_number_text(c.value), c.plain);
    }
}

TEST(FfmpegText, QuotesStandardErrorAsWritten) {
    const Bytes empty;
    const Bytes blank = {' ', '\n'};
    const Bytes broken = {'a', 0xff, 'b', '\n'};
    EXPECT_EQ(stderr_text(empty), "");
    // Only an empty stream gets the placeholder. Whitespace is kept as written, and an invalid
    // 0xFF byte becomes U+FFFD.
    EXPECT_EQ(stderr_text_or_placeholder(empty), "无 stderr 输出");
    EXPECT_EQ(stderr_text_or_placeholder(blank), " \n");
    EXPECT_EQ(stderr_text_or_placeholder(broken), "a\uFFFDb\n");
}

}  // namespace
}  // namespace parvel
