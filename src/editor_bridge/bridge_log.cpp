/*
 * Turns the bridge program's standard error into level-tagged entries, and cuts long text to its
 * end for messages. parse_bridge_log walks the text one line at a time, matching each line's first
 * space-delimited word against kLevelWords. log_tail moves its cut point forward over UTF-8
 * continuation bytes so no character is split.
 */
#include "editor_bridge/bridge_log.hpp"

#include <array>
#include <utility>

#include "editor_bridge/messages.hpp"
#include "kit/text.hpp"

namespace parvel {

namespace {

constexpr size_t kTailBytes = 800;

constexpr std::array<std::pair<std::string_view, std::string_view>, 4> kLevelWords{{
    {"INFO", "info"},
    {"WARNING", "warning"},
    {"DEBUG", "debug"},
    {"ERROR", "error"},
}};

// The entry level a line's first word announces, or empty.
std::string_view level_of(std::string_view word) {
    for (const auto& [marker, level] : kLevelWords) {
        if (word == marker) return level;
    }
    return {};
}

// Continuation bytes have the form 10xxxxxx; masking with 0xC0 leaves 0x80 only for them.
bool is_continuation_byte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

}  // namespace

std::vector<BridgeLogLine> parse_bridge_log(std::string_view text) {
    std::vector<BridgeLogLine> entries;
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t feed = text.find('\n', pos);
        std::string_view line;
        if (feed == std::string_view::npos) {
            line = text.substr(pos);  // a last line keeps a lone carriage return
            pos = text.size();
        } else {
            line = text.substr(pos, feed - pos);
            if (line.ends_with('\r')) line.remove_suffix(1);
            pos = feed + 1;
        }

        // With no space the whole line is the word, so a bare 'ERROR' starts an error entry with
        // empty text. Matching is case-sensitive, so 'Error x' continues the previous entry.
        const size_t space = line.find(' ');
        const std::string_view level = level_of(line.substr(0, space));
        if (!level.empty()) {
            const std::string_view rest =
                space == std::string_view::npos ? std::string_view{} : line.substr(space + 1);
            entries.push_back({std::string(level), std::string(rest)});
        } else if (!entries.empty()) {
            entries.back().text.append("\n").append(line);
        } else {
            entries.push_back({"info", std::string(line)});
        }
    }
    return entries;
}

std::string log_tail(std::string_view text) {
    if (text.size() <= kTailBytes) return std::string(trim_unicode_ws(text));
    // For 1000 bytes the cut starts at 200; if that byte is a continuation byte, start moves on to
    // the next lead byte.
    size_t start = text.size() - kTailBytes;
    while (start < text.size() && is_continuation_byte(text[start])) ++start;
    std::string tail(editor_bridge_text::kTailEllipsis);
    tail += trim_unicode_ws(text.substr(start));
    return tail;
}

}  // namespace parvel
