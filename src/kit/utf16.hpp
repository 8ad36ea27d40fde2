#pragma once
// Texts in UTF-16 read as UTF-8 (the clipboard's, and the files other systems write), and told
// from texts in other encodings.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace parvel {

// Appends the code point as UTF-8.
void append_utf8(std::string& out, char32_t cp);

// Appends `count` UTF-16 code units, `unit_at(i)` the i-th, as UTF-8; each unpaired surrogate
// becomes U+FFFD (one unit for one, so the text keeps its count of units). False when one did.
template <class UnitAt>
bool append_utf16_as_utf8(std::string& out, std::size_t count, UnitAt unit_at) {
    const auto high = [](char32_t u) { return u >= 0xD800 && u <= 0xDBFF; };
    const auto low = [](char32_t u) { return u >= 0xDC00 && u <= 0xDFFF; };
    bool well_formed = true;
    for (std::size_t i = 0; i < count; ++i) {
        const char32_t unit = unit_at(i);
        if (high(unit) && i + 1 < count && low(unit_at(i + 1))) {
            append_utf8(out, 0x10000 + ((unit - 0xD800) << 10) + (unit_at(i + 1) - 0xDC00));
            ++i;
        } else if (high(unit) || low(unit)) {
            append_utf8(out, 0xFFFD);
            well_formed = false;
        } else {
            append_utf8(out, unit);
        }
    }
    return well_formed;
}

enum class Utf16Order { Little, Big };

// Bytes of a file's head whose look tells its encoding: the reads of a part of a file judge as
// many, and so does the page.
inline constexpr std::size_t kEncodingHeadBytes = 64 * 1024;

enum class TextEncoding { Utf8, Utf16Little, Utf16Big, Other };

// The encoding of a text of which `bytes` were read: its first bytes, or all of it (`whole`).
// UTF-16 by a byte-order mark, or without one by the NULs of the first kEncodingHeadBytes, lying
// on one side of the units (the high bytes of ASCII and Latin characters), and UTF-16 as far as it
// is read: no stretch of it reads as UTF-8 text instead, and, without a mark, each NUL belongs to a
// character of text. A text that looks like UTF-16 (a mark, or NULs in one unit of 64) but is not
// throughout is Other, so that it is neither garbled nor edited; else UTF-8 when it is valid UTF-8.
TextEncoding text_encoding_of(std::string_view bytes, bool whole);

// The byte order of a UTF-16 encoding; none for another.
std::optional<Utf16Order> utf16_order(TextEncoding encoding);

struct Utf8FromUtf16 {
    std::string text;
    // False when an unpaired surrogate or a last odd byte was met.
    bool well_formed = true;
};

// The UTF-16 code units of the bytes as UTF-8 (a mark among them as U+FEFF); a last odd byte
// becomes U+FFFD too, so the text has as many UTF-16 units as the bytes.
Utf8FromUtf16 utf16_to_utf8(std::string_view bytes, Utf16Order order);

}  // namespace parvel
