/*
 * Converts text between UTF-8 and UTF-16, and builds and parses the byte blocks of the text and
 * file-drop clipboard formats. Every multi-byte field and code unit is written and read
 * little-endian, and dropfiles_paths turns narrow names into UTF-16 through utf16_of.
 */
#include "platform/clipboard_blocks.hpp"

#include <cstring>

#include "kit/text.hpp"
#include "kit/utf16.hpp"

namespace parvel::platform {
namespace {

// Reads the little-endian 32-bit value at `at`. Four bytes must remain from there; dropfiles_paths
// makes sure of that by checking the header size first.
std::uint32_t read_u32(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
           static_cast<std::uint32_t>(b[at + 2]) << 16 |
           static_cast<std::uint32_t>(b[at + 3]) << 24;
}

void put_u32(ClipboardBytes& out, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

}  // namespace

// Decodes each character by its lead byte alone, which only works because invalid input is made
// valid first. For example, U+1F600 gives cp 0xF600 after the subtraction, which is written as
// 0xD83D, then 0xDE00.
std::u16string utf16_of(std::string_view utf8) {
    const std::string valid = is_valid_utf8(utf8) ? std::string(utf8) : utf8_lossy(utf8);
    std::u16string out;
    out.reserve(valid.size());
    for (std::size_t i = 0; i < valid.size();) {
        const auto b0 = static_cast<unsigned char>(valid[i]);
        const std::size_t len = b0 < 0x80 ? 1 : b0 < 0xE0 ? 2 : b0 < 0xF0 ? 3 : 4;
        char32_t cp = len == 1 ? b0 : len == 2 ? (b0 & 0x1F) : len == 3 ? (b0 & 0x0F) : (b0 & 0x07);
        for (std::size_t k = 1; k < len; ++k) cp = (cp << 6) | (valid[i + k] & 0x3F);
        i += len;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
    }
    return out;
}

std::string utf8_of(std::u16string_view utf16) {
    std::string out;
    out.reserve(utf16.size());
    append_utf16_as_utf8(out, utf16.size(), [&](std::size_t i) -> char32_t { return utf16[i]; });
    return out;
}

ClipboardBytes unicode_text_block(std::u16string_view text) {
    // The block is zero-filled, so the extra unit is the terminating NUL: "ab" becomes 61 00 62 00
    // 00 00.
    ClipboardBytes out(2 * (text.size() + 1), 0);
    for (std::size_t i = 0; i < text.size(); ++i) {
        out[2 * i] = static_cast<std::uint8_t>(text[i]);
        out[2 * i + 1] = static_cast<std::uint8_t>(text[i] >> 8);
    }
    return out;
}

std::u16string unicode_text_of(std::span<const std::uint8_t> block) {
    std::u16string out;
    // An odd trailing byte is ignored.
    for (std::size_t i = 0; i + 1 < block.size(); i += 2) {
        const auto unit = static_cast<char16_t>(block[i] | block[i + 1] << 8);
        if (unit == 0) break;
        out += unit;
    }
    return out;
}

ClipboardBytes dropfiles_block(const std::vector<std::u16string>& paths) {
    // Counts one unit per path for its NUL, plus one for the closing NUL. For {"a"} that is 3
    // units, 26 bytes in all; an empty list gives a 22-byte block.
    std::size_t units = 1;
    for (const auto& p : paths) units += p.size() + 1;
    ClipboardBytes out(kDropFilesHeaderSize + 2 * units, 0);
    put_u32(out, 0, static_cast<std::uint32_t>(kDropFilesHeaderSize));
    // Offset 16 is fWide, set because the names are stored as UTF-16; the point and fNC stay zero
    // from the fill.
    put_u32(out, 16, 1);
    std::size_t at = kDropFilesHeaderSize;
    for (const auto& p : paths) {
        for (char16_t u : p) {
            out[at++] = static_cast<std::uint8_t>(u);
            out[at++] = static_cast<std::uint8_t>(u >> 8);
        }
        // Steps over the NUL unit after each path, which the fill already left zero.
        at += 2;
    }
    return out;
}

std::vector<std::u16string> dropfiles_paths(std::span<const std::uint8_t> block) {
    std::vector<std::u16string> paths;
    if (block.size() < kDropFilesHeaderSize) return paths;
    const std::size_t start = read_u32(block, 0);
    const bool wide = read_u32(block, 16) != 0;
    // A pFiles past the end yields no paths. Below, an empty entry (the double NUL) ends the list,
    // and an entry still open when the block runs out is dropped.
    if (start > block.size()) return paths;
    if (wide) {
        std::u16string entry;
        for (std::size_t at = start; at + 1 < block.size(); at += 2) {
            const auto unit = static_cast<char16_t>(block[at] | block[at + 1] << 8);
            if (unit != 0) {
                entry += unit;
                continue;
            }
            if (entry.empty()) break;
            paths.push_back(std::move(entry));
            entry.clear();
        }
    } else {
        std::string entry;
        for (std::size_t at = start; at < block.size(); ++at) {
            if (block[at] != 0) {
                entry += static_cast<char>(block[at]);
                continue;
            }
            if (entry.empty()) break;
            paths.push_back(utf16_of(entry));
            entry.clear();
        }
    }
    return paths;
}

}  // namespace parvel::platform
