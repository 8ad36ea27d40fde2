/*
 * Fragments are joined with variable parts where they are used. A busy message is kBusyHead, the
 * editor's label and kBusyTail; a time-out is the label, kTimedOutMiddle, the minutes and
 * kTimedOutTail. Changing a fragment changes every message built from it.
 */
#pragma once
// The texts the editor bridge shows, byte for byte.
#include <string>
#include <string_view>

namespace parvel::editor_bridge_text {

inline constexpr std::string_view kMissingProgram =
    "找不到内置的 bridge.exe(安装包不完整,或还没编译)。";
inline constexpr std::string_view kMissingProgramHint =
    "开发时:先编译 bridge 程序,再把产物复制到应用资源目录的 bridge/bridge";
inline constexpr std::string_view kBusyHead = "上一次「打开";
inline constexpr std::string_view kBusyTail = "」还在跑,等它结束再点。";
inline constexpr std::string_view kCannotStart = "无法执行 bridge.exe(";
inline constexpr std::string_view kWaitFailed = "等待 bridge.exe 退出时出错";
inline constexpr std::string_view kTimedOutMiddle = "这边 ";
inline constexpr std::string_view kTimedOutTail = " 分钟没有收尾,已终止这次调用。";
inline constexpr std::string_view kSilentExitHead = "bridge.exe 异常退出(退出码 ";
inline constexpr std::string_view kSilentExitTail = "),没有任何输出。";
inline constexpr std::string_view kTailEllipsis = "…";

inline constexpr std::string_view kUnnamedProjectHead = "当前工作流还没有名字,没法在";
inline constexpr std::string_view kUnnamedProjectMiddle = "里对应一个";
inline constexpr std::string_view kProjectWord = "项目";
inline constexpr std::string_view kUnnamedProjectTail = "。";
// Preceded by a media list's label and followed by the rejected name.
inline constexpr std::string_view kBadMediaName = "名不能为空、也不能带路径分隔符: ";
inline constexpr std::string_view kVideosLabel = "视频";
inline constexpr std::string_view kImagesLabel = "图片";
inline constexpr std::string_view kAudiosLabel = "音频";
// kPayloadFailed and kJobFailed are prefixes that with_cause joins to an exception's text.
inline constexpr std::string_view kPayloadFailed = "拼不出 bridge 的载荷";
inline constexpr std::string_view kJobFailed = "任务线程出错";

}  // namespace parvel::editor_bridge_text
