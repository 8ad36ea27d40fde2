/*
 * Serves ensure_image_thumbnail for stored images. The request is read and validated first; a
 * thumbnail already at the target path is answered at once. Otherwise a job answers with the
 * source itself when its probed size fits kPictureBound. Failing that, it runs ffmpeg into a
 * temporary file in the thumbs folder and renames that file onto the target. The thumbnail's name
 * is the digest plus "jpg" for JPEG sources and "png" for all others.
 */
#include "media/image/image_thumbnail.hpp"

#include <algorithm>

#include "media/ffmpeg/ffmpeg_runner.hpp"
#include "media/ffmpeg/ffmpeg_text.hpp"
#include "media/content/content_store.hpp"
#include "media/image/image_probe.hpp"
#include "platform/temp_file.hpp"
#include "media/picture_request.hpp"

namespace parvel {
namespace fs = std::filesystem;

namespace {

constexpr PictureSource kImageSource{"images", "原图不存在: "};
constexpr std::string_view kTask = "缩略图";
constexpr std::string_view kFolderFailed = "创建缩略图目录失败";
constexpr std::string_view kSourceNotUtf8 = "原图路径不是合法 UTF-8";
constexpr std::string_view kTempNotUtf8 = "临时文件路径不是合法 UTF-8";
constexpr std::string_view kFfmpegFailed = "ffmpeg 生成缩略图失败: ";
constexpr std::string_view kPlaceFailed = "缩略图落盘失败";

bool small_enough(const fs::path& source) {
    const auto size = probe_image_size(source);
    // An image whose size cannot be probed counts as not small and goes through ffmpeg.
    return size && std::max(size->width, size->height) <= static_cast<std::uint32_t>(kPictureBound);
}

Reply ensure_image_thumbnail(CommandCall& call) {
    const PictureRequest request = read_picture_request(call, kImageSource);
    const std::string thumb_ext = thumbnail_ext(request.ext);
    const fs::path target = request.thumbs_dir / (request.md5 + "." + thumb_ext);
    // An existing thumbnail is answered without starting a job, so repeated requests cost one file
    // check.
    if (is_regular_file_at(target)) return Json(path_to_utf8_lossy(target));
    return Json(run_job(kTask, [&] {
        return make_thumbnail_task(call.shell, request.source, request.thumbs_dir, request.md5,
                                   thumb_ext, target);
    }));
}

}  // namespace

std::string thumbnail_ext(const std::string& lower_ext) {
    // Both "jpg" and "jpeg" give "jpg"; "webp", "gif" and any other extension give "png".
    return lower_ext == "jpg" || lower_ext == "jpeg" ? "jpg" : "png";
}

std::string make_thumbnail_task(const ShellApi& shell, const fs::path& source,
                                const fs::path& thumbs_dir, const std::string& md5,
                                const std::string& thumb_ext, const fs::path& target) {
    // The small-image check comes before the folder is created, so small images never create a
    // "thumbs" folder.
    if (small_enough(source)) return path_to_utf8_lossy(source);
    create_thumbs_dir(thumbs_dir, kFolderFailed);
    // ffmpeg writes to a separate name, and only the final rename makes a picture appear under the
    // target name.
    const fs::path temp = thumbs_dir / (md5 + platform::temp_suffix() + "." + thumb_ext);
    // Both paths are passed to ffmpeg as text, so a path that is not valid UTF-8 is refused before
    // the run.
    if (!is_utf8_path(source)) fail(std::string(kSourceNotUtf8));
    if (!is_utf8_path(temp)) fail(std::string(kTempNotUtf8));

    std::vector<std::string> args = {
        "-threads", "1", "-i", source.string(), "-vf", picture_scale_filter(), "-frames:v", "1"};
    if (thumb_ext == "jpg") push_jpeg_quality(args);
    args.push_back(temp.string());

    auto run = run_ffmpeg(shell, args, FfmpegPriority::Background);
    if (!run) fail(run.error());
    // A nonzero exit removes the partial temporary file before failing, with ffmpeg's stderr
    // appended to the message.
    if (run->exit_code != 0) {
        remove_quietly(temp);
        fail(std::string(kFfmpegFailed) + stderr_text(run->stderr_bytes));
    }
    move_picture_into_place(temp, target, kPlaceFailed);
    return path_to_utf8_lossy(target);
}

std::vector<CommandEntry> image_thumbnail_commands() {
    return {{"ensure_image_thumbnail", RunMode::Task, ensure_image_thumbnail}};
}

}  // namespace parvel
