/*
 * Makes a video's poster frame on demand. The command checks the request and answers at once with
 * an existing poster; otherwise it runs make_poster_task as a job. The task has ffmpeg write a
 * scaled JPEG into a temporary file in the thumbs folder, trying each seek of kSeeks in turn, and
 * moves the first good result over the target.
 */
#include "media/video/video_poster.hpp"

#include "media/ffmpeg/ffmpeg_runner.hpp"
#include "media/ffmpeg/ffmpeg_text.hpp"
#include "media/content/content_store.hpp"
#include "platform/temp_file.hpp"
#include "media/picture_request.hpp"

namespace parvel {
namespace fs = std::filesystem;

namespace {

constexpr PictureSource kVideoSource{"videos", "视频文件不存在: "};
constexpr std::string_view kTask = "海报";
constexpr std::string_view kFolderFailed = "创建海报目录失败";
constexpr std::string_view kSourceNotUtf8 = "视频路径不是合法 UTF-8";
constexpr std::string_view kTempNotUtf8 = "临时文件路径不是合法 UTF-8";
constexpr std::string_view kAllAttemptsFailed = "ffmpeg 抽首帧失败: ";
constexpr std::string_view kPlaceFailed = "海报落盘失败";
constexpr std::string_view kPosterSuffix = ".poster.jpg";

// Seek positions tried in order: a frame a second in avoids black openings; a clip shorter
// than that still has its first frame.
constexpr std::string_view kSeeks[] = {"1.000", "0.000"};

Reply ensure_video_poster(CommandCall& call) {
    const PictureRequest request = read_picture_request(call, kVideoSource);
    const fs::path target = request.thumbs_dir / (request.md5 + std::string(kPosterSuffix));
    // A poster already in place is answered without running ffmpeg.
    if (is_regular_file_at(target)) return Json(path_to_utf8_lossy(target));
    return Json(run_job(kTask, [&] {
        return make_poster_task(call.shell, request.source, request.thumbs_dir, request.md5,
                                target);
    }));
}

}  // namespace

std::string make_poster_task(const ShellApi& shell, const fs::path& source,
                             const fs::path& thumbs_dir, const std::string& md5,
                             const fs::path& target) {
    create_thumbs_dir(thumbs_dir, kFolderFailed);
    const fs::path temp = thumbs_dir / (md5 + ".poster" + platform::temp_suffix() + ".jpg");
    // Both paths go to ffmpeg as text, so each must be valid UTF-8; both are checked before any
    // attempt.
    if (!is_utf8_path(source)) fail(std::string(kSourceNotUtf8));
    if (!is_utf8_path(temp)) fail(std::string(kTempNotUtf8));
    const std::string scale = picture_scale_filter();

    std::string last_failure;
    for (std::string_view seek : kSeeks) {
        // Each attempt first removes what an earlier one left, so only a file this attempt wrote
        // can count as success.
        remove_quietly(temp);
        std::vector<std::string> args = {"-threads",      "1",   "-ss", std::string(seek), "-i",
                                         source.string(), "-vf", scale, "-frames:v",       "1"};
        push_jpeg_quality(args);
        args.push_back(temp.string());
        auto run = run_ffmpeg(shell, args, FfmpegPriority::Background);
        // A run that could not start keeps its error and the next seek is tried; a run that exits
        // nonzero or writes no file keeps its standard error instead.
        if (!run) {
            last_failure = run.error();
            continue;
        }
        if (run->exit_code == 0 && is_regular_file_at(temp)) {
            move_picture_into_place(temp, target, kPlaceFailed);
            return path_to_utf8_lossy(target);
        }
        last_failure = stderr_text(run->stderr_bytes);
    }
    // After the last attempt the temporary file is removed, and the failure carries only the last
    // attempt's text.
    remove_quietly(temp);
    fail(std::string(kAllAttemptsFailed) + last_failure);
}

std::vector<CommandEntry> video_poster_commands() {
    return {{"ensure_video_poster", RunMode::Task, ensure_video_poster}};
}

}  // namespace parvel
