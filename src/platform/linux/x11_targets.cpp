/*
 * Converts between clipboard blocks and the bytes of X11 selection targets, in both directions.
 * served_targets turns a placed block into named payloads: a dropfiles block becomes a CRLF URI
 * list plus a "copy"-headed list, a packed bitmap gets a 14-byte BMP file header, and Unicode text
 * becomes UTF-8 under two names. requested_targets lists the names to ask an owner for, in order,
 * and block_from_target turns one reply back into a block. Registered formats pass through
 * unchanged under their own name. file_uri builds file URIs, and local_path_of_uri parses them
 * back with percent-decoding.
 */
#include "platform/linux/x11_targets.hpp"

#include "kit/text.hpp"
#include "platform/clipboard_blocks.hpp"

namespace parvel::platform::x11 {
namespace {

constexpr std::size_t kBmpFileHeaderSize = 14;
constexpr std::uint32_t kBitFields = 3;

// Little-endian read; the caller must make sure at + 3 lies inside b. For example, bytes 28 00 00
// 00 give 40.
std::uint32_t read_u32(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
           static_cast<std::uint32_t>(b[at + 2]) << 16 |
           static_cast<std::uint32_t>(b[at + 3]) << 24;
}

void append_u32(ClipboardBytes& out, std::uint32_t v) {
    // Low byte first, so 0x36 is written as 36 00 00 00.
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

ClipboardBytes bytes_of(std::string_view text) {
    return ClipboardBytes(text.begin(), text.end());
}

// The RFC 3986 unreserved set: file_uri keeps these and '/' as they are and percent-encodes every
// other byte, including each byte of a multi-byte UTF-8 sequence.
bool is_unreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// None when an escape decodes to NUL, which no path can hold.
std::optional<std::string> percent_decoded(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A '%' needs two characters after it. "a%41" (i = 1, 3 < 4) decodes to "aA", while a
        // trailing "a%4" is copied literally.
        if (text[i] == '%' && i + 2 < text.size()) {
            const int hi = hex_value(text[i + 1]);
            const int lo = hex_value(text[i + 2]);
            // A bad escape such as "%zz" keeps the '%' and then copies "zz" as plain characters.
            if (hi >= 0 && lo >= 0) {
                if (hi == 0 && lo == 0) return std::nullopt;
                // For example, "%C3" gives 12 * 16 + 3 = 195.
                out += static_cast<char>(hi * 16 + lo);
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

std::optional<std::string> local_path_of_uri(std::string_view uri) {
    // The scheme is compared case-insensitively, so "FILE:" is accepted too.
    if (uri.size() < 5 || ascii_lower(uri.substr(0, 5)) != "file:") return std::nullopt;
    std::string_view rest = uri.substr(5);
    if (rest.starts_with("//")) {
        rest.remove_prefix(2);
        const auto slash = rest.find('/');
        if (slash == std::string_view::npos) return std::nullopt;
        const std::string host = ascii_lower(rest.substr(0, slash));
        if (!host.empty() && host != "localhost") return std::nullopt;
        // Only the host is removed, so rest keeps its leading '/'.
        rest.remove_prefix(slash);
    }
    // Without "//", "file:/tmp/a" is accepted, but "file:tmp" is refused.
    if (!rest.starts_with('/')) return std::nullopt;
    // Decoding happens after the host is split off, so "%2F" becomes a '/' inside the path.
    return percent_decoded(rest);
}

// Every byte is the code point of its value.
std::u16string utf16_of_latin1(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (const unsigned char c : text) out += static_cast<char16_t>(c);
    return out;
}

std::vector<std::string> paths_of_dropfiles(std::span<const std::uint8_t> block) {
    std::vector<std::string> paths;
    for (const auto& p : dropfiles_paths(block)) paths.push_back(utf8_of(p));
    return paths;
}

std::vector<std::string> uris_of(const std::vector<std::string>& paths) {
    std::vector<std::string> uris;
    for (const auto& p : paths) {
        // Relative paths get no URI and are left out silently.
        if (auto uri = file_uri(p)) uris.push_back(std::move(*uri));
    }
    return uris;
}

}  // namespace

std::optional<std::string> file_uri(std::string_view path) {
    if (!path.starts_with('/')) return std::nullopt;
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string uri = "file://";
    for (unsigned char c : path) {
        if (is_unreserved(c) || c == '/') {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            uri += kHex[c >> 4];
            uri += kHex[c & 0xF];
        }
    }
    return uri;
}

std::vector<std::string> file_paths_of_uri_lines(std::string_view text) {
    std::vector<std::string> paths;
    while (!text.empty()) {
        // A last line without '\n' is still handled, because npos makes substr take the rest, and
        // text then becomes empty so the loop ends.
        const auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        // Strips the CR of the CRLF line ends that served_targets writes.
        if (line.ends_with('\r')) line.remove_suffix(1);
        // '#' lines are uri-list comments. The gnome form's "copy" line is not a file URI, so
        // local_path_of_uri drops it.
        if (line.empty() || line.starts_with('#')) continue;
        if (auto path = local_path_of_uri(line)) paths.push_back(std::move(*path));
    }
    return paths;
}

std::optional<ClipboardBytes> bmp_file_of_dib(std::span<const std::uint8_t> dib) {
    // 40 bytes is the smallest bitmap info header; bit count, compression and colours used are
    // read at offsets 14, 16 and 32 within it.
    if (dib.size() < 40) return std::nullopt;
    const std::uint32_t header_size = read_u32(dib, 0);
    // Larger headers are accepted as long as the block holds them.
    if (header_size < 40 || header_size > dib.size()) return std::nullopt;
    const unsigned bit_count = dib[14] | dib[15] << 8;
    const std::uint32_t compression = read_u32(dib, 16);
    const std::uint32_t colours_used = read_u32(dib, 32);
    // Four bytes per palette entry. With colours_used at 0 and 8 bits per pixel, the table is 4 <<
    // 8 = 1024 bytes; at 24 bits there is none. 64-bit arithmetic keeps 4 * colours_used from
    // overflowing.
    std::uint64_t table = colours_used != 0 ? 4ull * colours_used
                          : bit_count <= 8  ? 4ull << bit_count
                                            : 0;
    // With a 40-byte header, BI_BITFIELDS puts three 4-byte masks after it; larger headers hold
    // them inside.
    if (compression == kBitFields && header_size == 40) table += 12;
    // For example, 14 + 40 + 1024 = 1078 for an 8-bit bitmap with a 40-byte header.
    const std::uint64_t pixel_offset = kBmpFileHeaderSize + header_size + table;
    const std::uint64_t file_size = kBmpFileHeaderSize + dib.size();
    // Refuses a palette that claims more bytes than the block holds, and any file too large for
    // the 32-bit size field.
    if (pixel_offset > file_size || file_size > 0xFFFFFFFFull) return std::nullopt;

    ClipboardBytes file{'B', 'M'};
    file.reserve(file_size);
    append_u32(file, static_cast<std::uint32_t>(file_size));
    append_u32(file, 0);  // two reserved 16-bit fields
    append_u32(file, static_cast<std::uint32_t>(pixel_offset));
    file.insert(file.end(), dib.begin(), dib.end());
    return file;
}

std::vector<Target> served_targets(ClipboardFormat format,
                                   const std::optional<std::string>& registered_name,
                                   std::span<const std::uint8_t> block) {
    if (is_registered_format(format)) {
        // A registered format with no known name offers nothing.
        if (!registered_name) return {};
        return {{*registered_name, ClipboardBytes(block.begin(), block.end())}};
    }
    switch (format) {
        case kFormatFileDrop: {
            const auto uris = uris_of(paths_of_dropfiles(block));
            // A block naming no absolute path offers nothing.
            if (uris.empty()) return {};
            std::string list;
            std::string copied = "copy";
            for (const auto& uri : uris) {
                list += uri + "\r\n";
                copied += "\n" + uri;
            }
            return {{kTargetUriList, bytes_of(list)}, {kTargetGnomeCopiedFiles, bytes_of(copied)}};
        }
        case kFormatDib: {
            auto bmp = bmp_file_of_dib(block);
            if (!bmp) return {};
            return {{kTargetBmp, std::move(*bmp)}};
        }
        case kFormatUnicodeText: {
            const auto text = bytes_of(utf8_of(unicode_text_of(block)));
            // The same UTF-8 bytes are served under both names.
            return {{kTargetUtf8String, text}, {kTargetPlainUtf8, text}};
        }
        default:
            return {};
    }
}

std::vector<std::string> requested_targets(ClipboardFormat format,
                                           const std::optional<std::string>& registered_name) {
    if (is_registered_format(format)) {
        if (!registered_name) return {};
        return {*registered_name};
    }
    switch (format) {
        case kFormatFileDrop:
            return {kTargetUriList, kTargetGnomeCopiedFiles};
        case kFormatDib:
            return {kTargetBmp};
        case kFormatUnicodeText:
            // The order of the desktop's own text widgets, then the plain type without a
            // character set, which some programs fill with UTF-8 and others with Latin-1.
            return {kTargetUtf8String, kTargetPlainUtf8, kTargetCompoundText,
                    kTargetText,       kTargetString,    kTargetPlain};
        default:
            return {};
    }
}

std::optional<ClipboardBytes> block_from_target(ClipboardFormat format, std::string_view target,
                                                std::span<const std::uint8_t> data) {
    const std::string_view text(reinterpret_cast<const char*>(data.data()), data.size());
    // A registered format takes the reply's bytes unchanged, whatever the target.
    if (is_registered_format(format)) return ClipboardBytes(data.begin(), data.end());
    switch (format) {
        case kFormatFileDrop: {
            std::vector<std::u16string> paths;
            for (const auto& p : file_paths_of_uri_lines(text)) paths.push_back(utf16_of(p));
            // A reply that names no local file gives none rather than an empty dropfiles block.
            if (paths.empty()) return std::nullopt;
            return dropfiles_block(paths);
        }
        case kFormatDib:
            // Needs the "BM" magic and at least one byte past the 14-byte header. The header is
            // stripped and its pixel offset ignored, leaving the packed bitmap.
            if (data.size() <= kBmpFileHeaderSize || data[0] != 'B' || data[1] != 'M') {
                return std::nullopt;
            }
            return ClipboardBytes(data.begin() + kBmpFileHeaderSize, data.end());
        case kFormatUnicodeText:
            // Only "text/plain" falls back to Latin-1, so a lone byte E9 becomes U+00E9; every
            // other target is read as UTF-8.
            if (target == kTargetPlain && !is_valid_utf8(text)) {
                return unicode_text_block(utf16_of_latin1(text));
            }
            return unicode_text_block(utf16_of(text));
        default:
            return std::nullopt;
    }
}

bool is_encoded_text_target(std::string_view target) {
    return target == kTargetCompoundText || target == kTargetText || target == kTargetString;
}

}  // namespace parvel::platform::x11
