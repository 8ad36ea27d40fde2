#pragma once
// A resource folder whose ffmpeg is the stand-in of tests/fakes/ffmpeg, and the folder with the
// real ffmpeg that the build links in. Header-only: it needs the test's PARVEL_BUILD_DIR.
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "support/test_env.hpp"

namespace parvel::test {

// build/resources: ffmpeg/ffmpeg links to Debian's ffmpeg.
inline std::filesystem::path real_ffmpeg_resources() {
    return std::filesystem::path(PARVEL_BUILD_DIR) / "resources";
}

class FakeFfmpeg {
  public:
    FakeFfmpeg() {
        std::filesystem::create_directories(state_dir_);
        std::filesystem::create_symlink(
            std::filesystem::path(PARVEL_BUILD_DIR) / "tests/fakes/ffmpeg/ffmpeg",
            state_dir_ / "ffmpeg");
    }

    const std::filesystem::path& resource_dir() const { return resource_dir_; }

    // The shell snippet each run executes after recording itself ("$@" and $out are set).
    void behave(std::string_view snippet) const { write_file(state_dir_ / "behaviour", snippet); }

    // The arguments of every run so far, in the order the runs started.
    std::vector<std::vector<std::string>> calls() const {
        std::vector<std::vector<std::string>> out;
        for (int n = 0;; ++n) {
            const auto file = state_dir_ / ("call-" + std::to_string(n));
            if (!std::filesystem::exists(file)) break;
            const std::string raw = read_file(file);
            std::vector<std::string> args;
            size_t start = 0;
            for (size_t nul; (nul = raw.find('\0', start)) != std::string::npos; start = nul + 1) {
                args.push_back(raw.substr(start, nul - start));
            }
            out.push_back(std::move(args));
        }
        return out;
    }

    // The process ids of the runs so far.
    std::vector<int> pids() const {
        std::ifstream in(state_dir_ / "pids");
        std::vector<int> out;
        for (int pid; in >> pid;) out.push_back(pid);
        return out;
    }

  private:
    TempDir dir_;
    std::filesystem::path resource_dir_ = dir_ / "resources";
    std::filesystem::path state_dir_ = resource_dir_ / "ffmpeg";
};

}  // namespace parvel::test
