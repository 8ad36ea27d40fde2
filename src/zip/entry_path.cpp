/*
 * Turns zip entry names into relative paths that cannot leave the destination, judging each
 * component by Windows file-name rules. enclosed_entry_path strips a drive prefix and walks the
 * components on a stack, so ".." can only cancel a component already kept. Each kept component
 * must pass is_portable_file_name, which combines a byte check, a trailing-character check, a
 * UTF-16 length count and a reserved-device-name check.
 */
#include "zip/entry_path.hpp"

#include <array>
#include <string>
#include <vector>

#include "kit/text.hpp"

namespace parvel::zip {
namespace {

bool is_separator(char c) {
    return c == '/' || c == '\\';
}

bool is_ascii_letter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Bytes of 0x80 and above pass, so multibyte UTF-8 names are allowed.
bool is_forbidden_char(unsigned char c) {
    static constexpr std::string_view kForbidden = "<>:\"|?*/\\";
    return c < 0x20 || kForbidden.find(static_cast<char>(c)) != std::string_view::npos;
}

// UTF-16 code units of a UTF-8 text: a four-byte sequence needs a surrogate pair.
size_t utf16_length(std::string_view text) {
    // Counts lead bytes only; a lead byte of 0xF0 or more adds 2. For example, "a" followed by a
    // four-byte emoji gives 1 + 2 = 3.
    size_t units = 0;
    for (unsigned char c : text) {
        if ((c & 0xC0) == 0x80) continue;  // continuation byte
        units += c >= 0xF0 ? 2 : 1;
    }
    return units;
}

bool is_reserved_device_name(std::string_view component) {
    // Windows reserves the name whatever extension follows it, and ignores trailing spaces
    // before the extension.
    std::string_view stem = component.substr(0, component.find('.'));
    while (!stem.empty() && stem.back() == ' ') stem.remove_suffix(1);
    const std::string lower = ascii_lower(stem);
    static constexpr std::array<std::string_view, 6> kNames = {
        "con", "prn", "aux", "nul", "conin$", "conout$",
    };
    for (std::string_view name : kNames) {
        if (lower == name) return true;
    }
    // A COM or LPT name needs a suffix, so "com" on its own (3 bytes) falls through to false here.
    if (lower.size() < 4) return false;
    const std::string_view prefix = std::string_view(lower).substr(0, 3);
    if (prefix != "com" && prefix != "lpt") return false;
    const std::string_view digit = std::string_view(lower).substr(3);
    // A digit, or superscript one, two or three, which Windows treats as digits here.
    return (digit.size() == 1 && digit[0] >= '0' && digit[0] <= '9') || digit == "\u00B9" ||
           digit == "\u00B2" || digit == "\u00B3";
}

}  // namespace

bool is_portable_file_name(std::string_view component) {
    if (component.empty()) return false;
    for (unsigned char c : component) {
        if (is_forbidden_char(c)) return false;
    }
    if (component.back() == ' ' || component.back() == '.') return false;
    // The longest name allowed is therefore 255 UTF-16 units.
    if (utf16_length(component) >= 256) return false;
    return !is_reserved_device_name(component);
}

std::optional<std::filesystem::path> enclosed_entry_path(std::string_view name) {
    if (name.find('\0') != std::string_view::npos) return std::nullopt;
    // A separator right after the drive yields an empty first component, which the loop drops, so
    // "C:\x" becomes "x".
    if (name.size() >= 2 && is_ascii_letter(name[0]) && name[1] == ':') name.remove_prefix(2);

    std::vector<std::string_view> parts;
    size_t start = 0;
    // Using <= lets the text after the last separator be handled. A trailing separator gives an
    // empty part, which is dropped. For example, "a/../b" goes from [a] to [] to [b].
    while (start <= name.size()) {
        size_t end = start;
        while (end < name.size() && !is_separator(name[end])) ++end;
        const std::string_view part = name.substr(start, end - start);
        if (part == "..") {
            // ".." is handled before the portability check. It pops only kept components, so the
            // path never rises above the destination, and "../x" is refused.
            if (parts.empty()) return std::nullopt;
            parts.pop_back();
        } else if (!part.empty() && part != ".") {
            if (!is_portable_file_name(part)) return std::nullopt;
            parts.push_back(part);
        }
        start = end + 1;
    }

    std::filesystem::path relative;
    // With no parts left, the result is an empty path, meaning the destination itself.
    for (std::string_view part : parts) relative /= std::filesystem::path(std::string(part));
    return relative;
}

}  // namespace parvel::zip
