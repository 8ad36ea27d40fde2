/*
 * Builds the glob for one dialog filter extension, matching letters in either case and every other
 * character as given.
 */
#include "plugins/dialogs/file_patterns.hpp"

namespace parvel {

// A leading dot is dropped, so ".Mp4" and "Mp4" both give "*.[mM][pP]4". The lower case always
// comes first in a bracket, so "a" and "A" both give "[aA]".
std::string extension_pattern(std::string_view extension) {
    if (extension.starts_with('.')) extension.remove_prefix(1);
    if (extension.empty() || extension == "*") return "*";
    std::string pattern = "*.";
    for (char c : extension) {
        const bool upper = c >= 'A' && c <= 'Z';
        const bool lower = c >= 'a' && c <= 'z';
        if (upper || lower) {
            const char other = upper ? static_cast<char>(c - 'A' + 'a') : static_cast<char>(c - 'a' + 'A');
            pattern += '[';
            pattern += lower ? c : other;
            pattern += lower ? other : c;
            pattern += ']';
        } else if (c == '*' || c == '?' || c == '[' || c == ']') {
            // Taken literally, as one character class.
            pattern += '[';
            pattern += c;
            pattern += ']';
        } else {
            pattern += c;
        }
    }
    return pattern;
}

}  // namespace parvel
