#include "media/media_kind.hpp"

#include <array>

#include "media/image/image_store.hpp"
#include "media/media_jobs.hpp"
#include "media/script/script_store.hpp"

namespace parvel {
namespace {

constexpr std::uint64_t kMiB = 1024ull * 1024;
using enum ExtRule;

// One row a kind, in the order of MediaKindId: folder; commands; extensions and names; texts;
// jobs, whether the URL import reads a name, and the download limit.
const std::array<MediaKind, 4> kKinds = {{
    {"images", "save_image", "save_image_bytes", "save_image_from_url", "png", "png", TrimThenDefault, "generated",
     "图片数据为空", "创建图片目录失败", "保存图片失败", "图片保存", "图片下载", import_media_file, download_image, false, 0},
    {"videos", "save_video", "save_video_bytes", "save_video_from_url", "mp4", "mp4", LowerThenDefault, "clip", "",
     "创建视频目录失败", "保存视频失败", "视频保存", "视频下载", import_media_file, download_media, true, 2048 * kMiB},
    {"audio", "save_audio", "save_audio_bytes", "save_audio_from_url", "mp3", "m4a", TrimThenDefault, "generated",
     "音频数据为空", "创建音频目录失败", "保存音频失败", "音频保存", "音频下载", import_media_file, download_media, true, 500 * kMiB},
    {"scripts", "save_script", "save_script_bytes", "", "txt", "txt", TrimThenDefault, "script",
     "文本数据为空", "创建文本目录失败", "保存文本失败", "文本保存", "", import_script, nullptr, false, 0},
}};

}  // namespace

const MediaKind& media_kind(MediaKindId id) { return kKinds[static_cast<std::size_t>(id)]; }

std::span<const MediaKind> media_kinds() { return kKinds; }

}  // namespace parvel
