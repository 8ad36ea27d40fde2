/*
 * Classifies single lines for the block builder: blank lines, fence openers and closers, the kind
 * of block a line opens, list item markers and table delimiter rows. Each test looks past at most
 * three leading spaces or tabs, counting a tab as one byte. Each returns a plain value and keeps
 * no state, so the builder may call them on every line in any order.
 */
#include "text_index/line_rules.hpp"

namespace parvel {
namespace {

bool is_space_or_tab(char c) {
    return c == ' ' || c == '\t';
}

std::size_t leading_space_count(std::string_view text) {
    std::size_t n = 0;
    while (n < text.size() && is_space_or_tab(text[n])) ++n;
    return n;
}

// One of '*', '-', '_' repeated at least three times, spaces and tabs aside.
bool is_thematic_break(std::string_view rest) {
    // rest is never empty here: both callers first rule out lines that are all indent.
    const char mark = rest[0];
    if (mark != '*' && mark != '-' && mark != '_') return false;
    std::size_t marks = 0;
    for (char c : rest) {
        if (c == mark) {
            ++marks;
        } else if (!is_space_or_tab(c)) {
            return false;
        }
    }
    return marks >= 3;
}

bool ends_item_marker(std::string_view rest, std::size_t at) {
    return at == rest.size() || is_space_or_tab(rest[at]);
}

// "*", "+" or "-", or one to nine digits and "." or ")", each followed by the end, a space or
// a tab: answers the bullet or the "." or ")"; 0 for none.
char item_marker(std::string_view rest) {
    const char first = rest[0];
    // "- x" gives '-', while "-x" gives 0.
    if (first == '*' || first == '+' || first == '-') return ends_item_marker(rest, 1) ? first : 0;
    std::size_t digits = 0;
    while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9') ++digits;
    // More than nine digits, or digits up to the end of the line, open no item: "1234567890."
    // gives 0.
    if (digits == 0 || digits > 9 || digits == rest.size()) return 0;
    if (rest[digits] != '.' && rest[digits] != ')') return 0;
    return ends_item_marker(rest, digits + 1) ? rest[digits] : 0;
}

}  // namespace

bool is_blank_line(std::string_view content) {
    return leading_space_count(content) == content.size();
}

bool starts_with_whitespace(std::string_view content) {
    return !content.empty() && is_space_or_tab(content[0]);
}

FenceRun fence_run(std::string_view content) {
    const std::size_t indent = leading_space_count(content);
    if (indent > 3 || indent == content.size()) return {};
    const char ch = content[indent];
    if (ch != '`' && ch != '~') return {};
    std::size_t end = indent;
    while (end < content.size() && content[end] == ch) ++end;
    // "  ````rust" gives '`' with length 4; the text after the run is not checked, and "``" opens
    // nothing.
    if (end - indent < 3) return {};
    // Runs are shorter than the 4 GiB texts are.
    return FenceRun{ch, static_cast<std::uint32_t>(end - indent)};
}

bool closes_fence(std::string_view content, const FenceRun& fence) {
    const std::size_t indent = leading_space_count(content);
    if (indent > 3) return false;
    std::size_t end = indent;
    while (end < content.size() && content[end] == fence.ch) ++end;
    // A closer must be at least as long as the opener: four backticks close a fence of three, two
    // do not.
    if (end - indent < fence.length) return false;
    for (; end < content.size(); ++end) {
        const char c = content[end];
        if (!is_space_or_tab(c) && c != '\r') return false;
    }
    return true;
}

BlockKind opening_kind(std::string_view content) {
    // Most lines start with a letter, which no rule below takes.
    if (!content.empty() && ((content[0] | 0x20) >= 'a' && (content[0] | 0x20) <= 'z'))
        return BlockKind::Paragraph;
    // A single leading tab makes code, while up to three spaces are allowed before the other
    // markers.
    if (!content.empty() && content[0] == '\t') return BlockKind::Code;
    const std::size_t indent = leading_space_count(content);
    if (indent > 3) return BlockKind::Code;
    if (indent == content.size()) return BlockKind::Paragraph;
    const std::string_view rest = content.substr(indent);
    // Quote and heading need only their first byte: "#tag" counts as a heading.
    if (rest[0] == '>') return BlockKind::Quote;
    if (rest[0] == '#') return BlockKind::Heading;
    // Tested before lists, so "- - -" and "* * *" are rules, not items.
    if (is_thematic_break(rest)) return BlockKind::Rule;
    if (item_marker(rest) != 0) return BlockKind::List;
    return BlockKind::Paragraph;
}

char list_item_marker(std::string_view content) {
    const std::size_t indent = leading_space_count(content);
    if (indent > 3 || indent == content.size()) return 0;
    const std::string_view rest = content.substr(indent);
    const char marker = item_marker(rest);
    // For the same reason, "* * *" gives 0 here.
    return marker != 0 && !is_thematic_break(rest) ? marker : 0;
}

bool is_table_delimiter_row(std::string_view line) {
    bool dash = false, bar = false;
    for (char c : line) {
        if (c == '-') {
            dash = true;
        } else if (c == '|') {
            bar = true;
        } else if (c != ':' && !is_space_or_tab(c)) {
            return false;
        }
    }
    // "| --- | :-: |" passes; "---" alone has no bar and fails.
    return dash && bar;
}

}  // namespace parvel
