// Import by path of a large file (`save_video` through the dispatcher) against `openssl md5` of
// the same file, and against `openssl md5` plus `cp`, all with the file in the page cache.
//   import_bench [MiB]   (default 1024)
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_util.hpp"
#include "kit/json_write.hpp"
#include "app/command_table.hpp"
#include "memory_shell/memory_shell.hpp"
#include "support/test_env.hpp"

using namespace parvel;
namespace fs = std::filesystem;

namespace {

void write_pseudo_random_file(const fs::path& path, std::uint64_t size) {
    std::ofstream out(path, std::ios::binary);
    std::vector<std::uint64_t> block(1 << 17);  // 1 MiB
    std::uint64_t state = 0x2545F4914F6CDD1Dull;
    for (std::uint64_t written = 0; written < size; written += 8 * block.size()) {
        for (auto& word : block) {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            word = state;
        }
        const auto n =
            static_cast<std::streamsize>(std::min<std::uint64_t>(8 * block.size(), size - written));
        out.write(reinterpret_cast<const char*>(block.data()), n);
    }
}

void run(const std::string& command) {
    if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "failed: %s\n", command.c_str());
        std::exit(1);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const std::uint64_t size = (argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1024) << 20;
    test::TempDir dir;
    const fs::path source = dir / "source.mp4";
    write_pseudo_random_file(source, size);
    // Flush the new file to disk (its writeback would otherwise run during the timings), then
    // make sure it is in the page cache.
    run("sync");
    run("cat '" + source.string() + "' > /dev/null");

    const std::string md5_cmd = "openssl md5 '" + source.string() + "' > /dev/null";
    const std::string copy = (dir / "copy.mp4").string();
    const double md5_s = bench::best_seconds(3, [&] { run(md5_cmd); });
    double md5_cp_s = 1e300;
    // Each timed run starts with no dirty pages left by the one before, whose writeback would
    // otherwise throttle its writes.
    for (int i = 0; i < 3; ++i) {
        fs::remove(copy);
        run("sync");
        md5_cp_s = std::min(md5_cp_s, bench::best_seconds(1, [&] {
                                run(md5_cmd + " && cp '" + source.string() + "' '" + copy + "'");
                            }));
    }
    fs::remove(copy);

    MemoryShell shell;
    shell.set_app_data_dir(dir / "data");
    const fs::path videos = dir / "data" / "canvases" / "wf-1" / "videos";
    fs::create_directories(videos.parent_path());  // the workflow's, made by its creation
    const std::string args =
        "{\"workflowId\":\"wf-1\",\"sourcePath\":" + json_string_literal(source.string()) + "}";
    std::string answer;
    double import_s = 1e300;
    for (int i = 0; i < 3; ++i) {
        fs::remove_all(videos);
        run("sync");
        import_s = std::min(import_s, bench::best_seconds(1, [&] {
                                answer = invoke_and_wait(application_dispatcher(), shell,
                                                         "save_video", Args::from_json(args))
                                             .text;
                            }));
    }

    const double mb = static_cast<double>(size) / 1e6;
    std::printf("file: %.0f MiB, in the page cache\n", bench::mib(size));
    std::printf("answer: %s\n", answer.c_str());
    std::printf("openssl md5:          %.3f s (%.0f MB/s)\n", md5_s, mb / md5_s);
    std::printf("openssl md5 + cp:     %.3f s\n", md5_cp_s);
    std::printf("save_video (import):  %.3f s (%.0f MB/s)\n", import_s, mb / import_s);
    std::printf("import / openssl md5: %.2fx (target <= 1.1x)\n", import_s / md5_s);
    std::printf("import / (md5 + cp):  %.2fx\n", import_s / md5_cp_s);
    return 0;
}
