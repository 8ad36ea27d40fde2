/*
 * Provides locale-free UTF-8 work built on one decoder, decode_one, which reports either a code
 * point or the length of an invalid stretch. Validation, lossy repair and whitespace trimming all
 * step through text with it. Lower-casing hands text to ICU only when it holds non-ASCII bytes.
 */
#include "kit/text.hpp"

#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace parvel {
namespace {

// This value lies above the Unicode range, so no decoded code point can equal it.
constexpr char32_t kInvalid = 0xFFFFFFFF;

// Decodes one code point at bytes[i]; returns its length in bytes, or the length of the
// maximal invalid subpart (at least 1) with cp set to kInvalid.
size_t decode_one(std::string_view bytes, size_t i, char32_t& cp) {
    const auto b0 = static_cast<unsigned char>(bytes[i]);
    if (b0 < 0x80) {
        cp = b0;
        return 1;
    }
    size_t need;
    unsigned char lo = 0x80, hi = 0xBF;
    char32_t value;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        need = 1;
        value = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        need = 2;
        value = b0 & 0x0F;
        // Narrowing the second-byte range rejects overlong forms after E0 (80..9F) and surrogates
        // after ED (A0..BF).
        if (b0 == 0xE0) lo = 0xA0;
        if (b0 == 0xED) hi = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        need = 3;
        value = b0 & 0x07;
        // Likewise, F0 needs 90..BF to avoid overlong forms, and F4 needs 80..8F to stay at or
        // below U+10FFFF.
        if (b0 == 0xF0) lo = 0x90;
        if (b0 == 0xF4) hi = 0x8F;
    } else {
        // C0, C1, F5..FF and stray continuation bytes never start a character.
        cp = kInvalid;
        return 1;
    }
    size_t len = 1;
    for (size_t k = 0; k < need; ++k) {
        // When the bytes run out, the part seen so far is one invalid subpart; for example, E2 82
        // at the end gives length 2.
        if (i + len >= bytes.size()) {
            cp = kInvalid;
            return len;
        }
        const auto b = static_cast<unsigned char>(bytes[i + len]);
        // The bad byte is not consumed, so the caller decodes it afresh; in utf8_lossy, E2 41
        // yields one U+FFFD, then 'A'.
        if (b < lo || b > hi) {
            cp = kInvalid;
            return len;
        }
        // Only the first continuation byte has a narrowed range.
        lo = 0x80;
        hi = 0xBF;
        value = (value << 6) | (b & 0x3F);
        ++len;
    }
    cp = value;
    return len;
}

bool is_white_space(char32_t cp) {
    return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0x85 || cp == 0xA0 || cp == 0x1680 ||
           (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F ||
           cp == 0x205F || cp == 0x3000;
}

// Whether the bytes are UTF-8; with `cut_end`, a character that runs past their end is no fault.
bool valid_utf8(std::string_view bytes, bool cut_end) {
    size_t i = 0;
    while (i < bytes.size()) {
        // Fast path over ASCII runs.
        if (static_cast<unsigned char>(bytes[i]) < 0x80) {
            ++i;
            continue;
        }
        char32_t cp;
        const size_t len = decode_one(bytes, i, cp);
        if (cp == kInvalid) {
            // Cut short: a lead byte whose sequence was good up to the end of the bytes.
            const auto lead = static_cast<unsigned char>(bytes[i]);
            // Only a sequence that is valid so far and runs exactly to the end passes. For
            // example, E2 82 passes with cut_end, while E2 41 fails either way.
            return cut_end && i + len == bytes.size() && lead >= 0xC2 && lead <= 0xF4;
        }
        i += len;
    }
    return true;
}

}  // namespace

bool is_valid_utf8(std::string_view bytes) {
    return valid_utf8(bytes, false);
}

bool is_valid_utf8_head(std::string_view bytes) {
    return valid_utf8(bytes, true);
}

std::string utf8_lossy(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    size_t i = 0;
    while (i < bytes.size()) {
        char32_t cp;
        const size_t len = decode_one(bytes, i, cp);
        if (cp == kInvalid) {
            // Each maximal invalid subpart becomes one U+FFFD: F0 9F 98 followed by 'A' gives one
            // replacement, then 'A'.
            out += "\xEF\xBF\xBD";
        } else {
            out.append(bytes.substr(i, len));
        }
        i += len;
    }
    return out;
}

std::string_view trim_unicode_ws(std::string_view text) {
    size_t begin = 0;
    while (begin < text.size()) {
        char32_t cp;
        const size_t len = decode_one(text, begin, cp);
        // Stops at the first invalid or non-white code point, so invalid bytes are never trimmed.
        if (cp == kInvalid || !is_white_space(cp)) break;
        begin += len;
    }
    size_t end = text.size();
    while (end > begin) {
        // Step back to the start of the last code point.
        size_t start = end - 1;
        // Walks back over at most three continuation bytes and never past begin, since a UTF-8
        // character has at most four bytes.
        while (start > begin && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80 &&
               end - start < 4) {
            --start;
        }
        char32_t cp;
        const size_t len = decode_one(text, start, cp);
        // Trimming also stops when the decoded code point does not end exactly at end, as with a
        // cut or broken sequence.
        if (cp == kInvalid || start + len != end || !is_white_space(cp)) break;
        end = start;
    }
    return text.substr(begin, end - begin);
}

std::string to_lower_unicode(std::string_view text) {
    bool ascii = true;
    for (unsigned char c : text) {
        if (c >= 0x80) {
            ascii = false;
            break;
        }
    }
    // Pure ASCII needs no ICU, because A..Z are the only bytes that lower-casing changes there.
    if (ascii) return ascii_lower(text);
    icu::UnicodeString u = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), text.size()));
    u.toLower(icu::Locale::getRoot());
    std::string out;
    u.toUTF8String(out);
    return out;
}

std::string ascii_lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

bool is_ascii_alnum(std::string_view text) {
    for (char c : text) {
        const bool ok = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!ok) return false;
    }
    return true;
}

}  // namespace parvel
