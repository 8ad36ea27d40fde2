/*
 * Stores an image downloaded from a URL, preferring the extension named by the answer's
 * Content-Type over the one the caller wished.
 */
#include "media/image/image_store.hpp"

#include "media/media_jobs.hpp"
#include "media/url_fetch.hpp"

namespace parvel {
namespace {

constexpr std::chrono::seconds kDownloadTimeout{60};
constexpr std::uint64_t kDownloadLimit = 50ull * 1024 * 1024;

}  // namespace

SavedMedia download_image(const MediaKind& kind, const ShellApi& shell, const UrlImport& import) {
    const DownloadedBody body =
        download_body(import.url, {bounded_timeout(kDownloadTimeout, import.time_left),
                                   kDownloadLimit, "下载图片失败", "读取图片数据失败"});
    std::string chosen_ext(import.ext);
    // Without a Content-Type, or with one that image_ext_from_content_type rejects, import.ext
    // stays in place. The byte saver still checks whichever extension is chosen.
    if (body.content_type) {
        if (auto typed = image_ext_from_content_type(*body.content_type))
            chosen_ext = std::move(*typed);
    }
    // The empty name makes the display name the kind's default stem plus the chosen extension.
    return store_media_bytes(kind, shell, import.workflow_id, body.content(), chosen_ext, "");
}

}  // namespace parvel
