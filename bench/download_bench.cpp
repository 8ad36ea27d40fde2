// `save_video_from_url` of a large body from a loopback server: throughput and the process's
// peak resident memory against the body's size.
//   download_bench [MiB]   (default 512)
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench_util.hpp"
#include "kit/json_write.hpp"
#include "app/command_table.hpp"
#include "memory_shell/memory_shell.hpp"
#include "support/loopback_http_server.hpp"
#include "support/test_env.hpp"

using namespace parvel;

int main(int argc, char** argv) {
    // The argument is a size in MiB, shifted left by 20 to give bytes, so the default of 512 gives
    // 536,870,912 bytes.
    const std::uint64_t size = (argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 512) << 20;
    test::LoopbackHttpServer server;
    // Every GET of /video is answered by test::answer_with_pattern with the captured `size` as its
    // length and video/mp4 as its type.
    server.routes().Get("/video", [size](const httplib::Request&, httplib::Response& res) {
        test::answer_with_pattern(res, size, "video/mp4");
    });
    server.start();

    test::TempDir dir;
    MemoryShell shell;
    shell.set_app_data_dir(dir / "data");
    // The workflow's folder, made by its creation.
    std::filesystem::create_directories(dir / "data" / "canvases" / "wf-1");
    const std::string args = to_json_text(Json{
        {"workflowId", "wf-1"}, {"url", server.url("/video")}, {"ext", "mp4"}, {"name", "bench"}});

    // The resident set is read before the peak is reset, so the report can show how much the
    // process already held before the download began.
    const std::uint64_t rss_before = bench::current_rss_bytes();
    bench::reset_peak_rss();
    Answer answer;
    const double seconds = bench::best_seconds(1, [&] {
        answer = invoke_and_wait(application_dispatcher(), shell, "save_video_from_url",
                                 Args::from_json(args));
    });
    const std::uint64_t peak = bench::peak_rss_bytes();

    std::printf("answer: %s\n", answer.text.c_str());
    // Only a JSON answer counts as success; any other kind ends the run with status 1 before any
    // figures are printed.
    if (answer.kind != Answer::Kind::Json) return 1;
    // Throughput is in decimal megabytes: 536,870,912 bytes in 2 s prints 268 MB/s.
    std::printf("body: %.0f MiB in %.3f s: %.0f MB/s\n", bench::mib(size), seconds,
                static_cast<double>(size) / 1e6 / seconds);
    // The peak covers the whole process, including what it held before: a 560 MiB peak over a 512
    // MiB body prints 1.094x.
    std::printf(
        "peak resident: %.1f MiB (%.1f MiB before the download) = %.3fx the body (target <= "
        "1.15x)\n",
        bench::mib(peak), bench::mib(rss_before),
        static_cast<double>(peak) / static_cast<double>(size));
    return 0;
}
