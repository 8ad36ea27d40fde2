/*
 * Scans JSON text once and counts open brackets and braces that lie outside strings. Nesting
 * beyond kMaxJsonDepth is refused before any parser sees the text.
 */
#include "kit/json_depth.hpp"


namespace parvel {

bool json_too_deep(std::string_view text) {
    std::size_t depth = 0;
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end) {
        switch (*p) {
            case '[':
            case '{':
                // With the bound at 512, the 513th unclosed opener returns true, and the scan
                // stops at the first excess.
                if (++depth > kMaxJsonDepth) return true;
                break;
            case ']':
            case '}':
                // A stray closer never takes the unsigned count below zero.
                if (depth > 0) --depth;
                break;
            case '"':
                // To the closing quote: one not preceded by an odd run of backslashes.
                for (++p; p < end && *p != '"'; ++p) {
                    // Skips the character after a backslash so that an escaped quote stays inside
                    // the string.
                    if (*p == '\\') ++p;
                }
                break;
            default:
                break;
        }
        ++p;
    }
    return false;
}

std::string json_too_deep_message() {
    return "JSON nested deeper than " + std::to_string(kMaxJsonDepth) + " levels";
}

}  // namespace parvel
