#include "kit/utf16.hpp"

namespace parvel {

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

std::optional<Utf16Order> utf16_mark(std::string_view head) {
    if (head.starts_with("\xFF\xFE")) return Utf16Order::Little;
    if (head.starts_with("\xFE\xFF")) return Utf16Order::Big;
    return std::nullopt;
}

std::optional<Utf16Order> utf16_order_of_head(std::string_view head) {
    if (const auto marked = utf16_mark(head)) return marked;
    head = head.substr(0, kUtf16SniffBytes);
    const std::size_t units = head.size() / 2;
    std::size_t nul_first = 0, nul_second = 0;
    for (std::size_t i = 0; i < units; ++i) {
        nul_first += head[2 * i] == '\0';
        nul_second += head[2 * i + 1] == '\0';
    }
    // One NUL in 64 units is a line end of a text in a script of its own; characters whose other
    // byte is 0 (U+4E00, U+0100...) put a few on the other side.
    const auto tells = [&](std::size_t side, std::size_t other) {
        return side > 0 && side * 64 >= units && other * 4 <= side;
    };
    if (tells(nul_second, nul_first)) return Utf16Order::Little;
    if (tells(nul_first, nul_second)) return Utf16Order::Big;
    return std::nullopt;
}

Utf8FromUtf16 utf16_to_utf8(std::string_view bytes, Utf16Order order) {
    Utf8FromUtf16 out;
    const std::size_t units = bytes.size() / 2;
    out.text.reserve(units + units / 2);
    const bool little = order == Utf16Order::Little;
    out.well_formed = append_utf16_as_utf8(out.text, units, [&](std::size_t i) -> char32_t {
        const auto first = static_cast<unsigned char>(bytes[2 * i]);
        const auto second = static_cast<unsigned char>(bytes[2 * i + 1]);
        return little ? (second << 8) | first : (first << 8) | second;
    });
    if (bytes.size() % 2 != 0) {
        append_utf8(out.text, 0xFFFD);
        out.well_formed = false;
    }
    return out;
}

}  // namespace parvel
