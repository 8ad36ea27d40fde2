/*
 * Defines the video kind that drives the generic media commands, with a download of up to 2 GiB
 * for imports by URL, and a byte saver that stores under that kind.
 */
#include "media/video/video_store.hpp"

#include "media/media_commands.hpp"
#include "media/media_jobs.hpp"
#include "media/url_fetch.hpp"

namespace parvel {
namespace {

// This is 2048 MiB, which over_limit_message reports as "2048 MB".
constexpr std::uint64_t kDownloadLimit = 2048ull * 1024 * 1024;

SavedMedia download_video(const ShellApi& shell, const UrlImport& import) {
    // The default media timeout and messages apply, and an empty body is refused before anything
    // is stored.
    const DownloadedBody body = fetch_url_bytes(import.url, kDownloadLimit);
    return store_media_bytes(video_kind(), shell, import.workflow_id, body.content(), import.ext,
                             import.name);
}

}  // namespace

const MediaKind& video_kind() {
    // Built once, on the first call; every caller gets the same object, which media_commands and
    // the savers read.
    static const MediaKind kind{
        .folder = "videos",
        .import_command = "save_video",
        .bytes_command = "save_video_bytes",
        .url_command = "save_video_from_url",
        .import_default_ext = "mp4",
        .bytes_default_ext = "mp4",
        .bytes_ext_rule = ExtRule::LowerThenDefault,
        .default_name_stem = "clip",
        .empty_data_refusal = "",
        .create_folder_failed = "创建视频目录失败",
        .save_failed = "保存视频失败",
        .save_task = "视频保存",
        .download_task = "视频下载",
        .url_reads_name = true,
        .download = download_video,
    };
    return kind;
}

std::vector<CommandEntry> video_store_commands() {
    return media_commands(video_kind());
}

SavedMedia store_video_bytes(const ShellApi& shell, std::string_view workflow_id,
                             std::span<const std::uint8_t> data, std::string_view ext,
                             std::string_view name) {
    return store_media_bytes(video_kind(), shell, workflow_id, data, ext, name);
}

}  // namespace parvel
