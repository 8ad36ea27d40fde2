#include "kit/utf16.hpp"

#include <algorithm>

#include "kit/text.hpp"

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

namespace {

// Units of a stretch without NULs on their high side long enough to tell UTF-16 of CJK (whose
// bytes are not UTF-8 text) from UTF-8 text misread as UTF-16.
constexpr std::size_t kTellingRunUnits = 64;
// NULs on the high side in at least one unit of `kUnitsPerNul` (ASCII and Latin characters, line
// ends) look like UTF-16; in one of `kUnitsPerNulCjk`, the line ends of CJK paragraphs, they are
// UTF-16 only when the rest of the text is too.
constexpr std::size_t kUnitsPerNul = 64;
constexpr std::size_t kUnitsPerNulCjk = 256;

// A control character no text holds: not a tab, line end, form feed or escape.
bool non_text_control(unsigned char c) {
    return c < 0x20 && !(c >= 0x09 && c <= 0x0D) && c != 0x1B;
}

// Whether a stretch of bytes reads as UTF-8 text: valid UTF-8 without controls, its ends possibly
// inside a character.
bool reads_as_utf8_text(std::string_view bytes) {
    // Up to three continuation bytes of a character begun before the stretch.
    std::size_t begun = 0;
    while (begun < 3 && begun < bytes.size() &&
           (static_cast<unsigned char>(bytes[begun]) & 0xC0) == 0x80) {
        ++begun;
    }
    bytes.remove_prefix(begun);
    for (const char c : bytes) {
        if (non_text_control(static_cast<unsigned char>(c))) return false;
    }
    return is_valid_utf8_head(bytes);
}

struct Utf16Look {
    Utf16Order order;
    bool marked;
    // Looks like UTF-16 even where it is not throughout.
    bool certain;
};

// Whether the bytes look like UTF-16 by their mark or by the NULs of their head, and of which
// order.
std::optional<Utf16Look> utf16_look(std::string_view bytes) {
    if (bytes.starts_with("\xFF\xFE")) return Utf16Look{Utf16Order::Little, true, true};
    if (bytes.starts_with("\xFE\xFF")) return Utf16Look{Utf16Order::Big, true, true};
    const std::string_view head = bytes.substr(0, kEncodingHeadBytes);
    const std::size_t units = head.size() / 2;
    std::size_t nul_first = 0, nul_second = 0;
    for (std::size_t i = 0; i < units; ++i) {
        nul_first += head[2 * i] == '\0';
        nul_second += head[2 * i + 1] == '\0';
    }
    const Utf16Order order = nul_second >= nul_first ? Utf16Order::Little : Utf16Order::Big;
    const std::size_t side = std::max(nul_first, nul_second),
                      other = std::min(nul_first, nul_second);
    // Characters whose low byte is 0 (U+4E00, U+3000...) put a few on the other side.
    if (side == 0 || other * 4 > side || side * kUnitsPerNulCjk < units) return std::nullopt;
    return Utf16Look{order, false, side * kUnitsPerNul >= units};
}

// Whether the units are UTF-16 throughout: no long stretch of units with a high byte reads as UTF-8
// text, and, without a mark, each unit of a zero high byte is a character of text.
bool utf16_throughout(std::string_view bytes, Utf16Order order, bool marked) {
    const std::size_t units = bytes.size() / 2;
    const std::size_t high = order == Utf16Order::Little ? 1 : 0;
    std::size_t run = 0;
    for (std::size_t i = 0; i <= units; ++i) {
        if (i < units) {
            if (bytes[2 * i + high] != '\0') continue;
            const auto low = static_cast<unsigned char>(bytes[2 * i + 1 - high]);
            if (!marked && non_text_control(low)) return false;
        }
        const std::string_view stretch = bytes.substr(2 * run, 2 * (i - run));
        if (i - run >= kTellingRunUnits && reads_as_utf8_text(stretch)) return false;
        run = i + 1;
    }
    return true;
}

}  // namespace

TextEncoding text_encoding_of(std::string_view bytes, bool whole) {
    if (const auto look = utf16_look(bytes)) {
        const std::string_view units = look->marked ? bytes.substr(2) : bytes;
        if (utf16_throughout(units, look->order, look->marked)) {
            return look->order == Utf16Order::Little ? TextEncoding::Utf16Little
                                                     : TextEncoding::Utf16Big;
        }
        if (look->certain) return TextEncoding::Other;
    }
    return (whole ? is_valid_utf8(bytes) : is_valid_utf8_head(bytes)) ? TextEncoding::Utf8
                                                                      : TextEncoding::Other;
}

std::optional<Utf16Order> utf16_order(TextEncoding encoding) {
    if (encoding == TextEncoding::Utf16Little) return Utf16Order::Little;
    if (encoding == TextEncoding::Utf16Big) return Utf16Order::Big;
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
