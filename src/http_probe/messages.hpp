#pragma once
// The texts http_probe answers with, byte for byte.
#include <string_view>

namespace parvel::http_probe_text {

inline constexpr std::string_view kOnlyHttp = "只支持 http / https 地址";
inline constexpr std::string_view kRequestFailed = "请求失败";
inline constexpr std::string_view kTaskName = "网络请求";

}  // namespace parvel::http_probe_text
