#pragma once
// Every message of the key-value store, in one place. Messages name store paths and keys but
// never values: stores hold tokens and API keys.
#include <cstdint>
#include <string>
#include <string_view>

#include "kit/json_depth.hpp"

namespace parvel::store_text {

inline constexpr std::string_view kChangeEvent = "store://change";
inline constexpr std::string_view kSaveStatusEvent = "store://save-status";

inline std::string invalid_path(std::string_view path) {
    return "非法的存储路径: " + std::string(path);
}
inline std::string invalid_handle(std::uint64_t rid) {
    return "未知的存储句柄: " + std::to_string(rid);
}
inline std::string load_action(std::string_view path) {
    return "加载存储失败: " + std::string(path);
}
inline std::string save_action(std::string_view path) {
    return "保存存储失败: " + std::string(path);
}
inline std::string reload_action(std::string_view path) {
    return "重新加载存储失败: " + std::string(path);
}
inline constexpr std::string_view kDataDirAction = "创建数据目录失败";
inline constexpr std::string_view kOutsideDataDir = "路径不在数据目录内";
inline constexpr std::string_view kParseAction = "解析存储文件失败";
inline std::string not_an_object(std::string_view path) {
    return std::string(path) + ": 文件内容不是 JSON 对象";
}
inline std::string too_deep(std::string_view path) {
    return std::string(path) + ": " + json_too_deep_message();
}
// A number no double holds, by the byte it starts at; the number itself is not named.
inline std::string number_too_large(std::string_view path, std::size_t start) {
    return std::string(path) + ": 第 " + std::to_string(start) + " 字节处的数超出了能读的范围";
}
// A parse error's own text may quote the bytes around the fault, which can be a secret.
inline std::string not_json(std::string_view path, std::size_t byte) {
    return std::string(path) + ": 第 " + std::to_string(byte) + " 字节处不是有效的 JSON";
}

}  // namespace parvel::store_text
