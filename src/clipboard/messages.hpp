#pragma once
// Every name, message and diagnostic line of the clipboard commands, byte-exact.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/clipboard.hpp"

namespace parvel::clipboard_text {

// Registered formats of the copied-nodes payload: the one written, then the one an earlier
// version wrote, which is still read.
inline constexpr std::string_view kPayloadFormatName = "com.norvane.parvel2-nodes-v1";
inline constexpr std::string_view kLegacyPayloadFormatName = "com.norvane.aiparvel-nodes-v1";

inline constexpr std::string_view kClipboardFolder = "clipboard";
inline constexpr std::string_view kPayloadFileName = "clipboard-nodes.json";
inline constexpr std::string_view kStageFolder = "stage";

// Task names: "<name>任务失败: <cause>" when a job ends abnormally.
inline constexpr std::string_view kWriteTask = "剪贴板写入";
inline constexpr std::string_view kReadTask = "剪贴板读取";

// Placing formats.
inline constexpr std::string_view kNoPaths = "没有要复制的文件路径";
inline constexpr std::string_view kNoValidPaths = "没有有效的文件路径";
inline constexpr std::string_view kOpenFailed = "打开剪贴板失败(可能被其它进程持有)";
inline constexpr std::string_view kEmptyFailed = "清空剪贴板失败";
inline constexpr std::string_view kRegistrationFailed = "自定义载荷格式注册失败";
std::string global_alloc_failed(platform::ClipboardFormat format);
std::string global_lock_failed(platform::ClipboardFormat format);
std::string set_data_failed(platform::ClipboardFormat format);
std::string extra_format_failed_line(platform::ClipboardFormat format, std::string_view message);

// The payload file.
inline constexpr std::string_view kCreateFolderFailed = "创建剪贴板目录失败";
inline constexpr std::string_view kWritePayloadFailed = "写剪贴板载荷失败";

// Tier lines: the success line ends the write, the fallback line is followed by the message.
inline constexpr std::string_view kPayloadOnlyDone =
    "[clipboard] 空白节点档:仅自定义载荷格式(外部粘不到)";
inline constexpr std::string_view kPayloadOnlyFallback =
    "[clipboard] 仅载荷写入失败,回退载荷文件档:";
inline constexpr std::string_view kBitmapFallback =
    "[clipboard] CF_DIB 位图构建失败,回退载荷文件档:";
inline constexpr std::string_view kImageDone =
    "[clipboard] 单图片档:CF_DIB + 自定义载荷格式 + CF_HDROP(真图)";
inline constexpr std::string_view kImageFallback = "[clipboard] 图片三格式写入失败,回退载荷文件档:";
inline constexpr std::string_view kVideoDone =
    "[clipboard] 单视频档:CF_HDROP(真视频)+ 自定义载荷格式";
inline constexpr std::string_view kVideoFallback = "[clipboard] 视频两格式写入失败,回退载荷文件档:";
inline constexpr std::string_view kAudioDone =
    "[clipboard] 单音频档:CF_HDROP(真音频)+ 自定义载荷格式";
inline constexpr std::string_view kAudioFallback = "[clipboard] 音频两格式写入失败,回退载荷文件档:";
inline constexpr std::string_view kTextFileDone =
    "[clipboard] 文件态文本档:CF_HDROP(脚本文件)+ 自定义载荷格式";
inline constexpr std::string_view kTextFileFallback =
    "[clipboard] 文本文件两格式写入失败,回退载荷文件档:";
inline constexpr std::string_view kInlineTextDone =
    "[clipboard] 内联文本档:CF_UNICODETEXT + 自定义载荷格式";
inline constexpr std::string_view kInlineTextFallback =
    "[clipboard] 内联文本两格式写入失败,回退载荷文件档:";
std::string files_done_line(std::size_t staged_count);
inline constexpr std::string_view kFilesFallback =
    "[clipboard] 多文件两格式写入失败,回退载荷文件档:";

// File paths alone.
std::string file_paths_written_line(std::size_t count);
std::string staging_failed_line(std::string_view link_error, std::string_view copy_error,
                                std::string_view source_path);

// The bitmap of a copied image.
inline constexpr std::string_view kImagePathEmpty = "图片路径为空";
inline constexpr std::string_view kImageSizeUnreadable = "读图片尺寸失败";
inline constexpr std::string_view kNoImageDecoder = "没有可用的图片解码器";
std::string image_size_zero(std::int64_t width, std::int64_t height);
std::string image_too_large(std::int64_t width, std::int64_t height);
std::string image_decode_failed(std::string_view cause, std::string_view path);

}  // namespace parvel::clipboard_text
