#pragma once
// Every text the agent commands answer with, in one place. Texts that take a cause are
// followed by ": " and that cause (with_cause).
#include <string_view>

namespace parvel::agent_text {

// Paths.
inline constexpr std::string_view kDataDirFailed = "取数据目录失败";

// Task names: a job that ends abnormally reads "<name>任务失败: <cause>".
inline constexpr std::string_view kInstallTask = "安装";
inline constexpr std::string_view kStartTask = "启动";
inline constexpr std::string_view kStopTask = "停止";
inline constexpr std::string_view kStatusTask = "状态";

// Start.
inline constexpr std::string_view kApiKeyMissing = "请先在「设置 → AI 配置」填写 API 密钥";
inline constexpr std::string_view kNotInstalled = "AI 服务尚未安装";
inline constexpr std::string_view kPortTaken = "端口 8787 被其他程序占用,无法启动 AI 服务";
inline constexpr std::string_view kExeWithoutFolder = "安装目录异常(exe 没有父目录)";
// Followed by the executable's name, "(", its folder, "): " and the cause.
inline constexpr std::string_view kCannotStart = "无法启动 ";
inline constexpr std::string_view kExitedAtOnce =
    "AI 服务启动后立即退出,请检查密钥与模型配置(日志:";  // log path, ")"
inline constexpr std::string_view kBadEnvName = "envExtra 里有非法的环境变量名";
inline constexpr std::string_view kBadEnvValue = "envExtra 里有非法的环境变量值";

// Install: argument checks.
inline constexpr std::string_view kBadVersionId = "版本 id 非法(清洗后为空)";
inline constexpr std::string_view kBadUrl = "下载地址非法";
inline constexpr std::string_view kBadSha256 = "sha256 非法";
inline constexpr std::string_view kBadSize = "包大小超出合理范围";

// Install: download and verification.
inline constexpr std::string_view kInstallBusy = "AI 服务安装已在进行中";
inline constexpr std::string_view kCreateRootFailed = "建 agent 目录失败";
inline constexpr std::string_view kCreateHomeFailed = "建数据目录失败";
inline constexpr std::string_view kDownloadFailed = "下载失败";
inline constexpr std::string_view kCreateTempFailed = "创建下载临时文件失败";
inline constexpr std::string_view kReadBodyFailed = "读取下载数据失败";
inline constexpr std::string_view kBodyTooLong = "下载超出清单声明的大小";
inline constexpr std::string_view kWriteTempFailed = "写下载临时文件失败";
inline constexpr std::string_view kSyncFailed = "落盘失败";
inline constexpr std::string_view kBodyEmpty = "下载内容为空";
inline constexpr std::string_view kBodyShortStart = "下载不完整:声明 ";  // size
inline constexpr std::string_view kBodyShortMiddle = " 字节,实收 ";      // total
inline constexpr std::string_view kReadPackageFailed = "读取下载文件失败";
inline constexpr std::string_view kDigestMismatch = "安装包校验失败(sha256 不符)";

// Install: unpacking and activation.
inline constexpr std::string_view kOpenPackageFailed = "打开下载文件失败";
inline constexpr std::string_view kZipUnreadable = "zip 解析失败(文件损坏?)";
inline constexpr std::string_view kEntryStart = "zip 条目 ";                // index
inline constexpr std::string_view kEntryUnreadable = " 读取失败";           // ": " cause
inline constexpr std::string_view kBadEntryPath = "zip 里有非法路径条目(";  // name, ")"
inline constexpr std::string_view kCreateFolderFailed = "建目录失败";
inline constexpr std::string_view kCreateFileFailed = "建文件失败";
inline constexpr std::string_view kUnpackWriteFailed = "解压写入失败";
inline constexpr std::string_view kExeMissingStart = "解压产物里找不到 ";  // exe name
inline constexpr std::string_view kExeMissingEnd = "(包不完整?)";
inline constexpr std::string_view kMoveIntoPlaceFailed = "安装目录就位失败";
inline constexpr std::string_view kWriteRecordFailed = "写安装标记失败";

}  // namespace parvel::agent_text
