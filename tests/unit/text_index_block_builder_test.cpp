/*
 * Tests the block index builder on texts written out in each case. Each case builds the index,
 * runs the format checker on it against the text, reads it back and compares the header and
 * nine-field entries with expected tuples. The parameterized suites cover how lines group into
 * blocks, how a first line decides a block's kind, when a fence closes, and how blocks and long
 * lines are cut at 2000 units. Further tests cover the byte order mark, empty and blank texts, the
 * header-only summary form past the entry limit, seeded random documents, and the reader and
 * checker refusing damaged bytes.
 */
#include "text_index/block_index_builder.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "text_index/block_index_check.hpp"
#include "text_index/block_index_format.hpp"

namespace parvel {

// Entries print as the tuples they are written as.
void PrintTo(const BlockIndexEntry& e, std::ostream* os) {
    *os << "(" << e.byte_start << ", " << e.byte_len << ", " << e.cu_start << ", " << e.cu_len
        << ", " << e.line_count << ", " << e.char_count << ", " << e.non_ascii_count << ", "
        << static_cast<int>(e.kind) << ", " << e.flags << ")";
}

namespace {

// Short aliases keep each expected tuple on one line. H2 is the only heading kind the builder
// gives: the FirstLineKind cases get it for one mark without a space and for seven marks alike.
constexpr auto P = BlockKind::Paragraph;
constexpr auto H2 = BlockKind::Heading;
constexpr auto UL = BlockKind::List;
constexpr auto QUOTE = BlockKind::Quote;
constexpr auto PRE = BlockKind::Code;
constexpr auto HR = BlockKind::Rule;
constexpr auto TABLE = BlockKind::Table;

using E = BlockIndexEntry;

// The header and every entry of an index, copied out of the reader's view so that cases compare
// plain values.
struct Built {
    BlockIndexHeader header;
    std::vector<BlockIndexEntry> entries;
};

// Every case goes through this, so the checker must find no violation against the text before the
// index is read back. The streamed violations.front() is only evaluated when the expectation
// fails, so it is never reached on an empty list.
Built build(const std::string& text) {
    const Bytes index = build_block_index(text);
    const auto violations = block_index_violations(index, text);
    EXPECT_TRUE(violations.empty()) << violations.front();
    auto view = read_block_index(index);
    EXPECT_TRUE(view.has_value());
    Built out{view->header(), {}};
    // Entries are fetched one at a time by index from the view, up to its entry_count.
    for (std::size_t i = 0; i < view->entry_count(); ++i) out.entries.push_back(view->entry(i));
    return out;
}

// Every line gets a line feed, the last one too. lines({"hello", "", "world"}) is the 13 bytes
// "hello\n\nworld\n", whose entries cover bytes 0 to 6 and 7 to 13, leaving the blank line's byte
// 6 in neither.
std::string lines(std::initializer_list<std::string> ls) {
    std::string out;
    for (const auto& l : ls) out += l + "\n";
    return out;
}

std::string repeat(std::string_view unit, std::size_t n) {
    std::string out;
    out.reserve(unit.size() * n);
    for (std::size_t i = 0; i < n; ++i) out += unit;
    return out;
}

// With its line feed each such line is 100 units, so twenty of them fill exactly the 2000 units at
// which the cases below see a block cut.
const std::string kLine99 = std::string(99, 'a');
const std::string kFence = "```";

std::string twenty_lines_of_99() {
    std::string out;
    for (int i = 0; i < 20; ++i) out += kLine99 + "\n";
    return out;
}

// name becomes the generated test's name through the lambda closing the instantiation, so it must
// be a valid test name.
struct EntriesCase {
    const char* name;
    std::string text;
    std::vector<BlockIndexEntry> expected;
};

class BlockIndexEntries : public testing::TestWithParam<EntriesCase> {};

TEST_P(BlockIndexEntries, MatchesTheExpectedEntries) {
    const auto& c = GetParam();
    const Built built = build(c.text);
    // Nine matches the nine fields PrintTo writes for each entry.
    EXPECT_EQ(built.header.fields_per_entry, 9u);
    EXPECT_EQ(built.header.count, c.expected.size());
    EXPECT_EQ(built.entries, c.expected);
}

// Four bytes decoding to two units: in the supplementary case the emoji, "y" and the line feed
// give cu_len 4. The CJK character is three bytes and one unit.
const std::string kSupplementary = "\xF0\x9F\x98\x80";  // U+1F600
const std::string kCjk = "\xE4\xB8\xAD";                // U+4E2D

// Each tuple is byte_start, byte_len, cu_start, cu_len, line_count, char_count, non_ascii_count,
// kind and flags. A flag of 1 marks an entry that goes on in the next one. A block is cut after
// the line that brings it to 2000 units, as twenty 100-unit lines do. A line of more than 2000
// units before its line feed is cut into 2000-unit pieces: 4500 a's give 2000, 2000 and 501, while
// 1999 x's with CRLF stay whole at 2001.
INSTANTIATE_TEST_SUITE_P(
    Cases, BlockIndexEntries,
    testing::
        Values(
            EntriesCase{"blank_line_separates",
                        lines({"hello", "", "world"}),
                        {E{0, 6, 0, 6, 1, 5, 0, P, 0}, E{7, 6, 7, 6, 1, 5, 0, P, 0}}},
            EntriesCase{"heading_joins_paragraph",
                        lines({"para", "# Heading", "more"}),
                        {E{0, 20, 0, 20, 3, 17, 0, P, 0}}},
            EntriesCase{"heading_after_blank",
                        lines({"para", "", "# Heading", "more"}),
                        {E{0, 5, 0, 5, 1, 4, 0, P, 0}, E{6, 15, 6, 15, 2, 13, 0, H2, 0}}},
            EntriesCase{"indented_line_joins_across_blank",
                        lines({"- x", "", "  y", "", "z"}),
                        {E{0, 9, 0, 9, 2, 6, 0, UL, 0}, E{10, 2, 10, 2, 1, 1, 0, P, 0}}},
            EntriesCase{
                "fence_keeps_blank_lines",
                lines({kFence, "code", "", "more", kFence, "after"}),
                {E{0, 19, 0, 19, 5, 14, 0, PRE, 0}, E{19, 6, 19, 6, 1, 5, 0, P, 0}}},
            EntriesCase{
                "fence_joins_paragraph",
                lines({"text", kFence, "code", kFence, "after"}),
                {E{0, 24, 0, 24, 5, 19, 0, P, 0}}},
            // Items of one list stay one block across blank lines: drawn apart, a loose list
            // showed as tight lists of one item each.
            EntriesCase{"list_items_join_across_blank_lines",
                        lines({"- a", "", "- b", "", "", "- c", "", "z"}),
                        {E{0, 15, 0, 15, 3, 9, 0, UL, 0}, E{16, 2, 16, 2, 1, 1, 0, P, 0}}},
            EntriesCase{"item_of_another_list_opens_a_block",
                        lines({"- a", "", "* b", "", "1. c", "", "2. d", "", "3) e"}),
                        {E{0, 4, 0, 4, 1, 3, 0, UL, 0}, E{5, 4, 5, 4, 1, 3, 0, UL, 0},
                         E{10, 11, 10, 11, 2, 8, 0, UL, 0}, E{22, 5, 22, 5, 1, 4, 0, UL, 0}}},
            EntriesCase{"list_goes_on_as_its_last_item",
                        lines({"- a", "* b", "", "* c", "", "- d"}),
                        {E{0, 13, 0, 13, 3, 9, 0, UL, 0}, E{14, 4, 14, 4, 1, 3, 0, UL, 0}}},
            EntriesCase{"rule_after_list_is_no_item",
                        lines({"- a", "", "- - -"}),
                        {E{0, 4, 0, 4, 1, 3, 0, UL, 0}, E{5, 6, 5, 6, 1, 5, 0, HR, 0}}},
            EntriesCase{"list_item_after_paragraph_opens_a_block",
                        lines({"para", "", "- a"}),
                        {E{0, 5, 0, 5, 1, 4, 0, P, 0}, E{6, 4, 6, 4, 1, 3, 0, UL, 0}}},
            // A fence that joined a block closes within it: the list goes on after it.
            EntriesCase{"fence_in_list_item_goes_on_with_the_list",
                        lines({"- a", "  " + kFence, "  b", "  " + kFence, "- c"}),
                        {E{0, 24, 0, 24, 5, 19, 0, UL, 0}}},
            EntriesCase{
                "crlf_lines",
                "line1\r\nline2\r\n\r\nline3",
                {E{0, 14, 0, 14, 2, 12, 0, P, 0}, E{16, 5, 16, 5, 1, 5, 0, P, 0}}},
            EntriesCase{
                "block_cut_at_2000_units",
                twenty_lines_of_99() + "tail\n",
                {E{0, 2000, 0, 2000, 20, 1980, 0, P, 1}, E{2000, 5, 2000, 5, 1, 4, 0, P, 0}}},
            EntriesCase{
                "empty_continuation_at_end_dropped",
                [] {
                    // Nineteen full lines are 1900 units and 98 a's with a line feed add 99, so
                    // the block stands at 1999 units when "tail" begins. "tail" takes it to 2004
                    // at the very end of the text, and the continuation the cut would open there
                    // is empty, so a single entry with flag 0 remains.
                    std::string t;
                    for (int i = 0; i < 19; ++i) t += kLine99 + "\n";
                    return t + std::string(98, 'a') + "\ntail\n";
                }(),
                {E{0, 2004, 0, 2004, 21, 1983, 0, P, 0}}},
            EntriesCase{
                "continuation_starts_with_blank_line",
                twenty_lines_of_99() + lines({"", "  indented", "z"}),
                {E{0, 2000, 0, 2000, 20, 1980, 0, P, 1}, E{2000, 14, 2000, 14, 2, 11, 0, P, 0}}},
            EntriesCase{"empty_continuation_stored",
                        twenty_lines_of_99() + lines({"", "next para"}),
                        {E{0, 2000, 0, 2000, 20, 1980, 0, P, 1}, E{2000, 0, 2000, 0, 0, 0, 0, P, 0},
                         E{2001, 10, 2001, 10, 1, 9, 0, P, 0}}},
            EntriesCase{
                "list_continues_as_list",
                "- " + std::string(97, 'a') + "\n" + repeat(kLine99 + "\n", 19) + "more\n",
                {E{0, 2000, 0, 2000, 20, 1980, 0, UL, 1}, E{2000, 5, 2000, 5, 1, 4, 0, UL, 0}}},
            EntriesCase{"list_continuation_takes_the_next_item",
                        "- " + std::string(97, 'a') + "\n" + repeat(kLine99 + "\n", 19) + "\n- z\n",
                        {E{0, 2000, 0, 2000, 20, 1980, 0, UL, 1}, E{2000, 5, 2000, 5, 1, 3, 0, UL, 0}}},
            EntriesCase{
                "heading_continues_as_paragraph",
                "# " + std::string(97, 'a') + "\n" + repeat(kLine99 + "\n", 19) + "more\n",
                {E{0, 2000, 0, 2000, 20, 1980, 0, H2, 1}, E{2000, 5, 2000, 5, 1, 4, 0, P, 0}}},
            EntriesCase{"fence_continues_as_code_and_closes",
                        kFence + "\n" + repeat(kLine99 + "\n", 20) + kFence + "\nafter\n",
                        {E{0, 2004, 0, 2004, 21, 1983, 0, PRE, 1},
                         E{2004, 4, 2004, 4, 1, 3, 0, PRE, 0}, E{2008, 6, 2008, 6, 1, 5, 0, P, 0}}},
            EntriesCase{
                "long_line_pieces",
                std::string(4500, 'a') + "\n",
                {E{0, 2000, 0, 2000, 1, 2000, 0, P, 1}, E{2000, 2000, 2000, 2000, 1, 2000, 0, P, 1},
                 E{4000, 501, 4000, 501, 1, 501, 0, P, 0}}},
            EntriesCase{
                "long_line_then_text",
                std::string(4500, 'a') + "\nnext\n",
                {E{0, 2000, 0, 2000, 1, 2000, 0, P, 1}, E{2000, 2000, 2000, 2000, 1, 2000, 0, P, 1},
                 E{4000, 501, 4000, 501, 1, 501, 0, P, 1}, E{4501, 5, 4501, 5, 1, 4, 0, P, 0}}},
            EntriesCase{
                "long_line_then_blank",
                std::string(4500, 'a') + "\n \r\nnext\n",
                {E{0, 2000, 0, 2000, 1, 2000, 0, P, 1}, E{2000, 2000, 2000, 2000, 1, 2000, 0, P, 1},
                 E{4000, 501, 4000, 501, 1, 501, 0, P, 0}, E{4504, 5, 4504, 5, 1, 4, 0, P, 0}}},
            EntriesCase{
                "carriage_return_makes_line_long",
                std::string(2000, 'x') + "\r\n",
                {E{0, 2000, 0, 2000, 1, 2000, 0, P, 1}, E{2000, 2, 2000, 2, 1, 2, 0, P, 0}}},
            EntriesCase{"carriage_return_piece_before_text",
                        std::string(2000, 'x') + "\r\nnext\n",
                        {E{0, 2000, 0, 2000, 1, 2000, 0, P, 1}, E{2000, 2, 2000, 2, 1, 2, 0, P, 1},
                         E{2002, 5, 2002, 5, 1, 4, 0, P, 0}}},
            EntriesCase{"one_unit_short_is_ordinary",
                        std::string(1999, 'x') + "\r\n",
                        {E{0, 2001, 0, 2001, 1, 2000, 0, P, 0}}},
            EntriesCase{
                "supplementary_character_not_split",
                std::string(1999, 'x') + kSupplementary + "y\n",
                {E{0, 1999, 0, 1999, 1, 1999, 0, P, 1}, E{1999, 6, 1999, 4, 1, 3, 1, P, 0}}},
            EntriesCase{
                "cjk_long_line",
                repeat(kCjk, 2001) + "\n",
                {E{0, 6000, 0, 2000, 1, 2000, 2000, P, 1}, E{6000, 4, 2000, 2, 1, 2, 1, P, 0}}},
            EntriesCase{"invalid_bytes_are_replacement_characters",
                        "ab\xFF\xFE"
                        "cd\n\xE4\xB8\n",
                        {E{0, 10, 0, 9, 2, 7, 3, P, 0}}},
            // The cut falls inside the invalid sequence C3 E4 B8 AD: each piece counts the units of
            // its own decoding, so the following line's units start after both pieces.
            EntriesCase{
                "pieces_keep_their_own_units",
                std::string(1999, 'x') + "\xC3" + repeat(kCjk, 10) + "\nnext\n",
                {E{0, 2001, 0, 2001, 1, 2001, 2, P, 1}, E{2001, 30, 2001, 12, 1, 12, 11, P, 1},
                 E{2031, 5, 2013, 5, 1, 4, 0, P, 0}}},
            EntriesCase{
                "long_fence_line_not_cut",
                "```" + std::string(2997, 'a') + "\ncode\nmore\n",
                {E{0, 3006, 0, 3006, 2, 3004, 0, PRE, 1}, E{3006, 5, 3006, 5, 1, 4, 0, PRE, 0}}},
            EntriesCase{
                "long_line_inside_fence",
                kFence + "\n" + std::string(2500, 'c') + "\nx\n" + kFence + "\n",
                {E{0, 4, 0, 4, 1, 3, 0, PRE, 1}, E{4, 2000, 4, 2000, 1, 2000, 0, PRE, 1},
                 E{2004, 501, 2004, 501, 1, 501, 0, PRE, 1}, E{2505, 6, 2505, 6, 2, 4, 0, PRE, 0}}},
            EntriesCase{"long_line_ends_unclosed_fence",
                        kFence + "\n" + std::string(2500, 'c') + "\n",
                        {E{0, 4, 0, 4, 1, 3, 0, PRE, 1}, E{4, 2000, 4, 2000, 1, 2000, 0, PRE, 1},
                         E{2004, 501, 2004, 501, 1, 501, 0, PRE, 0}}},
            EntriesCase{"long_line_after_blank_ends_block",
                        "para\n\n" + std::string(2100, 'b') + "\n",
                        {E{0, 5, 0, 5, 1, 4, 0, P, 0}, E{6, 2000, 6, 2000, 1, 2000, 0, P, 1},
                         E{2006, 101, 2006, 101, 1, 101, 0, P, 0}}},
            EntriesCase{"long_line_continues_block",
                        "para\n" + std::string(2100, 'b') + "\n",
                        {E{0, 5, 0, 5, 1, 4, 0, P, 1}, E{5, 2000, 5, 2000, 1, 2000, 0, P, 1},
                         E{2005, 101, 2005, 101, 1, 101, 0, P, 0}}},
            EntriesCase{
                "indented_line_after_long_line_opens_code",
                std::string(2100, 'b') + "\n    code\n",
                {E{0, 2000, 0, 2000, 1, 2000, 0, P, 1}, E{2000, 101, 2000, 101, 1, 101, 0, P, 1},
                 E{2101, 9, 2101, 9, 1, 8, 0, PRE, 0}}}),
    [](const auto& info) { return std::string(info.param.name); });

// A text and the kind its first entry must have.
struct KindCase {
    std::string text;
    BlockKind kind;
};

class FirstLineKind : public testing::TestWithParam<KindCase> {};

// Only the first entry's kind is checked, so later lines matter only where they make the first
// line a table's header.
TEST_P(FirstLineKind, DecidesTheBlockKind) {
    const Built built = build(GetParam().text);
    ASSERT_FALSE(built.entries.empty());
    EXPECT_EQ(built.entries.front().kind, GetParam().kind) << GetParam().text;
}

// The cases pin these rules. Ordered markers take at most nine digits and need a space, a tab or
// the line's end after them. A rule needs three of one mark, with spaces between allowed, and wins
// over a list item. Up to three spaces keep a quote, while four spaces or a tab make indented
// code. A table needs a '|' in its first line and, directly after it, a delimiter row with dashes:
// a row of bars alone, a list item or a blank line between does not make one. Trailing carriage
// returns are allowed on that row.
INSTANTIATE_TEST_SUITE_P(
    Cases, FirstLineKind,
    testing::Values(KindCase{"1234567890. x\n", P}, KindCase{"123456789. y\n", UL},
                    KindCase{"1.\n", UL}, KindCase{"1.x\n", P}, KindCase{"3) item\n", UL},
                    KindCase{"-\n", UL}, KindCase{"+\tx\n", UL}, KindCase{"* *\n", UL},
                    KindCase{"- - -\n", HR}, KindCase{"*_*\n", P}, KindCase{"__\n", P},
                    KindCase{"___\n", HR}, KindCase{"#nospace\n", H2}, KindCase{"####### x\n", H2},
                    KindCase{"   >\n", QUOTE}, KindCase{"    >\n", PRE}, KindCase{"\t>\n", PRE},
                    KindCase{" \t \tx\n", PRE}, KindCase{"\xEF\xBB\xBF# title\n", H2},
                    KindCase{"~~~~\n", PRE}, KindCase{"a | b\n--|--\n", TABLE},
                    KindCase{"a | b\n:-|-:\r\r\n", TABLE}, KindCase{"a | b\n|||\n", P},
                    KindCase{"a | b\n- x\n", P}, KindCase{"a|b\n", P}, KindCase{"a|b", P},
                    KindCase{"a | b\n\n--|--\n", P},
                    // Header rows of 8 to 16 bytes are looked at a word at a time, longer ones
                    // not: the '|' at either end of those words, and none at all.
                    KindCase{"|bcdefgh\n--|--\n", TABLE}, KindCase{"abcdefg|\n--|--\n", TABLE},
                    KindCase{"abcdefgh|jklmnop\n--|--\n", TABLE},
                    KindCase{"abcdefghijklmno|\n--|--\n", TABLE},
                    KindCase{"abcdefghijklmnop|\n--|--\n", TABLE},
                    KindCase{"abcdefghijklmnop\n--|--\n", P}, KindCase{"abcdefgh\n--|--\n", P}));

// A mark opening the text is none of its content but still one of its units; a mark further in is
// a character of its line.
TEST(BlockIndexBuilder, ByteOrderMarkOpeningTheTextIsSkipped) {
    // The three-byte mark is one unit, so the heading after it starts at byte 3 but unit 1. A text
    // of the mark alone gives no entry. After "x\n\n" the mark is the line's first character, so
    // "# title" is no heading there: 11 bytes, 9 units, one non-ASCII character, kind P.
    const std::string mark = "\xEF\xBB\xBF";
    EXPECT_EQ(build(mark + "# title\n").entries, (std::vector<E>{{3, 8, 1, 8, 1, 7, 0, H2, 0}}));
    EXPECT_EQ(build(mark).entries, std::vector<E>{});
    EXPECT_EQ(build("x\n\n" + mark + "# title\n").entries,
              (std::vector<E>{{0, 2, 0, 2, 1, 1, 0, P, 0}, {3, 11, 3, 9, 1, 8, 1, P, 0}}));
}

// An opening fence line, a candidate closing line, and whether the candidate closes it.
struct FenceCase {
    std::string opening;
    std::string candidate;
    bool closes;
};

class FenceClosing : public testing::TestWithParam<FenceCase> {};

TEST_P(FenceClosing, ClosesOnlyOnAMatchingRun) {
    const auto& c = GetParam();
    const Built built = build(lines({c.opening, "code", c.candidate, "after"}));
    // A closed fence leaves 'after' as a paragraph of its own.
    const std::size_t expected_entries = c.closes ? 2 : 1;
    // Left open, the fence takes the candidate and "after" into its one block, which runs to the
    // end of the text.
    EXPECT_EQ(built.entries.size(), expected_entries) << c.opening << " / " << c.candidate;
}

// A closing run must use the opening's own mark and be at least as long: "~~~" does not close
// "~~~~", but "~~~~~ " does. It may be indented by up to three spaces and followed only by spaces,
// tabs or a carriage return, so "``` x" does not close. Text after the opening run, as in "```js",
// does not stop a bare run from closing it.
INSTANTIATE_TEST_SUITE_P(
    Cases, FenceClosing,
    testing::Values(FenceCase{"~~~~", "~~~", false}, FenceCase{"~~~~", "~~~~~ ", true},
                    FenceCase{"```", "~~~", false}, FenceCase{"```", "``` x", false},
                    FenceCase{"```", "    ```", false}, FenceCase{"```", "   ````\t", true},
                    FenceCase{"```js", "```\r", true}));

// Empty text, blank lines of spaces, tabs and CRLF, and a lone space all give just the header,
// equal to a default-constructed one, with no entries.
TEST(BlockIndexBuilder, EmptyAndBlankTextsGiveAnEmptyFullIndex) {
    for (const std::string text : {"", "\n\n", "  \n\t\n\r\n", " "}) {
        const Bytes index = build_block_index(text);
        ASSERT_EQ(index.size(), kBlockIndexHeaderBytes);
        auto view = read_block_index(index);
        ASSERT_TRUE(view.has_value());
        EXPECT_EQ(view->header(), BlockIndexHeader{}) << '"' << text << '"';
    }
}

std::string paragraphs(std::size_t n) {
    // Each paragraph is three bytes, and its entry covers only "p\n", leaving the blank line out.
    return repeat("p\n\n", n);
}

TEST(BlockIndexBuilder, AMillionBlocksStayInTheFullForm) {
    // This many paragraphs give exactly as many entries after the header. The last starts at 3 ×
    // (limit − 1), here 2999997, which puts the limit at a million.
    const Bytes index = build_block_index(paragraphs(kBlockIndexEntryLimit));
    EXPECT_EQ(index.size(), kBlockIndexHeaderBytes + kBlockIndexEntryLimit * kBlockIndexEntryBytes);
    auto view = read_block_index(index);
    ASSERT_TRUE(view.has_value());
    EXPECT_EQ(view->header().count, kBlockIndexEntryLimit);
    EXPECT_EQ(view->entry(kBlockIndexEntryLimit - 1), (E{2999997, 2, 2999997, 2, 1, 1, 0, P, 0}));
}

TEST(BlockIndexBuilder, OneBlockMoreGivesTheSummaryForm) {
    // Non-ASCII and a supplementary character so the totals are not just the size.
    const std::string text = paragraphs(kBlockIndexEntryLimit) + kCjk + kSupplementary + "\n";
    const Bytes index = build_block_index(text);
    ASSERT_EQ(index.size(), kBlockIndexHeaderBytes);
    auto view = read_block_index(index);
    ASSERT_TRUE(view.has_value());
    // The summary header's words in order are the magic, then 0 where the full form has its fields
    // per entry, then the 1000001 blocks, the text's bytes and its units. The units are 3000000
    // for the paragraphs plus 1 for the CJK character, 2 for the supplementary one and 1 for the
    // line feed. The last word is 2 here, where the all-ASCII text of the next test has 0.
    const BlockIndexHeader expected{kBlockIndexMagic,
                                    0,
                                    1000001,
                                    static_cast<std::uint32_t>(text.size()),
                                    static_cast<std::uint32_t>(3000000 + 4),
                                    2};
    EXPECT_EQ(view->header(), expected);
    // The checker accepts the header-only form against the text as well.
    EXPECT_TRUE(block_index_violations(index, text).empty());
}

TEST(BlockIndexBuilder, SummaryFormHeaderWords) {
    // 1000001 three-byte paragraphs are 3000003 bytes and, all being ASCII, as many units.
    const std::string text = paragraphs(1000001);
    const Bytes index = build_block_index(text);
    ASSERT_EQ(index.size(), 24u);
    // The magic is the index's first four bytes, read as these letters.
    const std::uint8_t magic[4] = {'B', 'L', 'K', '2'};
    EXPECT_TRUE(std::equal(magic, magic + 4, index.begin()));
    auto view = read_block_index(index);
    EXPECT_EQ(view->header(),
              (BlockIndexHeader{kBlockIndexMagic, 0, 1000001, 3000003, 3000003, 0}));
}

// Random Markdown-like documents: every index meets the invariants.
std::string random_line(std::mt19937& rng) {
    // Line openings: indents, headings, a quote, list markers, fence runs of both marks and
    // lengths, an indented fence, rules, table rows and the byte order mark. The three empty
    // openings make plain lines likelier.
    static const std::vector<std::string> starts = {
        "",    "",    "",      "  ",        "    ",  "\t",   "# ",          "#",    "> ",
        "- ",  "* ",  "+ ",    "1. ",       "12) ",  "```",  "~~~",         "````", "   ```",
        "---", "***", "_ _ _", "| a | b |", "--|--", ":-:|", "\xEF\xBB\xBF"};
    // Besides valid CJK and supplementary characters, the words hold a lone 0xFF, a cut-short
    // three-byte sequence, a lone lead byte, an encoded surrogate and a sequence past the Unicode
    // range, plus the marks that open fences, rules and tables.
    static const std::vector<std::string> words = {"word",
                                                   "text",
                                                   kCjk,
                                                   kCjk + kCjk,
                                                   kSupplementary,
                                                   "|",
                                                   "-",
                                                   "`",
                                                   "~",
                                                   " ",
                                                   "\t",
                                                   "\xFF",
                                                   "\xE4\xB8",
                                                   "\xC3",
                                                   "\xED\xA0\x80",
                                                   "\xF4\x90\x80\x80",
                                                   "\r"};
    std::string line = starts[rng() % starts.size()];
    const std::size_t n = rng() % 12;
    for (std::size_t i = 0; i < n; ++i) line += words[rng() % words.size()];
    // Each of cases 0 to 4 comes up for one line in 40 and adds a long run near the 2000-unit
    // limit. These are 1990 to 2019 x's, 1995 to 2004 one-unit CJK characters, 995 to 1004
    // two-unit supplementary characters, 2100 spaces, or 1200 cut-short sequences.
    switch (rng() % 40) {
        case 0:
            line += std::string(1990 + rng() % 30, 'x');
            break;
        case 1:
            line += repeat(kCjk, 1995 + rng() % 10);
            break;
        case 2:
            line += repeat(kSupplementary, 995 + rng() % 10);
            break;
        case 3:
            line += std::string(2100, ' ');
            break;
        case 4:
            line += repeat("\xE4\xB8", 1200);
            break;
        default:
            break;
    }
    // About one line in five ends with CRLF, the rest with a bare line feed.
    return line + (rng() % 5 == 0 ? "\r\n" : "\n");
}

TEST(BlockIndexBuilder, RandomDocumentsMeetTheInvariants) {
    // The fixed seed gives the same 400 documents, of up to 299 lines each, on every run, so a
    // failure named by its document number can be reproduced.
    std::mt19937 rng(20240611);
    for (int doc = 0; doc < 400; ++doc) {
        std::string text;
        const std::size_t n = rng() % 300;
        for (std::size_t i = 0; i < n; ++i) text += random_line(rng);
        // Every line ends with a line feed, so pop_back removes that feed, leaving a carriage
        // return where the last line had CRLF.
        if (rng() % 3 == 0 && !text.empty()) text.pop_back();  // no final line feed
        const Bytes index = build_block_index(text);
        const auto violations = block_index_violations(index, text);
        ASSERT_TRUE(violations.empty()) << "document " << doc << ": " << violations.front();
    }
}

TEST(BlockIndexFormat, ReaderRefusesMalformedIndexes) {
    // Two paragraphs, so the header and two entries.
    Bytes good = build_block_index("a\n\nb\n");
    ASSERT_TRUE(read_block_index(good).has_value());
    // 23 bytes is one short of the 24-byte header. Dropping the last byte cuts the final entry
    // short.
    EXPECT_FALSE(read_block_index(std::span(good).first(23)).has_value());
    EXPECT_FALSE(read_block_index(std::span(good).first(good.size() - 1)).has_value());
    Bytes bad_magic = good;
    // Byte 3 is the magic's last letter.
    bad_magic[3] = '3';
    EXPECT_FALSE(read_block_index(bad_magic).has_value());
    Bytes bad_fields = good;
    // Byte 4 begins the fields-per-entry word, which the reader needs to be 9.
    bad_fields[4] = 8;
    EXPECT_FALSE(read_block_index(bad_fields).has_value());
}

TEST(BlockIndexFormat, CheckerCatchesBrokenInvariants) {
    const std::string text = "a\n\nb\n";
    // Entries are 36 bytes after the 24-byte header, so entry 1 starts at byte 60 and its ninth
    // four-byte word at byte 92.
    Bytes index = build_block_index(text);
    // Entry 1's flags (word 8 of the second entry): a continuing last entry.
    Bytes continuing = index;
    continuing[24 + 36 + 32] = 1;
    EXPECT_FALSE(block_index_violations(continuing, text).empty());
    // Entry 1's byteStart moved back over entry 0.
    Bytes overlapping = index;
    overlapping[24 + 36] = 0;
    EXPECT_FALSE(block_index_violations(overlapping, text).empty());
}

}  // namespace
}  // namespace parvel
