/*
 * Holds, as string_view constants, the exact texts that the workflow-file commands reply with. The
 * task names come first, then the failure texts for each command group, then causes the program
 * produces itself. As text_reads.cpp and workflow_removal.cpp show, a failure text is passed to
 * with_cause together with an underlying cause, and the causes at the end fill that cause slot
 * when no system error applies.
 */
#pragma once
// Texts the workflow-file commands answer with, byte for byte.
#include <string_view>

namespace parvel::workflow_files_text {

// Task names: a job that ends abnormally answers "<task>任务失败: <cause>".
inline constexpr std::string_view kReadTask = "读取";
inline constexpr std::string_view kIndexTask = "块索引";
inline constexpr std::string_view kDeleteTask = "删除";
inline constexpr std::string_view kDownloadTask = "下载";

// Used by read_text_file and read_text_range, each paired through with_cause with an error or with
// one of the causes at the end.
inline constexpr std::string_view kReadFileFailed = "读取文件失败";
// read_text_range checks this limit before its job starts, so an oversized request fails without
// touching the file.
inline constexpr std::string_view kRangeTooLarge = "单次读取区间过大";
inline constexpr std::string_view kOpenFailed = "打开文件失败";
inline constexpr std::string_view kMetadataFailed = "读取文件信息失败";
inline constexpr std::string_view kSeekFailed = "定位失败";
inline constexpr std::string_view kReadFailed = "读取失败";

inline constexpr std::string_view kTextTooLarge = "文本文件过大,无法建块索引";
inline constexpr std::string_view kReadTextFailed = "读取文本失败";

inline constexpr std::string_view kInvalidMd5 = "非法的 md5";
inline constexpr std::string_view kInvalidExt = "非法的扩展名";
inline constexpr std::string_view kInvalidKind = "非法的媒体类别";
inline constexpr std::string_view kDeleteMediaFailed = "删除素材失败";
inline constexpr std::string_view kDeleteScriptFailed = "删除文本失败";
inline constexpr std::string_view kEmptyPath = "源或目标路径为空";
inline constexpr std::string_view kDownloadFailed = "下载文件失败";

// remove_workflow builds its refusal as prefix, then the workflow id, then the suffix, with
// nothing between them.
inline constexpr std::string_view kWorkflowOpenPrefix = "工作流 ";
inline constexpr std::string_view kWorkflowOpenSuffix = " 正在其他窗口打开,请先关闭后再删除";
inline constexpr std::string_view kRemoveWorkflowFailed = "删除工作流目录失败";

inline constexpr std::string_view kCanvasBackupTask = "画布备份";
inline constexpr std::string_view kCanvasBackupPrefix = "canvas.before-repair-";
inline constexpr std::string_view kCanvasFileMissing = "画布文件不存在";
inline constexpr std::string_view kCanvasBackupFailed = "备份画布文件失败";

// Causes of our own, after the prefixes above.
inline constexpr std::string_view kNotUtf8 = "文本不是 UTF-8 编码,为免乱码不读出";
// read_text_file gives this when UTF-16 decoding is not well formed, since it refuses any text
// that would need replacement characters.
inline constexpr std::string_view kNotUtf16 = "UTF-16 文本有残缺的字符,为免乱码不读出";
// Chosen over kNotUtf8 when the bytes are valid UTF-8 but the encoding check still judged them
// Other.
inline constexpr std::string_view kPartlyUtf16 = "文本只有一部分像 UTF-16,说不准是哪种编码,为免乱码不读出";
// Given when a read returns fewer bytes than the size promised, or when a mapped file reports that
// it was truncated.
inline constexpr std::string_view kFileShrank = "the file became shorter while it was read";
inline constexpr std::string_view kCanvasBackupNamesTaken = "every name of this second is taken";

}  // namespace parvel::workflow_files_text
