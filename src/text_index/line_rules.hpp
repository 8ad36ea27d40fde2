#pragma once
// The Markdown-like tests the block index applies to single lines. `content` is a line without
// its line feed and without one trailing carriage return.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "text_index/block_index_format.hpp"

namespace parvel {

// Empty, or only spaces and tabs.
bool is_blank_line(std::string_view content);
// The first byte is a space or a tab.
bool starts_with_whitespace(std::string_view content);

// A run of backticks or tildes; `length` 0 when the line has none that opens a fence. Small
// enough to travel in a register: the builder asks this of every line.
struct FenceRun {
    char ch = '`';
    std::uint32_t length = 0;

    explicit operator bool() const { return length != 0; }
};

// At most three leading spaces or tabs, then three or more backticks or tildes.
FenceRun fence_run(std::string_view content);
// At most three leading spaces or tabs, a run of the fence's character at least as long as the
// fence, then only spaces, tabs or carriage returns.
bool closes_fence(std::string_view content, const FenceRun& fence);

// The kind a non-fence line gives the block it opens, by its own bytes: code, quote, heading,
// rule or list; Paragraph when none applies (the caller then tries the table rule).
BlockKind opening_kind(std::string_view content);

// Whether a list item may open a line starting with this byte.
inline bool may_start_list_item(char first) {
    return first == '-' || first == '*' || first == '+' || (first >= '0' && first <= '9');
}

// The marker kind of a list item opening the line (after at most three spaces or tabs): its
// bullet ('*', '+' or '-') or, numbered, its delimiter ('.' or ')'); 0 for any other line. Items
// of one kind make one list.
char list_item_marker(std::string_view content);

// Could be a table's header row: holds a '|'. Inline, a line of 8 to 16 bytes looked at as two
// words that overlap: the builder asks this of every line that opens a paragraph.
inline bool may_open_table(std::string_view content) {
    const std::size_t n = content.size();
    if (n > 16) return std::memchr(content.data(), '|', n) != nullptr;
    if (n >= 8) {
        // A word holds a '|' when XOR-ing every byte with it leaves a zero byte.
        const auto has_bar = [](std::uint64_t word) {
            constexpr std::uint64_t kOnes = 0x0101010101010101;
            const std::uint64_t x = word ^ (kOnes * '|');
            return ((x - kOnes) & ~x & (kOnes << 7)) != 0;
        };
        std::uint64_t head, tail;
        std::memcpy(&head, content.data(), 8);
        std::memcpy(&tail, content.data() + n - 8, 8);
        return has_bar(head) || has_bar(tail);
    }
    for (const char c : content) {
        if (c == '|') return true;
    }
    return false;
}

// At least one '-' and one '|', and nothing but spaces, tabs, '-', ':' and '|'.
bool is_table_delimiter_row(std::string_view line);

}  // namespace parvel
