/*
 * Registers three task commands that cut new media from a video with ffmpeg and store it through
 * the byte savers. Each command reads its arguments and checks them before any job starts, then
 * runs its task inside run_job. A task runs ffmpeg through run_or_fail, turns a nonzero exit or
 * empty output into a failure, and stores the bytes under the image, audio or video kind. A frame
 * and an audio track come back on ffmpeg's standard output, while a trimmed segment is written to
 * a file in a private temporary folder and read back.
 */
#include "media/video/video_jobs.hpp"

#include <system_error>

#include "media/ffmpeg/ffmpeg_runner.hpp"
#include "media/ffmpeg/ffmpeg_text.hpp"
#include "media/media_jobs.hpp"
#include "platform/temp_file.hpp"
#include "workflow/workflow.hpp"
#include "platform/files.hpp"
#include "platform/paths.hpp"
#include "platform/private_dir.hpp"

namespace parvel {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kVideoMissing = "视频文件不存在: ";
constexpr std::string_view kFrameFailed = "ffmpeg 抽帧失败(时间 ";
constexpr std::string_view kNoFrame = "ffmpeg 未输出任何帧数据";
constexpr std::string_view kAudioFailed = "ffmpeg 抽音轨失败: ";
constexpr std::string_view kNoAudio = "ffmpeg 未输出任何音频数据";
constexpr std::string_view kNoSoundTrack = "视频没有音轨";
// What ffmpeg says when none of the input's streams is left for the output: with the picture
// dropped, the video has no sound track ("Output file #0 does not contain any stream").
constexpr std::string_view kNoStreamLeft = "does not contain any stream";
constexpr std::string_view kTrimFailed = "ffmpeg 裁剪失败: ";
constexpr std::string_view kNoTrim = "ffmpeg 未输出任何视频数据";
constexpr std::string_view kBadSegment = "裁剪区间非法: start=";
constexpr std::string_view kTrimDirFailed = "创建裁剪临时目录失败";
constexpr std::string_view kTrimReadFailed = "读取裁剪结果失败";

constexpr std::string_view kFrameTask = "视频抽帧";
constexpr std::string_view kAudioTask = "音频提取";
constexpr std::string_view kTrimTask = "视频裁剪";

// Shorter segments are refused; exactly this long passes.
constexpr double kMinSegment = 0.2;

// Only this readability test: a folder passes and is left to ffmpeg.
void require_video(const std::string& video_path) {
    // A path whose status cannot be read, or that does not exist, fails with the message followed
    // by the path.
    std::error_code ec;
    const auto status = fs::status(video_path, ec);
    if (ec || !fs::exists(status)) fail(std::string(kVideoMissing) + video_path);
}

FfmpegOutput run_or_fail(const ShellApi& shell, const std::vector<std::string>& args) {
    // Only a failure to run ffmpeg is raised here; a nonzero exit code comes back in the output
    // for each task to word.
    auto run = run_ffmpeg(shell, args);
    if (!run) fail(run.error());
    return std::move(*run);
}

Bytes read_trimmed(const fs::path& path) {
    Bytes bytes;
    // Reserving a known size up front lets the 1 MiB chunks append without regrowing; an unknown
    // size just skips the reserve.
    if (auto size = platform::metadata_size(path)) bytes.reserve(*size);
    const auto read = platform::read_file_in_chunks(path, 1024 * 1024, [&bytes](auto piece) {
        bytes.insert(bytes.end(), piece.begin(), piece.end());
    });
    if (!read) fail(with_cause(kTrimReadFailed, read.error()));
    return bytes;
}

Reply extract_video_frame(CommandCall& call) {
    const std::string workflow_id = call.args.text("workflowId");
    const std::string video_path = call.args.text("videoPath");
    const double time = call.args.number("time");
    const std::string name = call.args.text("name");
    // The workflow id and the video are checked before the job, so bad input fails at once without
    // running ffmpeg.
    require_workflow_id(workflow_id);
    require_video(video_path);
    return serialize_saved_media(run_job(kFrameTask, [&] {
        return extract_frame_task(call.shell, workflow_id, video_path, time, name);
    }));
}

Reply extract_video_audio(CommandCall& call) {
    const std::string workflow_id = call.args.text("workflowId");
    const std::string video_path = call.args.text("videoPath");
    const std::string name = call.args.text("name");
    require_workflow_id(workflow_id);
    require_video(video_path);
    return serialize_saved_media(run_job(
        kAudioTask, [&] { return extract_audio_task(call.shell, workflow_id, video_path, name); }));
}

Reply trim_video_segment(CommandCall& call) {
    const std::string workflow_id = call.args.text("workflowId");
    const std::string video_path = call.args.text("videoPath");
    const double start = call.args.number("start");
    const double end = call.args.number("end");
    const std::string name = call.args.text("name");
    require_workflow_id(workflow_id);
    // A segment must end after it starts and last at least kMinSegment: start 5 and end 5.1 are
    // refused, start 0 and end 0.2 pass.
    if (end <= start || end - start < kMinSegment) {
        fail(std::string(kBadSegment) + plain_number_text(start) +
             ", end=" + plain_number_text(end));
    }
    return serialize_saved_media(run_job(kTrimTask, [&] {
        return trim_video_task(call.shell, workflow_id, video_path, start, end, name);
    }));
}

}  // namespace

SavedMedia extract_frame_task(const ShellApi& shell, const std::string& workflow_id,
                              const std::string& video_path, double time, const std::string& name) {
    // -ss before -i seeks in the input, and image2pipe with the PNG codec writes the single frame
    // to standard output instead of a file.
    const std::string at = time_text(time);
    const FfmpegOutput out = run_or_fail(shell, {"-ss", at, "-i", video_path, "-frames:v", "1",
                                                 "-f", "image2pipe", "-c:v", "png", "-"});
    if (out.exit_code != 0) {
        // The failure names the seek time as written for ffmpeg, then ffmpeg's error text.
        fail(std::string(kFrameFailed) + at +
             "s): " + stderr_text_or_placeholder(out.stderr_bytes));
    }
    if (out.stdout_bytes.empty()) fail(std::string(kNoFrame));
    return store_media_bytes(media_kind(MediaKindId::Image), shell, workflow_id, out.stdout_bytes, "png",
                             name);
}

SavedMedia extract_audio_task(const ShellApi& shell, const std::string& workflow_id,
                              const std::string& video_path, const std::string& name) {
    // An MP4 written to a pipe cannot be seeked back to for its index, so the index goes first
    // and the track follows in fragments.
    const FfmpegOutput out =
        run_or_fail(shell, {"-i", video_path, "-vn", "-c:a", "aac", "-movflags",
                            "+frag_keyframe+empty_moov", "-f", "ipod", "-"});
    if (out.exit_code != 0) {
        const std::string error = stderr_text_or_placeholder(out.stderr_bytes);
        const bool silent = error.find(kNoStreamLeft) != std::string::npos;
        // Any other error keeps ffmpeg's own text after the common prefix.
        fail(std::string(kAudioFailed) + (silent ? std::string(kNoSoundTrack) : error));
    }
    if (out.stdout_bytes.empty()) fail(std::string(kNoAudio));
    // The ipod format is ffmpeg's M4A flavour of MP4, hence the "m4a" extension.
    return store_media_bytes(media_kind(MediaKindId::Audio), shell, workflow_id, out.stdout_bytes, "m4a",
                             name);
}

SavedMedia trim_video_task(const ShellApi& shell, const std::string& workflow_id,
                           const std::string& video_path, double start, double end,
                           const std::string& name) {
    // -t after -i limits how much is written from the seek point, so it takes end minus start:
    // start 2.5 and end 7.5 give a 5 second duration.
    const std::string duration = time_text(end - start);
    const std::string from = time_text(start);
    // ffmpeg writes the segment by name: into a folder nobody else can enter.
    auto dir = platform::PrivateDir::create(platform::temp_dir(), "parvel2-trim-");
    if (!dir) fail(with_cause(kTrimDirFailed, dir.error()));
    const fs::path temp = dir->path() / ("parvel2-trim-" + platform::process_unique_stamp() + ".mp4");

    // Video and audio are re-encoded. "-map 0:a:?" makes the audio optional, so a video without
    // sound still trims, and -y overwrites without asking.
    const FfmpegOutput out = run_or_fail(
        shell, {"-ss", from, "-i", video_path, "-t", duration, "-c:v", "libx264", "-c:a", "aac",
                "-map", "0:v:0", "-map", "0:a:?", "-y", path_to_utf8_lossy(temp)});
    if (out.exit_code != 0) {
        fail(std::string(kTrimFailed) + stderr_text_or_placeholder(out.stderr_bytes));
    }
    // The whole file is read into memory, and an empty one is refused before storing.
    const Bytes segment = read_trimmed(temp);
    if (segment.empty()) fail(std::string(kNoTrim));
    return store_media_bytes(media_kind(MediaKindId::Video), shell, workflow_id, segment, "mp4", name);
}

std::vector<CommandEntry> video_job_commands() {
    return {
        {"extract_video_frame", RunMode::Task, extract_video_frame},
        {"extract_video_audio", RunMode::Task, extract_video_audio},
        {"trim_video_segment", RunMode::Task, trim_video_segment},
    };
}

}  // namespace parvel
