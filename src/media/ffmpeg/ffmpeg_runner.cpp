/*
 * Finds the ffmpeg program shipped in the resource folder and runs one job with it, collecting
 * both outputs and the exit status. run_ffmpeg calls find_ffmpeg, puts the fixed leading options
 * ahead of the job's own arguments, starts the process, drains its outputs and then waits for it.
 * A missing program, or a failed start or wait, comes back as a Failure naming the program path. A
 * failed read of an output throws instead.
 */
#include "media/ffmpeg/ffmpeg_runner.hpp"

#include <stdexcept>

#include "media/content/content_store.hpp"
#include "kit/error.hpp"
#include "platform/paths.hpp"
#include "platform/process.hpp"
#include "shell/shell_api.hpp"

namespace parvel {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kMissingHead = "内置 ffmpeg 缺失(安装包不完整,或被杀毒软件隔离):";
constexpr std::string_view kMissingTail =
    "。发布版不会退回 PATH —— 请重装,或用 tools/ffmpeg-check.mjs 查。";
constexpr std::string_view kCannotRunHead = "无法执行内置 ffmpeg(";
constexpr std::string_view kReadFailed = "读取 ffmpeg 输出失败";

const std::vector<std::string> kLeadingArgs = {"-nostdin", "-hide_banner", "-loglevel", "error",
                                               "-y"};

// Through links; an unreadable entry, a folder or a dangling link is no program.
bool is_program_file(const fs::path& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

std::string cannot_run(const fs::path& program, std::string_view cause) {
    return std::string(kCannotRunHead) + path_to_utf8_lossy(program) + "): " + std::string(cause);
}

}  // namespace

Expected<fs::path> find_ffmpeg(const fs::path& resource_dir) {
    const std::string exe = std::string("ffmpeg") + platform::kExeSuffix;
    const fs::path in_folder = resource_dir / ("ffmpeg/" + exe);
    // The ffmpeg subfolder is tried before the top of the resource folder. When neither holds a
    // regular file, the message names only the subfolder path.
    for (const fs::path& candidate : {in_folder, resource_dir / exe}) {
        if (is_program_file(candidate)) return candidate;
    }
    return Failure{std::string(kMissingHead) + path_to_utf8_lossy(in_folder) +
                   std::string(kMissingTail)};
}

Expected<FfmpegOutput> run_ffmpeg(const ShellApi& shell, const std::vector<std::string>& job_args,
                                  FfmpegPriority priority) {
    auto program = find_ffmpeg(shell.resource_dir());
    if (!program) return Failure{program.error()};

    platform::ProcessSetup setup;
    setup.program = *program;
    setup.args = kLeadingArgs;
    setup.args.insert(setup.args.end(), job_args.begin(), job_args.end());
    setup.stdin_mode = platform::Stdio::Null;
    setup.stdout_mode = platform::Stdio::Pipe;
    setup.stderr_mode = platform::Stdio::Pipe;
    setup.background = priority == FfmpegPriority::Background;
    auto process = platform::Process::start(setup);
    if (!process) return Failure{cannot_run(*program, process.error())};

    // Both pipes are drained before waiting, because waiting first could leave ffmpeg stuck
    // writing to a full pipe.
    process->drain();
    if (const auto& error = process->output_error()) {
        throw std::runtime_error(with_cause(kReadFailed, *error));
    }
    auto status = process->wait();
    if (!status) return Failure{cannot_run(*program, status.error())};
    // code_or_signal gives a run ended by a signal a code as well, so every finished run yields an
    // FfmpegOutput.
    return FfmpegOutput{std::move(process->stdout_bytes()), std::move(process->stderr_bytes()),
                        status->code_or_signal()};
}

}  // namespace parvel
