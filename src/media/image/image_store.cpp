#include "media/image/image_store.hpp"

#include "media/media_commands.hpp"
#include "media/media_jobs.hpp"
#include "media/url_fetch.hpp"

namespace parvel {
namespace {

constexpr std::chrono::seconds kDownloadTimeout{60};
constexpr std::uint64_t kDownloadLimit = 50ull * 1024 * 1024;

SavedMedia download_image(const ShellApi& shell, const UrlImport& import) {
    return download_image_task(shell, import.url, import.ext, import.workflow_id);
}

}  // namespace

const MediaKind& image_kind() {
    static const MediaKind kind{
        .folder = "images",
        .import_command = "save_image",
        .bytes_command = "save_image_bytes",
        .url_command = "save_image_from_url",
        .import_default_ext = "png",
        .bytes_default_ext = "png",
        .bytes_ext_rule = ExtRule::TrimThenDefault,
        .default_name_stem = "generated",
        .empty_data_refusal = "图片数据为空",
        .create_folder_failed = "创建图片目录失败",
        .save_failed = "保存图片失败",
        .save_task = "图片保存",
        .download_task = "图片下载",
        .url_reads_name = false,
        .download = download_image,
    };
    return kind;
}

std::vector<CommandEntry> image_store_commands() {
    return media_commands(image_kind());
}

SavedMedia store_image_bytes(const ShellApi& shell, std::string_view workflow_id,
                             std::span<const std::uint8_t> data, std::string_view ext,
                             std::string_view name) {
    return store_media_bytes(image_kind(), shell, workflow_id, data, ext, name);
}

SavedMedia download_image_task(const ShellApi& shell, const std::string& url, std::string_view ext,
                               std::string_view workflow_id) {
    const DownloadedBody body =
        download_body(url, {kDownloadTimeout, kDownloadLimit, "下载图片失败", "读取图片数据失败"});
    std::string chosen_ext(ext);
    if (body.content_type) {
        if (auto typed = image_ext_from_content_type(*body.content_type))
            chosen_ext = std::move(*typed);
    }
    return store_media_bytes(image_kind(), shell, workflow_id, body.content(), chosen_ext, "");
}

}  // namespace parvel
