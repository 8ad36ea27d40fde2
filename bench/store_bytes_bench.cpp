// The cost of storing bytes handed over as a JSON number array, next to the cost of reading the
// array itself; and the bytes reader next to a full JSON document of the same array.
//   store_bytes_bench [MiB]   (default 64)
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "bench_util.hpp"
#include "ipc/args.hpp"
#include "kit/digest.hpp"
#include "app/command_table.hpp"
#include "memory_shell/memory_shell.hpp"
#include "support/test_env.hpp"
#include "media/media_jobs.hpp"

using namespace parvel;
namespace fs = std::filesystem;

namespace {

// A JSON array of `size` pseudo-random byte values, built without holding the bytes.
std::string random_byte_array_json(size_t size) {
    std::string out;
    out.reserve(size * 4 + 2);
    out += '[';
    std::uint64_t state = 0x9E3779B97F4A7C15ull;
    char digits[4];
    for (size_t i = 0; i < size; ++i) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        if (i != 0) out += ',';
        unsigned v = static_cast<std::uint8_t>(state >> 24);
        int n = 0;
        do {
            digits[n++] = static_cast<char>('0' + v % 10);
            v /= 10;
        } while (v != 0);
        while (n > 0) out += digits[--n];
    }
    out += ']';
    out.shrink_to_fit();
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    const size_t size = (argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 64) << 20;
    const std::uint64_t rss_start = bench::current_rss_bytes();
    const std::string array_json = random_byte_array_json(size);
    const std::string prefix = R"({"workflowId":"wf-1","bytes":)";
    const std::string suffix = R"(,"ext":"mp4","name":"bench"})";
    const double json_mib = bench::mib(array_json.size());
    std::printf("data %.0f MiB as %.1f MiB of JSON\n", bench::mib(size), json_mib);

    // The bytes reader alone, first, so that the process's peak resident set is its own: the
    // JSON text and the bytes read from it.
    bench::reset_peak_rss();
    size_t parsed_size = 0;
    const double parse_s = bench::best_seconds(
        3, [&] { parsed_size = parse_byte_array(array_json, "bench: ").size(); });
    const std::uint64_t parse_peak = bench::peak_rss_bytes();
    if (parsed_size != size) {
        std::printf("parse_byte_array returned %zu bytes, expected %zu\n", parsed_size, size);
        return 1;
    }

    // Storing through the dispatcher: argument scan, bytes reader, digest, write. Each run
    // stores afresh and gets its own copy of the call's text (not timed), as a call from the
    // page owns its text.
    test::TempDir dir;
    MemoryShell shell;
    shell.set_app_data_dir(dir.path() / "data");
    const fs::path videos = dir.path() / "data" / "canvases" / "wf-1" / "videos";
    fs::create_directories(videos.parent_path());  // the workflow's, made by its creation
    const std::string call_json = prefix + array_json + suffix;
    std::string answer;
    double store_s = 1e300;
    for (int run = 0; run < 3; ++run) {
        fs::remove_all(videos);
        std::string text = call_json;
        const double took = bench::best_seconds(1, [&] {
            answer = invoke_and_wait(application_dispatcher(), shell, "save_video_bytes",
                                     Args::from_json(std::move(text)))
                         .text;
        });
        store_s = std::min(store_s, took);
    }

    // Where the storing time goes: the scan of the call's keys, and the byte saver itself
    // (digest and write) given the bytes.
    std::string text = call_json;
    const double scan_s = bench::best_seconds(1, [&] { Args::from_json(std::move(text)); });
    const Bytes bytes = parse_byte_array(array_json, "bench: ");
    const double saver_s = bench::best_seconds(3, [&] {
        fs::remove_all(videos);
        store_media_bytes(media_kind(MediaKindId::Video), shell, "wf-1", bytes, "mp4", "bench");
    });
    const double md5_s = bench::best_seconds(3, [&] {
        md5_hex({reinterpret_cast<const char*>(bytes.data()), bytes.size()});
    });

    // A full JSON document of the same array.
    const double dom_s = bench::best_seconds(1, [&] {
        const nlohmann::json doc = nlohmann::json::parse(array_json);
        if (doc.size() != size) std::abort();
    });

    const double parse_rate = json_mib / parse_s;
    const double dom_rate = json_mib / dom_s;
    const double data_mib = bench::mib(size);
    std::printf("answer: %s\n", answer.c_str());
    std::printf("parse_byte_array: %.3f s, %.0f MB/s of JSON (target >= 400)\n", parse_s,
                parse_rate);
    std::printf("nlohmann document: %.3f s, %.0f MB/s of JSON\n", dom_s, dom_rate);
    std::printf("reader over document: %.1fx (target >= 8x)\n", parse_rate / dom_rate);
    std::printf(
        "peak resident while reading, above the process's own %.1f MiB: %.1f MiB "
        "(limit: JSON %.1f + 1.1 x data %.1f = %.1f MiB)\n",
        bench::mib(rss_start), bench::mib(parse_peak - rss_start), json_mib, 1.1 * data_mib,
        json_mib + 1.1 * data_mib);
    std::printf("save_video_bytes through the dispatcher: %.3f s\n", store_s);
    std::printf("storing adds %.1f%% to reading the bytes (target < 20%%)\n",
                (store_s / parse_s - 1.0) * 100.0);
    std::printf(
        "  of which: scanning the call's keys %.3f s, store_media_bytes %.3f s (its MD5 alone %.3f "
        "s)\n",
        scan_s, saver_s, md5_s);
    return 0;
}
