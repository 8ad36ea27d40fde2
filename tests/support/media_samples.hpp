#pragma once
// Small media files made with the real ffmpeg for tests, and what ffprobe says about a file.
// Header-only: it needs the test's PARVEL_BUILD_DIR.
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "kit/digest.hpp"
#include "kit/json_write.hpp"
#include "platform/process.hpp"
#include "support/fake_ffmpeg.hpp"
#include "support/test_env.hpp"

namespace parvel::test {

struct ToolRun {
    std::string out;
    std::string err;
    int code = 0;
};

inline ToolRun run_tool(const std::filesystem::path& program, std::vector<std::string> args) {
    platform::ProcessSetup setup;
    setup.program = program;
    setup.args = std::move(args);
    setup.stdout_mode = platform::Stdio::Pipe;
    setup.stderr_mode = platform::Stdio::Pipe;
    auto p = platform::Process::start(setup);
    if (!p) throw std::runtime_error("cannot start " + program.string() + ": " + p.error());
    p->drain();
    auto status = p->wait();
    return {std::string(p->stdout_bytes().begin(), p->stdout_bytes().end()),
            std::string(p->stderr_bytes().begin(), p->stderr_bytes().end()),
            status ? status->code_or_signal() : -1};
}

// Runs the real ffmpeg quietly; throws with its standard error when it fails.
inline void make_with_ffmpeg(std::vector<std::string> args) {
    args.insert(args.begin(), {"-nostdin", "-hide_banner", "-loglevel", "error", "-y"});
    const ToolRun r = run_tool(real_ffmpeg_resources() / "ffmpeg/ffmpeg", std::move(args));
    if (r.code != 0) throw std::runtime_error("ffmpeg failed: " + r.err);
}

// A test-pattern clip with a sine tone, H.264 and AAC in MP4.
inline std::filesystem::path make_clip(const std::filesystem::path& path, double seconds,
                                       const std::string& size = "160x120") {
    const std::string d = std::to_string(seconds);
    make_with_ffmpeg({"-f", "lavfi", "-i", "testsrc2=d=" + d + ":s=" + size + ":r=25", "-f",
                      "lavfi", "-i", "sine=d=" + d, "-c:v", "libx264", "-preset", "ultrafast",
                      "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest", path.string()});
    return path;
}

// A still test pattern; the format follows the file's extension.
inline std::filesystem::path make_picture(const std::filesystem::path& path, int width, int height,
                                          std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {
        "-f",        "lavfi",
        "-i",        "testsrc=s=" + std::to_string(width) + "x" + std::to_string(height),
        "-frames:v", "1"};
    args.insert(args.end(), extra.begin(), extra.end());
    args.push_back(path.string());
    make_with_ffmpeg(std::move(args));
    return path;
}

// ffprobe's view of the file: {"streams": [...], "format": {...}}.
inline Json probe_media(const std::filesystem::path& path) {
    const ToolRun r = run_tool("/usr/bin/ffprobe", {"-v", "error", "-show_entries",
                                                    "stream=codec_type,codec_name,width,height:"
                                                    "format=duration,format_name",
                                                    "-of", "json", path.string()});
    if (r.code != 0) throw std::runtime_error("ffprobe failed: " + r.err);
    return Json::parse(r.out);
}

// Places a file as a stored media file of the workflow: <folder>/<md5>.<ext>. Returns the md5.
inline std::string store_as_media(const std::filesystem::path& workflow, const std::string& folder,
                                  const std::filesystem::path& file, const std::string& ext) {
    const std::string md5 = md5_hex(read_file(file));
    std::filesystem::create_directories(workflow / folder);
    std::filesystem::copy_file(file, workflow / folder / (md5 + "." + ext),
                               std::filesystem::copy_options::overwrite_existing);
    return md5;
}

}  // namespace parvel::test
