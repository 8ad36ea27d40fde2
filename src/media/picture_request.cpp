/*
 * Validates a picture request and offers the file helpers its jobs share. read_picture_request
 * checks the workflow id, the digest and the extension. It builds the source path in the kind's
 * folder and the workflow's "thumbs" folder, and fails when the source is not a regular file. The
 * other helpers serve the thumbnail jobs: path checks, creating the folder, the ffmpeg scale
 * filter and JPEG quality, and the final rename.
 */
#include "media/picture_request.hpp"

#include <system_error>

#include "media/content/content_store.hpp"
#include "kit/digest.hpp"
#include "kit/os_error.hpp"
#include "kit/text.hpp"
#include "workflow/workflow.hpp"

namespace parvel {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kBadMd5 = "非法的 md5";
constexpr std::string_view kBadExt = "非法的扩展名";
constexpr size_t kMaxExtLength = 5;

}  // namespace

PictureRequest read_picture_request(CommandCall& call, const PictureSource& kind) {
    const std::string workflow_id = call.args.text("workflowId");
    const std::string md5 = call.args.text("md5");
    const std::string ext = call.args.text("ext");
    require_workflow_id(workflow_id);
    if (!is_md5_hex(md5)) fail(std::string(kBadMd5));
    std::string lower_ext = to_lower_unicode(ext);
    // After lower-casing, the extension must be 1 to 5 ASCII letters or digits, which keeps it
    // safe to splice into a file name.
    if (lower_ext.empty() || lower_ext.size() > kMaxExtLength || !is_ascii_alnum(lower_ext)) {
        fail(std::string(kBadExt));
    }

    PictureRequest request;
    // Stored names are lower-case and this file system tells case apart.
    request.md5 = ascii_lower(md5);
    request.ext = std::move(lower_ext);
    const fs::path workflow = workflow_dir(call.shell, workflow_id);
    request.source = workflow / kind.media_folder / (request.md5 + "." + request.ext);
    request.thumbs_dir = workflow / "thumbs";
    if (!is_regular_file_at(request.source)) {
        fail(std::string(kind.missing_source) + path_to_utf8_lossy(request.source));
    }
    return request;
}

bool is_utf8_path(const fs::path& path) {
    return is_valid_utf8(path.native());
}

bool is_regular_file_at(const fs::path& path) {
    std::error_code ec;
    // Missing or unreadable paths answer false rather than throwing.
    return fs::is_regular_file(path, ec);
}

void create_thumbs_dir(const fs::path& dir, std::string_view failure) {
    std::error_code ec;
    // An existing folder is not an error; a missing workflow folder is, since only the last level
    // is created.
    fs::create_directory(dir, ec);  // in the workflow's folder, which must exist
    if (ec) fail(with_cause(failure, os_error_text(ec)));
}

std::string picture_scale_filter() {
    const std::string bound = std::to_string(kPictureBound);
    // Only shrinks, keeping the aspect ratio. With a bound of 512, a 2000 by 1000 image becomes
    // 512 by 256, while a 300 by 200 image keeps its size.
    return "scale='min(" + bound + ",iw)':'min(" + bound +
           ",ih)':force_original_aspect_ratio=decrease";
}

void push_jpeg_quality(std::vector<std::string>& args) {
    args.push_back("-q:v");
    args.push_back("4");
}

void move_picture_into_place(const fs::path& temp, const fs::path& target,
                             std::string_view failure) {
    std::error_code ec;
    // On success the temporary name is gone, so nothing is left to clean.
    fs::rename(temp, target, ec);
    if (!ec) return;
    // The temporary file is removed even when another job's picture is then accepted.
    remove_quietly(temp);
    // Another job for the same digest may have placed its picture first.
    if (is_regular_file_at(target)) return;
    fail(with_cause(failure, os_error_text(ec)));
}

void remove_quietly(const fs::path& path) {
    std::error_code ignored;
    fs::remove(path, ignored);
}

}  // namespace parvel
