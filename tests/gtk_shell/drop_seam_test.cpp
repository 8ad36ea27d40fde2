// The drop seam's cue: a line written to a named pipe, read on the main loop. No signal: the web
// engine suspends its threads with SIGUSR1 and interrupts them with SIGUSR2, and a handler of
// ours on either froze the application.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "gtk_shell/drop_seam.hpp"
#include "gtk_shell/line_pipe.hpp"
#include "memory_shell/memory_shell.hpp"
#include "support/test_env.hpp"

namespace parvel {
namespace {

namespace fs = std::filesystem;

// Writes as a test does: to a pipe someone reads, at once, then closes it.
void write_to(const fs::path& pipe, const std::string& text) {
    const int fd = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(fd, 0) << "nobody reads " << pipe;
    ASSERT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    ::close(fd);
}

TEST(LinePipe, HandsEachLineToTheMainLoopWhoeverWritesIt) {
    test::TempDir dir;
    const fs::path path = dir / "cues";
    std::vector<std::string> lines;
    auto pipe = gtk::LinePipe::open(path, [&](std::string_view line) { lines.emplace_back(line); });
    ASSERT_TRUE(pipe) << pipe.error();

    // Two writers one after the other; a line cut between them arrives whole.
    write_to(path, "first\nsecond\nthi");
    write_to(path, "rd\n\n");
    while (lines.size() < 4) g_main_context_iteration(nullptr, TRUE);
    EXPECT_EQ(lines, (std::vector<std::string>{"first", "second", "third", ""}));

    // The pipe outlives its writers.
    write_to(path, "later\n");
    while (lines.size() < 5) g_main_context_iteration(nullptr, TRUE);
    EXPECT_EQ(lines.back(), "later");
}

TEST(LinePipe, RefusesAPathThatHoldsSomethingElse) {
    test::TempDir dir;
    test::write_file(dir / "drops.jsonl", "{}\n");
    auto pipe = gtk::LinePipe::open(dir / "drops.jsonl", [](std::string_view) {});
    ASSERT_FALSE(pipe);
    EXPECT_NE(pipe.error().find("is not a pipe"), std::string::npos) << pipe.error();
}

struct Disposition {
    void* handler;
    int flags;
    bool operator==(const Disposition&) const = default;
};

std::vector<Disposition> signal_dispositions() {
    std::vector<Disposition> all;
    for (int signal = 1; signal <= SIGRTMAX; ++signal) {
        struct sigaction action {};
        ::sigaction(signal, nullptr, &action);
        all.push_back({reinterpret_cast<void*>(action.sa_handler), action.sa_flags});
    }
    return all;
}

TEST(DropSeam, ListensOnAPipeAndTakesNoSignal) {
    test::TempDir dir;
    test::ScopedEnv script(gtk::kDropScriptEnv, (dir / "drops").string());
    const auto before = signal_dispositions();
    MemoryShell shell;
    gtk::install_drop_seam(shell);
    EXPECT_EQ(signal_dispositions(), before);
    EXPECT_TRUE(fs::is_fifo(dir / "drops"));
}

}  // namespace
}  // namespace parvel
