/*
 * Builds the clipboard messages that splice in a number or text; the fixed ones are constants in
 * the header. Each function only concatenates: format ids and counts go through std::to_string,
 * sizes appear as "WxH" via dimensions, and causes, paths and errors are appended unchanged.
 */
#include "clipboard/messages.hpp"

namespace parvel::clipboard_text {
namespace {

std::string dimensions(std::int64_t width, std::int64_t height) {
    // 1920 by 1080 gives "1920x1080"; a negative value keeps its sign.
    return std::to_string(width) + "x" + std::to_string(height);
}

}  // namespace

std::string global_alloc_failed(platform::ClipboardFormat format) {
    return "GlobalAlloc 失败(格式 " + std::to_string(format) + ")";
}

std::string global_lock_failed(platform::ClipboardFormat format) {
    return "GlobalLock 失败(格式 " + std::to_string(format) + ")";
}

std::string set_data_failed(platform::ClipboardFormat format) {
    return "SetClipboardData 失败(格式 " + std::to_string(format) + ")";
}

std::string extra_format_failed_line(platform::ClipboardFormat format, std::string_view message) {
    return "[clipboard] 附加格式 " + std::to_string(format) +
           " 挂载失败(保底格式不受影响):" + std::string(message);
}

std::string files_done_line(std::size_t staged_count) {
    return "[clipboard] 多选档:CF_HDROP(" + std::to_string(staged_count) +
           " 个真文件)+ 自定义载荷格式";
}

std::string file_paths_written_line(std::size_t count) {
    return "[clipboard] 已写入 CF_HDROP:" + std::to_string(count) + " 个文件路径";
}

// The link error, the copy error and the source path appear in that order.
std::string staging_failed_line(std::string_view link_error, std::string_view copy_error,
                                std::string_view source_path) {
    return "[clipboard] 暂存失败(硬链接:" + std::string(link_error) +
           ";复制:" + std::string(copy_error) + "),退回源路径:" + std::string(source_path);
}

std::string image_size_zero(std::int64_t width, std::int64_t height) {
    return "图片尺寸为 0:" + dimensions(width, height);
}

std::string image_too_large(std::int64_t width, std::int64_t height) {
    return "图片过大,不建位图:" + dimensions(width, height);
}

std::string image_decode_failed(std::string_view cause, std::string_view path) {
    return "图片解码失败(" + std::string(cause) + "):" + std::string(path);
}

}  // namespace parvel::clipboard_text
