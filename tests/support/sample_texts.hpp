#pragma once
// The texts the block index is measured and checked on: the benchmarks' kinds, made piece by
// piece by deterministic generators, and seeded mixes of every construct and byte sequence the
// index treats apart.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace parvel::test {

// Appends the next piece of a text to `out`.
using TextPieces = std::function<void(std::string&)>;

// Paragraphs of several lines of words, an occasional heading or list; CJK words with `cjk`.
TextPieces prose_pieces(bool cjk, const char* line_end);
// One line of words that never ends.
TextPieces giant_line_pieces();
// "Tiny one." paragraphs, one blank line apart.
TextPieces tiny_paragraph_pieces();
// One paragraph of numbered sentences mixing words and CJK words, with no line feed.
TextPieces sentence_pieces();
// Short CJK lines, each a paragraph of its own.
TextPieces short_cjk_line_pieces();
// A seeded mix: headings, lists, quotes, rules, tables, fences opened and closed, blank lines of
// spaces, tabs and carriage returns, CRLF, lines near and past the long-line limit, blocks past
// the size limits, two- to four-byte characters, and invalid sequences of every kind.
TextPieces mixed_pieces(std::uint32_t seed);

// The first `size` bytes the pieces give, then a line feed (as the benchmark writes its files).
std::string generated_text(std::size_t size, const TextPieces& pieces);
// Whole pieces until at least `size` bytes, then a line feed.
std::string whole_pieces_text(std::size_t size, const TextPieces& pieces);

// The bytes of 999,999 tiny paragraphs: the largest index that keeps its entries.
std::size_t tiny_paragraphs_near_cap_size();

}  // namespace parvel::test
