// ensure_image_thumbnail of a 4000x3000 JPEG against the bare ffmpeg command line that makes
// the same thumbnail, both measured in this run. Target: at most 1.1 times the bare run.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "kit/digest.hpp"
#include "app/command_table.hpp"
#include "platform/process.hpp"
#include "memory_shell/memory_shell.hpp"

namespace fs = std::filesystem;
using namespace parvel;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kRounds = 15;
constexpr double kTargetRatio = 1.1;

const fs::path kFfmpeg = fs::path(PARVEL_BUILD_DIR) / "resources/ffmpeg/ffmpeg";

bool run_ffmpeg_line(std::vector<std::string> args) {
    platform::ProcessSetup setup;
    setup.program = kFfmpeg;
    setup.args = std::move(args);
    setup.stdout_mode = platform::Stdio::Pipe;
    setup.stderr_mode = platform::Stdio::Pipe;
    auto p = platform::Process::start(setup);
    if (!p) return false;
    p->drain();
    auto status = p->wait();
    return status && status->success();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

int main() {
    const fs::path root =
        fs::temp_directory_path() / ("parvel-thumb-bench-" + std::to_string(::getpid()));
    fs::create_directories(root);
    const fs::path big = root / "big.jpg";
    if (!run_ffmpeg_line({"-nostdin", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                          "testsrc2=s=4000x3000", "-frames:v", "1", big.string()})) {
        std::fprintf(stderr, "cannot make the sample with %s\n", kFfmpeg.c_str());
        return 2;
    }
    MemoryShell shell;
    shell.set_app_data_dir(root / "data");
    shell.set_resource_dir(fs::path(PARVEL_BUILD_DIR) / "resources");
    const fs::path workflow = root / "data" / "canvases" / "wf-1";
    std::string content;
    {
        std::ifstream in(big, std::ios::binary);
        content.assign(std::istreambuf_iterator<char>(in), {});
    }
    const std::string md5 = md5_hex(content);
    fs::create_directories(workflow / "images");
    fs::copy_file(big, workflow / "images" / (md5 + ".jpg"));
    const std::string args = R"({"workflowId":"wf-1","md5":")" + md5 + R"(","ext":"jpg"})";
    const std::vector<std::string> bare = {
        "-nostdin",
        "-hide_banner",
        "-loglevel",
        "error",
        "-y",
        "-threads",
        "1",
        "-i",
        (workflow / "images" / (md5 + ".jpg")).string(),
        "-vf",
        "scale='min(512,iw)':'min(512,ih)':force_original_aspect_ratio=decrease",
        "-frames:v",
        "1",
        "-q:v",
        "4",
        (root / "bare.jpg").string()};

    std::vector<double> ours, baseline;
    for (int round = 0; round < kRounds; ++round) {
        // Alternate so that drift in the machine's load hits both alike.
        auto start = Clock::now();
        if (!run_ffmpeg_line(bare)) return 2;
        baseline.push_back(seconds_since(start));

        fs::remove_all(workflow / "thumbs");
        start = Clock::now();
        const Answer a = invoke_and_wait(application_dispatcher(), shell, "ensure_image_thumbnail",
                                         Args::from_json(args));
        ours.push_back(seconds_since(start));
        if (a.kind != Answer::Kind::Json) {
            std::fprintf(stderr, "thumbnail failed: %s\n", a.text.c_str());
            return 2;
        }
    }
    std::error_code ignored;
    fs::remove_all(root, ignored);

    const double ratio = median(ours) / median(baseline);
    std::printf(
        "4000x3000 JPEG thumbnail, median of %d: ensure_image_thumbnail %.1f ms, "
        "bare ffmpeg %.1f ms, ratio %.3f (target at most %.1f: %s)\n",
        kRounds, median(ours) * 1000, median(baseline) * 1000, ratio, kTargetRatio,
        ratio <= kTargetRatio ? "met" : "MISSED");
    return ratio <= kTargetRatio ? 0 : 1;
}
