// While 20 ffmpeg runs hang (the stand-in ffmpeg sleeping), an at-once command and a quick task
// must still answer at once: the blocking pool grows instead of queueing them. Prints the
// latencies with and without the hanging runs and their ratio; the target is a p99 under 5 ms.
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <future>
#include <thread>
#include <vector>

#include "app/command_table.hpp"
#include "runtime/elastic_pool.hpp"
#include "memory_shell/memory_shell.hpp"

namespace fs = std::filesystem;
using namespace parvel;
using Clock = std::chrono::steady_clock;

namespace {

// This many extract_video_frame calls are kept hanging, and main waits until the pids file lists
// this many processes.
constexpr int kHanging = 20;
// The number of calls per measurement; with 500 sorted samples, p50 is index 250 and p99 is index
// 495.
constexpr int kSamples = 500;
constexpr double kTargetP99Ms = 5.0;

struct Latencies {
    double p50 = 0, p99 = 0, max = 0;
};

// Calls `name` kSamples times one after another, timing each full invoke_and_wait in milliseconds,
// including the argument parse, then picks p50, p99 and max from the sorted samples.
Latencies measure(ShellApi& shell, const std::string& name, const std::string& args) {
    std::vector<double> ms;
    ms.reserve(kSamples);
    for (int i = 0; i < kSamples; ++i) {
        const auto start = Clock::now();
        invoke_and_wait(application_dispatcher(), shell, name, Args::from_json(args));
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms[ms.size() * 99 / 100], ms.back()};
}

// Reads whitespace-separated integers until the first one that does not parse; a file that does
// not exist yet gives an empty list.
std::vector<int> read_pids(const fs::path& file) {
    std::ifstream in(file);
    std::vector<int> pids;
    for (int pid; in >> pid;) pids.push_back(pid);
    return pids;
}

}  // namespace

int main() {
    // The folder name carries the process id, so runs started at the same time each get their own
    // folder.
    const fs::path root =
        fs::temp_directory_path() / ("parvel-pool-bench-" + std::to_string(::getpid()));
    const fs::path ffmpeg_dir = root / "resources" / "ffmpeg";
    fs::create_directories(ffmpeg_dir);
    fs::create_symlink(fs::path(PARVEL_BUILD_DIR) / "tests/fakes/ffmpeg/ffmpeg",
                       ffmpeg_dir / "ffmpeg");
    // This behaviour line is what keeps each run hanging; the pids those runs write to
    // ffmpeg_dir/pids are what main waits for and later kills.
    std::ofstream(ffmpeg_dir / "behaviour") << "exec sleep 100000\n";
    std::ofstream(root / "clip.mp4") << "any";

    MemoryShell shell;
    shell.set_app_data_dir(root / "data");
    shell.set_resource_dir(root / "resources");

    const std::string at_once = R"({"workflowId":"wf-1"})";
    // Answered by its task before any job: the md5 check fails.
    const std::string quick_task = R"({"workflowId":"wf-1","md5":"x","ext":"png"})";

    // The idle figures are taken before any hanging run starts, so they serve as the baseline for
    // the ratio.
    const Latencies idle_at_once = measure(shell, "workflow_exists", at_once);
    const Latencies idle_task = measure(shell, "ensure_image_thumbnail", quick_task);

    std::vector<std::future<Answer>> hanging;
    for (int i = 0; i < kHanging; ++i) {
        // launch::async gives each call its own thread, so all of them can block at once. The
        // captures by reference stay valid because every future is drained before shell and root
        // go away.
        hanging.push_back(std::async(std::launch::async, [&shell, &root] {
            return invoke_and_wait(
                application_dispatcher(), shell, "extract_video_frame",
                Args::from_json(R"({"workflowId":"wf-1","videoPath":")" +
                                (root / "clip.mp4").string() + R"(","time":1,"name":""})"));
        }));
    }
    while (read_pids(ffmpeg_dir / "pids").size() < kHanging) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }

    const Latencies busy_at_once = measure(shell, "workflow_exists", at_once);
    const Latencies busy_task = measure(shell, "ensure_image_thumbnail", quick_task);
    // The pool's thread count is read while the runs are still hanging, so it shows how far the
    // pool grew.
    const size_t busy_threads = runtime().thread_count();

    // End the stand-ins this bench started, and let their commands answer.
    for (int pid : read_pids(ffmpeg_dir / "pids")) ::kill(pid, SIGKILL);
    // Each hanging command answers only after its process has been killed, so get() comes after
    // the kills.
    for (auto& h : hanging) h.get();
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing.
    fs::remove_all(root, ignored);

    // The ratio is 0 when the idle p99 is 0; for example, an idle p99 of 0.05 ms and a busy p99 of
    // 0.10 ms print 2.00.
    auto line = [](const char* what, const Latencies& idle, const Latencies& busy) {
        std::printf(
            "%-28s idle p50 %.3f ms p99 %.3f ms | %d hanging: p50 %.3f ms p99 %.3f ms max %.3f ms"
            " | p99 ratio %.2f\n",
            what, idle.p50, idle.p99, kHanging, busy.p50, busy.p99, busy.max,
            idle.p99 > 0 ? busy.p99 / idle.p99 : 0.0);
    };
    line("workflow_exists (at once)", idle_at_once, busy_at_once);
    line("quick task (thumbnail)", idle_task, busy_task);
    // Both busy p99 figures must be under 5 ms for the exit status to be 0.
    const bool ok = busy_at_once.p99 < kTargetP99Ms && busy_task.p99 < kTargetP99Ms;
    std::printf("pool threads with %d runs hanging: %zu\n", kHanging, busy_threads);
    std::printf("target: p99 under %.0f ms with %d hanging runs: %s\n", kTargetP99Ms, kHanging,
                ok ? "met" : "MISSED");
    return ok ? 0 : 1;
}
