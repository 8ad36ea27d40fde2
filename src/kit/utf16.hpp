#pragma once
// Texts in UTF-16, as other systems write them with a byte-order mark, read as UTF-8.
#include <optional>
#include <string>
#include <string_view>

namespace parvel {

enum class Utf16Order { Little, Big };

// The byte order a UTF-16 byte-order mark at the start of the bytes names; none without one.
std::optional<Utf16Order> utf16_mark(std::string_view head);

struct Utf8FromUtf16 {
    std::string text;
    // False when an unpaired surrogate or a last odd byte was met.
    bool well_formed = true;
};

// The UTF-16 code units of the bytes as UTF-8 (a mark among them as U+FEFF). Each unpaired
// surrogate and a last odd byte become U+FFFD, so the text has as many UTF-16 units as the bytes.
Utf8FromUtf16 utf16_to_utf8(std::string_view bytes, Utf16Order order);

}  // namespace parvel
