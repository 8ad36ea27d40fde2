#pragma once
// Text helpers that do not depend on the process locale.
#include <string>
#include <string_view>

namespace parvel {

bool is_valid_utf8(std::string_view bytes);
// The same for the first bytes of a text: a character their end cuts short is no fault.
bool is_valid_utf8_head(std::string_view bytes);
// Decodes UTF-8, replacing each maximal invalid subpart with U+FFFD (the WHATWG / Unicode
// "substitution of maximal subparts" rule).
std::string utf8_lossy(std::string_view bytes);
// Trims Unicode White_Space code points from both ends.
std::string_view trim_unicode_ws(std::string_view text);
// Full Unicode lower-casing in the root locale (no Turkish dotless i surprises).
std::string to_lower_unicode(std::string_view text);
std::string ascii_lower(std::string_view text);
bool is_ascii_alnum(std::string_view text);

}  // namespace parvel
