/*
 * Each constant views a string literal, so it can be kept for the life of the program. Texts
 * ending in ": " are leads that a caller completes with an id or an error text, as
 * workflow_windows.cpp does through its `with` helper. The others are used as they stand, either
 * as whole answers or as log messages placed after kLogPrefix and a tag.
 */
#pragma once
// Texts of the window commands, byte for byte: errors, answers and the player's diagnostic lines.
#include <string_view>

namespace parvel::windows_text {

// Workflow and login windows.
inline constexpr std::string_view kInvalidWorkflowId = "非法 workflow_id: ";
// workflow_windows.cpp completes each lead of this group with the workflow id or with the shell's
// error, so kWorkflowMissing with "wf-12" gives the lead followed by "wf-12".
inline constexpr std::string_view kFocusExistingFailed = "聚焦已存在窗口失败: ";
inline constexpr std::string_view kWorkflowMissing = "工作流不存在: ";
inline constexpr std::string_view kCreateWindowFailed = "创建窗口失败: ";
inline constexpr std::string_view kCloseWindowFailed = "关闭窗口失败: ";
inline constexpr std::string_view kFocusLoginFailed = "聚焦登录窗口失败: ";
inline constexpr std::string_view kCreateLoginFailed = "创建登录窗口失败: ";

// Opening the player.
inline constexpr std::string_view kShowFailed = "show 失败: ";
inline constexpr std::string_view kFocusFailed = "聚焦失败: ";
inline constexpr std::string_view kCreateFailed = "创建失败: ";
// A whole answer and not a lead: it has no trailing ": " to take a cause.
inline constexpr std::string_view kIgnoredInFlight = "ignored (creating in flight)";
inline constexpr std::string_view kReusedLead = "已存在→聚焦 | size=";
inline constexpr std::string_view kReusedTail = "              (若是旧窗口,webview 不会重新加载,关掉再点)";
// These texts share the " | " separator, so they can be appended in turn to make a single line.
inline constexpr std::string_view kCreatedLead = "新建成功 | size=";
inline constexpr std::string_view kVisibleField = " | visible=";
inline constexpr std::string_view kUrlField = " | url=";

// Closing the player.
inline constexpr std::string_view kAbsent = "absent";
inline constexpr std::string_view kDestroyScheduled = "hidden → destroy scheduled";

// Diagnostic lines: "[fullscreen-window] <tag>: <message>".
inline constexpr std::string_view kLogPrefix = "[fullscreen-window] ";
inline constexpr std::string_view kInFlightLog = "已有一次创建在途 → 忽略本次重复请求";
inline constexpr std::string_view kNoWindowLog = "窗口不存在 → 只回传状态(不报错)";
inline constexpr std::string_view kHiddenLog = "已 hidden + 取消置顶";
inline constexpr std::string_view kGenerationMovedLog = "代已变(这 150ms 里又进了一次全屏)→ 放弃销毁,窗口留给复用";
inline constexpr std::string_view kOsCloseLog = "OS 关闭(Alt+F4 / 任务栏)→ 走统一收尾";
inline constexpr std::string_view kDestroyPostedLog = "✓ 销毁请求已提交";
// Unlike the other log texts here, this one ends in ": ", so a cause follows it.
inline constexpr std::string_view kDestroyFailedLog = "✗ 销毁请求失败: ";

}  // namespace parvel::windows_text
