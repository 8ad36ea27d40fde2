#pragma once
// The one place that finds and runs the shipped ffmpeg. A run lasts as long as ffmpeg does:
// there is no time-out and nothing ever ends it, so call it from a blocking job only.
#include <filesystem>
#include <string>
#include <vector>

#include "ipc/args.hpp"
#include "kit/expected.hpp"

namespace parvel {

class ShellApi;

// Everything one finished run wrote, and how it ended. The runner never judges it: each job
// decides what a non-zero code or an empty output means.
struct FfmpegOutput {
    Bytes stdout_bytes;
    Bytes stderr_bytes;
    // The exit code; a run ended by a signal reports 128 plus the signal.
    int exit_code = 0;
};

// The program inside the resource folder: "ffmpeg/ffmpeg", else "ffmpeg" at its top; the first
// that is a regular file (through links). Never PATH. Fails with the missing-program message.
Expected<std::filesystem::path> find_ffmpeg(const std::filesystem::path& resource_dir);

// Whom a run must give way to. Derived pictures (thumbnails, posters) are made while the user
// pans the canvas: they run behind the page's own work; jobs the user waits on run as usual.
enum class FfmpegPriority { Normal, Background };

// Runs ffmpeg with "-nostdin -hide_banner -loglevel error -y" and then `job_args`, standard input
// on the null device, both outputs drained together into memory. Fails with a message when
// ffmpeg is missing or cannot be started; any exit code is an FfmpegOutput. A failed read of an
// output pipe ends the calling job abnormally (throws).
Expected<FfmpegOutput> run_ffmpeg(const ShellApi& shell, const std::vector<std::string>& job_args,
                                  FfmpegPriority priority = FfmpegPriority::Normal);

}  // namespace parvel
