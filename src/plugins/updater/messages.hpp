/*
 * Holds the updater's user-facing texts as constants and small builders, grouped by phase.
 * Headline constants such as kInvalidManifest, kBadSignature and kSwapFailed are joined with a
 * cause through with_cause. The manifest_* builders and shorter texts such as kManifestNotJson or
 * kKeyMismatch serve as that cause.
 */
#pragma once
// Every message of the updater, in one place. The page shows them after its own
// "检查更新失败：" or "安装更新失败：".
#include <cstdint>
#include <string>
#include <string_view>

namespace parvel::updater_text {

inline constexpr std::string_view kProgressEvent = "updater://progress";

// The handle number is written in decimal by std::to_string, e.g. rid 12 ends the message with
// "12".
inline std::string unknown_handle(std::uint64_t rid) {
    return "未知的更新句柄: " + std::to_string(rid);
}

// Checking.
inline constexpr std::string_view kRequestFailed = "请求更新服务失败";
// The status is written in decimal, e.g. 503 ends the text with "HTTP 503".
inline std::string endpoint_status(long status) {
    return "更新服务返回 HTTP " + std::to_string(status);
}
inline constexpr std::string_view kNoEndpoint = "未配置更新地址";
inline constexpr std::string_view kInsecureUrl = "更新地址必须使用 HTTPS";
inline constexpr std::string_view kInvalidManifest = "更新清单无效";
inline constexpr std::string_view kManifestNotJson = "不是 JSON 对象";
// Builds the cause for a missing or unusable field; parse_update_manifest passes names such as
// "platforms" or "url".
inline std::string manifest_missing(std::string_view field) {
    return "缺少 " + std::string(field);
}
inline std::string manifest_bad_version(std::string_view v) {
    return "版本号无效: " + std::string(v);
}
inline std::string manifest_no_platform(std::string_view target) {
    return "没有适用于 " + std::string(target) + " 的更新包";
}

// Downloading.
inline constexpr std::string_view kDownloadFailed = "下载更新失败";
// Gives only "HTTP <status>", e.g. "HTTP 404", with no headline of its own.
inline std::string download_status(long status) {
    return "HTTP " + std::to_string(status);
}

// Verifying.
inline constexpr std::string_view kBadPublicKey = "更新公钥无效";
inline constexpr std::string_view kBadSignature = "更新包签名无效";
inline constexpr std::string_view kSignatureFormat = "签名格式错误";
inline constexpr std::string_view kUnknownAlgorithm = "不支持的签名算法";
inline constexpr std::string_view kKeyMismatch = "签名密钥与公钥不符";
inline constexpr std::string_view kFileSignatureWrong = "文件签名不符";
inline constexpr std::string_view kCommentSignatureWrong = "可信注释签名不符";
inline constexpr std::string_view kCommentWithoutVersion = "可信注释未写明版本";
// Both versions are inserted as given, the signed one first.
inline std::string comment_version_mismatch(std::string_view signed_version,
                                            std::string_view offered) {
    return "签名的版本 " + std::string(signed_version) + " 与更新版本 " + std::string(offered) +
           " 不符";
}
inline std::string comment_version_not_newer(std::string_view signed_version,
                                             std::string_view current) {
    return "签名的版本 " + std::string(signed_version) + " 不比当前版本 " + std::string(current) +
           " 新";
}
// signed_message returns this alone, without kBadSignature, when the package cannot be opened,
// read or hashed.
inline constexpr std::string_view kReadPackage = "读取更新包失败";

// Installing.
inline constexpr std::string_view kNotDownloaded = "更新尚未下载";
inline constexpr std::string_view kUnpackFailed = "解压更新包失败";
inline constexpr std::string_view kSwapFailed = "替换应用目录失败";
inline std::string unsafe_entry(std::string_view name) {
    return "包内路径不安全: " + std::string(name);
}
inline std::string unsupported_entry(std::string_view name) {
    return "包内条目类型不支持: " + std::string(name);
}
inline constexpr std::string_view kTruncatedArchive = "包不完整";
inline constexpr std::string_view kEmptyArchive = "包内没有文件";

}  // namespace parvel::updater_text
