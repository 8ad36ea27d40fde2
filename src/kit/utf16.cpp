#include "kit/utf16.hpp"

#include <cstdint>

namespace parvel {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

void append_utf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

bool is_high_surrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool is_low_surrogate(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace

std::optional<Utf16Order> utf16_mark(std::string_view head) {
    if (head.starts_with("\xFF\xFE")) return Utf16Order::Little;
    if (head.starts_with("\xFE\xFF")) return Utf16Order::Big;
    return std::nullopt;
}

Utf8FromUtf16 utf16_to_utf8(std::string_view bytes, Utf16Order order) {
    Utf8FromUtf16 out;
    const std::size_t units = bytes.size() / 2;
    out.text.reserve(units + units / 2);
    const auto unit_at = [&](std::size_t i) -> char32_t {
        const auto first = static_cast<unsigned char>(bytes[2 * i]);
        const auto second = static_cast<unsigned char>(bytes[2 * i + 1]);
        return order == Utf16Order::Little ? (second << 8) | first : (first << 8) | second;
    };
    for (std::size_t i = 0; i < units; ++i) {
        const char32_t unit = unit_at(i);
        if (is_high_surrogate(unit) && i + 1 < units && is_low_surrogate(unit_at(i + 1))) {
            append_utf8(out.text, 0x10000 + ((unit - 0xD800) << 10) + (unit_at(i + 1) - 0xDC00));
            ++i;
        } else if (is_high_surrogate(unit) || is_low_surrogate(unit)) {
            append_utf8(out.text, kReplacement);
            out.well_formed = false;
        } else {
            append_utf8(out.text, unit);
        }
    }
    if (bytes.size() % 2 != 0) {
        append_utf8(out.text, kReplacement);
        out.well_formed = false;
    }
    return out;
}

}  // namespace parvel
