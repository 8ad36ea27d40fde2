// Block index and ranged reads on large generated texts, against `wc -l` and plain pread on the
// same files in the same run.
//
//   text_block_index_bench [MiB per file, default 1024] [folder, default the temp folder]
//
// Prints, per text: MB/s of text_block_index (through the dispatcher, as the page calls it) and
// of `wc -l`, and their ratio, by the wall clock and by CPU time (best of three each), and the
// peak resident memory one call added next to the size of the index it answered. Then p50/p99
// of read_text_range of 64 KiB at random offsets of the first text, against plain pread.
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
#include <vector>

#include "app/command_table.hpp"
#include "platform/paths.hpp"
#include "shell/memory/memory_shell.hpp"
#include "text_index/block_index_format.hpp"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using parvel::Json;

constexpr std::size_t kMiB = 1 << 20;

// Writes about `size` bytes produced chunk by chunk by `more`.
void write_generated(const fs::path& path, std::size_t size,
                     const std::function<void(std::string&)>& more) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    std::string chunk;
    std::size_t written = 0;
    while (written < size) {
        chunk.clear();
        while (chunk.size() < 4 * kMiB) more(chunk);
        const std::size_t n = std::min(chunk.size(), size - written);
        out.write(chunk.data(), static_cast<std::streamsize>(n));
        written += n;
    }
    out.put('\n');
}

const char* const kWords[] = {"the",    "quiet",   "river",    "carried", "letters",
                              "from",   "a",       "village",  "where",   "nobody",
                              "had",    "written", "anything", "down",    "before",
                              "winter", "came",    "and",      "went",    "again"};
const char* const kCjkWords[] = {"\xE6\xB2\xB3\xE6\xB5\x81", "\xE5\xAE\x89\xE9\x9D\x99",
                                 "\xE6\x9D\x91\xE5\xBA\x84", "\xE4\xBF\xA1\xE4\xBB\xB6",
                                 "\xE5\x86\xAC\xE5\xA4\xA9", "\xE8\xAE\xB0\xE5\xBD\x95",
                                 "\xE6\x9D\xA5\xE4\xBA\x86", "\xE5\x8F\x88"};
const char* const kCjkComma = "\xEF\xBC\x8C";
const char* const kCjkStop = "\xE3\x80\x82";

// Paragraphs of several lines of words, an occasional heading or list.
std::function<void(std::string&)> prose(bool cjk, const char* line_end) {
    auto rng = std::make_shared<std::mt19937>(1);
    return [rng, cjk, line_end](std::string& out) {
        auto& r = *rng;
        if (r() % 10 == 0) out += cjk ? "# \xE6\xA0\x87\xE9\xA2\x98" : "# A heading";
        if (r() % 10 == 0) out += std::string(line_end);
        const int lines = 3 + static_cast<int>(r() % 6);
        for (int l = 0; l < lines; ++l) {
            if (r() % 8 == 0) out += "- ";
            const std::size_t target = cjk ? 120 : 70 + r() % 30;
            const std::size_t start = out.size();
            while (out.size() - start < target) {
                if (cjk) {
                    out += kCjkWords[r() % std::size(kCjkWords)];
                    if (r() % 6 == 0) out += kCjkComma;
                } else {
                    out += kWords[r() % std::size(kWords)];
                    out += ' ';
                }
            }
            if (cjk) out += kCjkStop;
            out += line_end;
        }
        out += line_end;
    };
}

std::function<void(std::string&)> giant_line() {
    return [](std::string& out) {
        for (int i = 0; i < 4096; ++i) out += "one endless line of words ";
    };
}

std::function<void(std::string&)> tiny_paragraphs() {
    return [](std::string& out) { out += "Tiny one.\n\n"; };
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
    double wall = 1e30;  // best of the runs
    double cpu = 1e30;   // best of the runs
};

// Best of three runs, on the wall clock and in CPU time (which a busy machine disturbs less).
Timing best_of_three(int cpu_of, const std::function<void()>& run) {
    Timing best;
    for (int i = 0; i < 3; ++i) {
        const double cpu_start = cpu_seconds(cpu_of);
        const auto start = Clock::now();
        run();
        best.wall = std::min(best.wall, seconds_since(start));
        best.cpu = std::min(best.cpu, cpu_seconds(cpu_of) - cpu_start);
    }
    return best;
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

void bench_index(parvel::MemoryShell& shell, const char* label, const fs::path& path) {
    const double mb = static_cast<double>(fs::file_size(path)) / 1e6;
    run_wc(path);  // warms the page cache
    const Timing wc = best_of_three(RUSAGE_CHILDREN, [&] { run_wc(path); });
    parvel::Answer answer;
    const Timing index = best_of_three(RUSAGE_SELF, [&] {
        answer = call(shell, "text_block_index", {{"path", path.string()}});
    });
    if (answer.kind != parvel::Answer::Kind::Bytes) {
        std::printf("%-20s failed: %s\n", label, answer.text.c_str());
        return;
    }
    const auto view = parvel::read_block_index(answer.bytes);
    const std::size_t index_bytes = answer.bytes.size();
    answer = {};
    // Peak memory of one more call, over what the process held before it.
    const std::size_t before = status_kib("VmRSS:");
    reset_peak_rss();
    answer = call(shell, "text_block_index", {{"path", path.string()}});
    const std::size_t peak = status_kib("VmHWM:");
    answer = {};
    std::printf(
        "%-20s %7.1f MB %9u blocks%-10s | wall: index %5.0f MB/s, wc -l %5.0f MB/s, "
        "ratio %4.2f | cpu: index %5.0f MB/s, wc -l %5.0f MB/s, ratio %4.2f | peak RSS "
        "+%5.1f MiB, index %5.1f MiB\n",
        label, mb, view->header().count, view->header().is_summary() ? " (summary)" : "",
        mb / index.wall, mb / wc.wall, wc.wall / index.wall, mb / index.cpu, mb / wc.cpu,
        wc.cpu / index.cpu, static_cast<double>(peak > before ? peak - before : 0) / 1024.0,
        static_cast<double>(index_bytes) / static_cast<double>(kMiB));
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
    struct Text {
        const char* label;
        std::size_t size;
        std::function<void(std::string&)> gen;
    };
    // 999,999 tiny paragraphs: the largest index that keeps its entries.
    const std::size_t near_cap = 999'999 * std::string("Tiny one.\n\n").size() - 1;
    const Text texts[] = {
        {"ascii prose", size, prose(false, "\n")},
        {"cjk prose", size, prose(true, "\n")},
        {"crlf prose", size, prose(false, "\r\n")},
        {"one giant line", size, giant_line()},
        {"tiny paras near cap", near_cap, tiny_paragraphs()},
        {"tiny paras past cap", size, tiny_paragraphs()},
    };
    std::printf("text_block_index, %zu MiB per generated text (best of 3, warm cache)\n", mib);
    for (const auto& t : texts) {
        const fs::path path = dir / "text.txt";
        write_generated(path, t.size, t.gen);
        bench_index(shell, t.label, path);
        if (&t == &texts[0]) bench_ranges(shell, path);
        fs::remove(path);
    }
    fs::remove_all(dir);
    return 0;
}
