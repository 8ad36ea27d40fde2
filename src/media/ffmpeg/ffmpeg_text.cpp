#include "media/ffmpeg/ffmpeg_text.hpp"

#include <charconv>

#include "kit/text.hpp"

namespace parvel {
namespace {

constexpr std::string_view kNoStderr = "无 stderr 输出";

// Fixed notation of a double needs at most 309 integer digits, a sign, a point and the decimals.
constexpr size_t kFixedRoom = 400;

}  // namespace

std::string time_text(double seconds) {
    char buf[kFixedRoom];
    const auto r = std::to_chars(buf, buf + sizeof buf, seconds, std::chars_format::fixed, 3);
    return std::string(buf, r.ptr);
}

std::string plain_number_text(double value) {
    char buf[kFixedRoom + 400];
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    return std::string(buf, r.ptr);
}

std::string stderr_text(const Bytes& stderr_bytes) {
    return utf8_lossy(
        std::string_view(reinterpret_cast<const char*>(stderr_bytes.data()), stderr_bytes.size()));
}

std::string stderr_text_or_placeholder(const Bytes& stderr_bytes) {
    if (stderr_bytes.empty()) return std::string(kNoStderr);
    return stderr_text(stderr_bytes);
}

}  // namespace parvel
