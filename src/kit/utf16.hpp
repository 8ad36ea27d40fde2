#pragma once
// Texts in UTF-16 read as UTF-8: the clipboard's, and those other systems write with a
// byte-order mark.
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

// The byte order a UTF-16 byte-order mark at the start of the bytes names; none without one.
std::optional<Utf16Order> utf16_mark(std::string_view head);

// Bytes of a file's head that tell a UTF-16 text without a mark.
inline constexpr std::size_t kUtf16SniffBytes = 4096;

// The byte order of a text whose head is given: its mark's, else, for a head whose NUL bytes lie
// mostly at odd offsets (little-endian) or even ones (big-endian), the order they tell. A text
// with NULs at one side of its units is UTF-16 of mostly ASCII or Latin characters, never UTF-8
// anyone writes; without NULs it is not told and reads as UTF-8 or as another encoding.
std::optional<Utf16Order> utf16_order_of_head(std::string_view head);

struct Utf8FromUtf16 {
    std::string text;
    // False when an unpaired surrogate or a last odd byte was met.
    bool well_formed = true;
};

// The UTF-16 code units of the bytes as UTF-8 (a mark among them as U+FEFF); a last odd byte
// becomes U+FFFD too, so the text has as many UTF-16 units as the bytes.
Utf8FromUtf16 utf16_to_utf8(std::string_view bytes, Utf16Order order);

}  // namespace parvel
