#pragma once
// Byte layouts of the standard clipboard formats and the UTF-16 text they carry.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clipboard.hpp"

namespace parvel::platform {

// UTF-16 code units of UTF-8 text (characters beyond U+FFFF as surrogate pairs); invalid UTF-8
// becomes U+FFFD.
std::u16string utf16_of(std::string_view utf8);
// UTF-8 text of UTF-16 code units; every unpaired surrogate becomes U+FFFD.
std::string utf8_of(std::u16string_view utf16);

// Little-endian UTF-16 bytes of the text followed by one NUL unit (the text format's content).
ClipboardBytes unicode_text_block(std::u16string_view text);
// The text of such a block, up to its first NUL unit or its end.
std::u16string unicode_text_of(std::span<const std::uint8_t> block);

// DROPFILES: a 20-byte header (pFiles = 20, a zero point, fNC = 0, fWide = 1), then each path's
// UTF-16 units and a NUL unit, then one more NUL unit.
inline constexpr std::size_t kDropFilesHeaderSize = 20;
ClipboardBytes dropfiles_block(const std::vector<std::u16string>& paths);
// The paths a DROPFILES block names, in order; a block that is cut short yields the complete
// entries before the cut. Narrow (fWide = 0) names are read as UTF-8.
std::vector<std::u16string> dropfiles_paths(std::span<const std::uint8_t> block);

}  // namespace parvel::platform
