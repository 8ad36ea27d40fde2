// Block index and ranged reads on large generated texts, against `wc -l` and plain pread on the
// same files in the same run.
//
//   text_block_index_bench [MiB per file, default 1024] [folder, default the temp folder]
//                          [texts whose label contains this, default all]
//
// PARVEL_SCAN_KERNELS=AVX2 measures the AVX2 kernels on a processor that runs AVX-512 (the line
// "AVX2 scans" says which ran).
//
// Prints, per text: MB/s of text_block_index (through the dispatcher, as the page calls it) and
// of `wc -l`, and their ratio, by the wall clock and by CPU time (medians of rounds that run
// each in turn), the peak resident memory one call added next to the size of the index it
// answered, and the stages: the file read as the command reads it, and a text in memory
// scanned; whether the index bytes are those the line-by-line path writes (the walks over the
// masks turned off; once the earlier byte-at-a-time builder's). Then
// p50/p99 of read_text_range of 64 KiB at random offsets of the first text, against plain pread.
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "app/command_table.hpp"
#include "kit/digest.hpp"
#include "platform/file_access.hpp"
#include "platform/paths.hpp"
#include "memory_shell/memory_shell.hpp"
#include "support/sample_texts.hpp"
#include "text_index/block_index_builder.hpp"
#include "text_index/block_index_format.hpp"
#include "text_index/scan_kernels.hpp"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using parvel::Json;

constexpr std::size_t kMiB = 1 << 20;

// Writes the first `size` bytes the pieces give (test::generated_text), or with `whole_pieces`
// whole pieces until at least `size` bytes (test::whole_pieces_text, as the large-text benchmark
// writes its texts), then a line feed; a chunk at a time.
void write_generated(const fs::path& path, std::size_t size, const parvel::test::TextPieces& more,
                     bool whole_pieces) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    std::string chunk;
    std::size_t written = 0;
    while (written < size) {
        chunk.clear();
        while (chunk.size() < 4 * kMiB && written + chunk.size() < size) more(chunk);
        const std::size_t n = whole_pieces ? chunk.size() : std::min(chunk.size(), size - written);
        out.write(chunk.data(), static_cast<std::streamsize>(n));
        written += n;
    }
    out.put('\n');
}

double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// CPU seconds (user and system) of this process's threads, or of its waited-for children.
double cpu_seconds(int who) {
    rusage usage{};
    getrusage(who, &usage);
    auto secs = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return secs(usage.ru_utime) + secs(usage.ru_stime);
}

struct Timing {
    double wall = 1e30;
    double cpu = 1e30;
};

// One run, on the wall clock and in CPU time (which a busy machine disturbs less).
Timing timed(int cpu_of, const std::function<void()>& run) {
    const double cpu_start = cpu_seconds(cpu_of);
    const auto start = Clock::now();
    run();
    return {seconds_since(start), cpu_seconds(cpu_of) - cpu_start};
}

// Best of three runs.
Timing best_of_three(int cpu_of, const std::function<void()>& run) {
    Timing best;
    for (int i = 0; i < 3; ++i) {
        const Timing t = timed(cpu_of, run);
        best.wall = std::min(best.wall, t.wall);
        best.cpu = std::min(best.cpu, t.cpu);
    }
    return best;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

std::size_t status_kib(const char* key) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(key, 0) == 0)
            return std::strtoull(line.c_str() + std::strlen(key), nullptr, 10);
    }
    return 0;
}

void reset_peak_rss() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

void run_wc(const fs::path& path) {
    const std::string cmd = "wc -l < '" + path.string() + "' > /dev/null";
    if (std::system(cmd.c_str()) != 0) std::fprintf(stderr, "wc failed\n");
}

parvel::Answer call(parvel::MemoryShell& shell, const std::string& name, const Json& args) {
    return parvel::invoke_and_wait(parvel::application_dispatcher(), shell, name,
                                   parvel::Args::from_json(args.dump()));
}

// What the index bytes say against the line-by-line path's for the same text (known for the
// default size only).
std::string index_identity(const parvel::Bytes& index, const char* reference_md5) {
    const std::string md5 = parvel::md5_hex(
        std::string_view(reinterpret_cast<const char*>(index.data()), index.size()));
    if (reference_md5 == nullptr) return "index md5 " + md5 + " (no reference at this size)";
    if (md5 == reference_md5) return "index bytes as the line-by-line path's";
    return "index bytes DIFFER from the line-by-line path's (md5 " + md5 + ", was " +
           reference_md5 + ")";
}

// The file read as the command reads it, a window's worth at a time, with nothing scanned.
void read_through(const fs::path& path) {
    auto file = parvel::platform::FileReader::open(path);
    std::vector<char> buffer(parvel::kTextWindowBytes);
    for (std::uint64_t at = 0;;) {
        const auto read = file->read_at(at, buffer.data(), buffer.size());
        if (!read || *read == 0) break;
        at += *read;
    }
}

// The text's first `limit` bytes, for the scan without reading.
std::string text_start(const fs::path& path, std::size_t limit) {
    std::ifstream in(path, std::ios::binary);
    std::string text(std::min<std::size_t>(limit, fs::file_size(path)), '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    return text;
}

void bench_index(parvel::MemoryShell& shell, const char* label, const fs::path& path,
                 const char* reference_md5) {
    const double mb = static_cast<double>(fs::file_size(path)) / 1e6;
    run_wc(path);  // warms the page cache
    // `wc -l` and the command in turn, each round's ratio from the two runs next to each other.
    constexpr int kRounds = 5;
    std::vector<double> wall_ratios, cpu_ratios;
    Timing best_wc, best_index;
    parvel::Answer answer;
    for (int round = 0; round < kRounds; ++round) {
        const Timing wc = timed(RUSAGE_CHILDREN, [&] { run_wc(path); });
        answer = {};  // the previous round's index is freed outside the timing
        const Timing index = timed(RUSAGE_SELF, [&] {
            answer = call(shell, "text_block_index", {{"path", path.string()}});
        });
        wall_ratios.push_back(wc.wall / index.wall);
        cpu_ratios.push_back(wc.cpu / index.cpu);
        best_wc = {std::min(best_wc.wall, wc.wall), std::min(best_wc.cpu, wc.cpu)};
        best_index = {std::min(best_index.wall, index.wall), std::min(best_index.cpu, index.cpu)};
    }
    if (answer.kind != parvel::Answer::Kind::Bytes) {
        std::printf("%-20s failed: %s\n", label, answer.text.c_str());
        return;
    }
    const auto view = parvel::read_block_index(answer.bytes);
    const std::size_t index_bytes = answer.bytes.size();
    const std::string identity = index_identity(answer.bytes, reference_md5);
    answer = {};
    // Where the time goes: reading the file as the command does, and scanning a text in memory.
    const Timing reading = best_of_three(RUSAGE_SELF, [&] { read_through(path); });
    constexpr std::size_t kScanSample = 256 * kMiB;
    const std::string start = text_start(path, kScanSample);
    const double start_mb = static_cast<double>(start.size()) / 1e6;
    const Timing scan = best_of_three(RUSAGE_SELF, [&] { (void)parvel::build_block_index(start); });
    // Peak memory of one more call, over what the process held before it.
    const std::size_t before = status_kib("VmRSS:");
    reset_peak_rss();
    answer = call(shell, "text_block_index", {{"path", path.string()}});
    const std::size_t peak = status_kib("VmHWM:");
    answer = {};
    std::printf(
        "%-20s %7.1f MB %9u blocks%-10s | wall: index %5.0f MB/s, wc -l %5.0f MB/s, "
        "ratio %4.2f | cpu: index %5.0f MB/s, wc -l %5.0f MB/s, ratio %4.2f | peak RSS "
        "+%5.1f MiB, index %5.1f MiB\n"
        "%-20s   (ratios: medians of %d rounds of wc -l then the index; MB/s: best round)\n"
        "%-20s   stages: reading as the command reads %5.0f MB/s (cpu %5.0f MB/s), scanning a "
        "text in memory %5.0f MB/s (cpu %5.0f MB/s, first %.0f MB), %s scans; %s\n",
        label, mb, view->header().count, view->header().is_summary() ? " (summary)" : "",
        mb / best_index.wall, mb / best_wc.wall, median(wall_ratios), mb / best_index.cpu,
        mb / best_wc.cpu, median(cpu_ratios),
        static_cast<double>(peak > before ? peak - before : 0) / 1024.0,
        static_cast<double>(index_bytes) / static_cast<double>(kMiB), "", kRounds, "",
        mb / reading.wall, mb / reading.cpu, start_mb / scan.wall, start_mb / scan.cpu, start_mb,
        parvel::scan_kernels().name, identity.c_str());
}

void bench_ranges(parvel::MemoryShell& shell, const fs::path& path) {
    const std::uint64_t size = fs::file_size(path);
    constexpr std::uint64_t kLen = 64 * 1024;
    std::mt19937_64 rng(5);
    std::vector<std::uint64_t> offsets(2000);
    for (auto& o : offsets) o = rng() % (size - kLen);
    auto percentile = [](std::vector<double> v, double q) {
        std::sort(v.begin(), v.end());
        return v[static_cast<std::size_t>(q * static_cast<double>(v.size() - 1))];
    };
    // Warm: every range read once through each path first.
    const int fd = ::open(path.c_str(), O_RDONLY);
    std::string buffer(kLen, '\0');
    std::vector<double> raw, command;
    for (int pass = 0; pass < 2; ++pass) {
        raw.clear();
        command.clear();
        for (const std::uint64_t o : offsets) {
            auto start = Clock::now();
            if (::pread(fd, buffer.data(), kLen, static_cast<off_t>(o)) < 0) std::perror("pread");
            raw.push_back(seconds_since(start) * 1e3);
            start = Clock::now();
            const auto a = call(shell, "read_text_range",
                                {{"path", path.string()}, {"start", o}, {"len", kLen}});
            command.push_back(seconds_since(start) * 1e3);
            if (a.kind != parvel::Answer::Kind::Json)
                std::printf("range failed: %s\n", a.text.c_str());
        }
    }
    ::close(fd);
    std::printf(
        "read_text_range 64 KiB  p50 %.3f ms  p99 %.3f ms   plain pread p50 %.3f ms   "
        "ratio %.1f\n",
        percentile(command, 0.5), percentile(command, 0.99), percentile(raw, 0.5),
        percentile(command, 0.5) / percentile(raw, 0.5));
}

}  // namespace

int main(int argc, char** argv) {
    const std::size_t mib = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1024;
    const fs::path dir = (argc > 2 ? fs::path(argv[2]) : parvel::platform::temp_dir()) /
                         ("parvel-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::size_t size = mib * kMiB;
    parvel::MemoryShell shell;
    namespace samples = parvel::test;
    struct Text {
        const char* label;
        std::size_t size;
        samples::TextPieces gen;
        bool whole_pieces = false;
        const char* reference_md5 = nullptr;  // of the line-by-line path's index at 1024 MiB
    };
    const Text texts[] = {
        {"ascii prose", size, samples::prose_pieces(false, "\n"), false,
         "fc8de825b3924380e28b9f89993a23bd"},
        {"cjk prose", size, samples::prose_pieces(true, "\n"), false,
         "ddf37f990fe25c8b29857d28c2e3c3b2"},
        {"crlf prose", size, samples::prose_pieces(false, "\r\n"), false,
         "b6965dfdabc9b57a97b4afed99f56179"},
        {"one giant line", size, samples::giant_line_pieces(), false,
         "250627f90355070d51bc9af1cd743cb4"},
        {"tiny paras near cap", samples::tiny_paragraphs_near_cap_size(),
         samples::tiny_paragraph_pieces(), false, "a9e16604eae06dc683dde41b26ac0307"},
        {"tiny paras past cap", size, samples::tiny_paragraph_pieces(), false,
         "f8f81c8c7df2ceb666fd81d6be7dac6b"},
        // The large-text benchmark's two texts (bench/largeText/fixtures.mjs).
        {"sentences, one para", size, samples::sentence_pieces(), true,
         "af4b9f95a5162fe53ee6741837775d44"},
        {"short cjk lines", size, samples::short_cjk_line_pieces(), true,
         "fe667ebc9ed07a7d4afdca9fb0e4ada3"},
    };
    const std::string only = argc > 3 ? argv[3] : "";
    std::printf("text_block_index, %zu MiB per generated text (best of 3, warm cache)\n", mib);
    for (const auto& t : texts) {
        if (std::string_view(t.label).find(only) == std::string_view::npos) continue;
        const fs::path path = dir / "text.txt";
        write_generated(path, t.size, t.gen, t.whole_pieces);
        const bool fixed_size = t.size != size;
        bench_index(shell, t.label, path, mib == 1024 || fixed_size ? t.reference_md5 : nullptr);
        if (&t == &texts[0]) bench_ranges(shell, path);
        fs::remove(path);
    }
    fs::remove_all(dir);
    return 0;
}
