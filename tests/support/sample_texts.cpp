/*
 * Builds text generators that each append one piece to a string per call; generated_text and
 * whole_pieces_text call a generator until the text reaches a size. prose_pieces and mixed_pieces
 * draw from std::mt19937 engines with fixed seeds, and the sentence and numbered-line generators
 * count their pieces. A fresh generator therefore yields the same text in every run. Captured
 * state lives in shared pointers, so copies of one generator continue one sequence. Mix writes
 * Markdown-like blocks with uneven line endings, invalid UTF-8, lines near a length limit and very
 * large blocks.
 */
#include "support/sample_texts.hpp"

#include <iterator>
#include <memory>
#include <random>

namespace parvel::test {
namespace {

const char* const kWords[] = {"the",    "quiet",   "river",    "carried", "letters",
                              "from",   "a",       "village",  "where",   "nobody",
                              "had",    "written", "anything", "down",    "before",
                              "winter", "came",    "and",      "went",    "again"};
// These are joined with no spaces between them, both in cjk() and in prose_pieces.
const char* const kCjkWords[] = {"\xE6\xB2\xB3\xE6\xB5\x81", "\xE5\xAE\x89\xE9\x9D\x99",
                                 "\xE6\x9D\x91\xE5\xBA\x84", "\xE4\xBF\xA1\xE4\xBB\xB6",
                                 "\xE5\x86\xAC\xE5\xA4\xA9", "\xE8\xAE\xB0\xE5\xBD\x95",
                                 "\xE6\x9D\xA5\xE4\xBA\x86", "\xE5\x8F\x88"};
const char* const kCjkComma = "\xEF\xBC\x8C";
const char* const kCjkStop = "\xE3\x80\x82";

// The large-text benchmark's words (bench/largeText/fixtures.mjs), 雨夜 and 车站 among them.
const char* const kSentenceWords[] = {"the",
                                      "quiet",
                                      "river",
                                      "carried",
                                      "letters",
                                      "from",
                                      "a",
                                      "village",
                                      "where",
                                      "nobody",
                                      "had",
                                      "written",
                                      "anything",
                                      "down",
                                      "\xE9\x9B\xA8\xE5\xA4\x9C",
                                      "\xE8\xBD\xA6\xE7\xAB\x99"};

// Characters of every UTF-8 length, those next to the lead bytes with narrowed second bytes among
// them, and sequences the page decodes to one or more replacement characters.
const char* const kValidCharacters[] = {"\xC2\x80",         "\xDF\xBF",         "\xC3\xA9",
                                        "\xE0\xA0\x80",     "\xE0\xBF\xBF",     "\xE1\x80\x80",
                                        "\xEC\xBF\xBF",     "\xED\x80\x80",     "\xED\x9F\xBF",
                                        "\xEE\x80\x80",     "\xEF\xBF\xBD",     "\xE4\xB8\xAD",
                                        "\xF0\x90\x80\x80", "\xF0\x9F\x98\x80", "\xF3\xBF\xBF\xBF",
                                        "\xF4\x80\x80\x80", "\xF4\x8F\xBF\xBF"};
// characters() splices these between ASCII and valid characters, so each one sits inside a run
// rather than at a chosen boundary.
const char* const kInvalidSequences[] = {
    "\x80",         "\xBF",     "\xC0\xAF",     "\xC1\xBF",         "\xC2",     "\xDF",
    "\xE0\x80\x80", "\xE0\x9F", "\xE1\x80",     "\xED\xA0\x80",     "\xED\xBF", "\xEF\xBF",
    "\xF0\x80\x80", "\xF0\x8F", "\xF1\x80\x80", "\xF4\x90\x80\x80", "\xF5\x80", "\xF8",
    "\xFE",         "\xFF",     "\xC3\xE4\xB8"};

// Writes one block per call, picked uniformly among 22 cases; cases 16 to 21 all fall to the
// plain-words default, so plain lines come about 6 times in 22.
class Mix {
  public:
    explicit Mix(std::uint32_t seed) : rng_(seed) {}

    void operator()(std::string& out) {
        switch (below(22)) {
            case 0:
                out += heading();
                break;
            case 1:
                out += "- " + words(below(12)) + end();
                break;
            case 2:
                // The start number ranges from 0 to 1'999'999'999, so list numbers of up to ten
                // digits appear.
                out += std::to_string(below(2'000'000'000)) + (below(2) ? ". " : ") ") + words(3) +
                       end();
                break;
            case 3:
                out += "> " + words(below(10)) + end();
                break;
            case 4:
                out += rule() + end();
                break;
            case 5:
                out += table();
                break;
            case 6:
                out += fence();
                break;
            case 7:
                out += blank();
                break;
            case 8:
                out += std::string(below(6), ' ') + words(below(8)) + end();
                break;
            case 9:
                out += long_line();
                break;
            case 10:
                out += big_block();
                break;
            case 11:
                out += characters(below(300), 0) + end();
                break;
            case 12:
                out += characters(below(300), 6) + end();
                break;
            case 13:
                out += cjk(below(900)) + end();
                break;
            case 14:
                out += std::string(below(5), '\t') + words(below(4)) + end();
                break;
            case 15:
                // One to three carriage returns before a single line feed.
                out += std::string(1 + below(3), '\r') + "\n";
                break;
            default:
                out += words(1 + below(20)) + end();
                break;
        }
        // Blank lines part most blocks, as in prose.
        if (below(3) == 0) out += blank();
    }

  private:
    // A new distribution over 0..n-1 on each call; n must be at least 1, and every caller passes a
    // positive bound.
    std::size_t below(std::size_t n) {
        return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng_);
    }

    std::string end() {
        // Five times in eight this gives a bare "\n"; otherwise it gives CRLF, CR CR LF, or
        // trailing space and tab, each one time in eight.
        switch (below(8)) {
            case 0:
                return "\r\n";
            case 1:
                return "\r\r\n";
            case 2:
                return " \t\n";
            default:
                return "\n";
        }
    }

    // words(0) returns an empty string, so a list, quote or heading line may hold only its marker
    // and line ending.
    std::string words(std::size_t n) {
        std::string s;
        for (std::size_t i = 0; i < n; ++i) {
            if (i) s += ' ';
            s += kWords[below(std::size(kWords))];
        }
        return s;
    }

    std::string cjk(std::size_t n) {
        std::string s;
        for (std::size_t i = 0; i < n; ++i)
            s += below(10) ? kCjkWords[below(std::size(kCjkWords))] : kCjkComma;
        return s;
    }

    // `n` characters: mostly ASCII, the rest valid multi-byte characters and, one in `invalid_odds`
    // (none when 0), an invalid sequence.
    std::string characters(std::size_t n, std::size_t invalid_odds) {
        std::string s;
        for (std::size_t i = 0; i < n; ++i) {
            // With invalid_odds 6, each character is an invalid sequence one time in six; a third
            // of the remaining characters are multi-byte, and the rest are lowercase ASCII.
            if (invalid_odds && below(invalid_odds) == 0) {
                s += kInvalidSequences[below(std::size(kInvalidSequences))];
            } else if (below(3) == 0) {
                s += kValidCharacters[below(std::size(kValidCharacters))];
            } else {
                s += static_cast<char>('a' + below(26));
            }
        }
        return s;
    }

    std::string heading() { return std::string(1 + below(6), '#') + " " + words(below(5)) + end(); }

    std::string rule() {
        const char marks[] = {'*', '-', '_'};
        const char mark = marks[below(3)];
        // Indented by 0 to 3 spaces, followed by 2 to 5 marks, each trailed by a space half the
        // time.
        std::string s(below(4), ' ');
        for (std::size_t i = 0, n = 2 + below(4); i < n; ++i)
            s += std::string(1, mark) + (below(2) ? " " : "");
        return s;
    }

    std::string table() {
        std::string s = "a | b" + end();
        // Three tables in four get a delimiter row, indented by 0 to 2 spaces, with a stray CR
        // half the time and a trailing x one time in three; then come 0 to 3 body rows.
        if (below(4))
            s += std::string(below(3), ' ') + "|---|:-:|" + (below(2) ? "\r" : "") +
                 (below(3) ? "" : "x") + end();
        for (std::size_t i = 0, n = below(4); i < n; ++i) s += "| " + words(2) + " | x |" + end();
        return s;
    }

    // Mostly opened and closed; now and then an indent or a run that opens nothing, or a closing
    // run that closes nothing (the rest of the text is then code).
    std::string fence() {
        const char ch = below(2) ? '`' : '~';
        const std::size_t length = 2 + below(4);
        // Seven openings in eight are indented by 0 to 3 spaces and the rest by 4; the run is 2 to
        // 5 marks long, with "js" after it half the time.
        std::string s = std::string(below(8) ? below(4) : 4, ' ') + std::string(length, ch) +
                        (below(2) ? "js" : "") + end();
        for (std::size_t i = 0, n = below(30); i < n; ++i) {
            s += below(5) ? words(below(10)) + end() : blank();
        }
        // Nineteen fences in twenty get a closing line. Nine in ten of those use a run at least as
        // long as the opening, indented 0 to 3; the rest use a 4-space indent, a run one shorter
        // and an x.
        if (below(20)) {
            const bool closes = below(10) != 0;
            const std::size_t indent = closes ? below(4) : 4;
            const std::size_t run = closes ? length + below(3) : length - 1;
            s += std::string(indent, ' ') + std::string(run, ch) + (below(3) ? "" : " \t\r") +
                 (closes ? "" : "x") + end();
        }
        return s;
    }

    std::string blank() {
        const char* const blanks[] = {"\n", "  \n", "\t\n", " \r\n", "\r\n", "\n\n"};
        return blanks[below(std::size(blanks))];
    }

    // Lines around the long-line limit, ASCII or not, some inside a fence.
    std::string long_line() {
        // The length is 1990 to 2019 units, and one time in four 0, 2000 or 4000 more; 2005 + 4000
        // gives 6005. The CJK case halves it into words.
        const std::size_t units = 1990 + below(30) + (below(4) ? 0 : 2000 * below(3));
        std::string s;
        switch (below(4)) {
            case 0:
                s = std::string(units, 'x');
                break;
            case 1:
                s = characters(units, 0);
                break;
            case 2:
                s = characters(units, 40);
                break;
            default:
                s = cjk(units / 2);
                break;
        }
        // One line in five is wrapped in a backtick fence.
        if (below(5) == 0) return "```\n" + s + end() + "```\n";
        return s + end();
    }

    // A block past the byte limit: a fence (blank lines kept) or lines without a blank between.
    std::string big_block() {
        // Seven times in eight the block is only a short line of three words.
        if (below(8)) return words(3) + end();
        const bool fenced = below(2);
        std::string s = fenced ? "~~~\n" : "";
        // The bound is drawn again at each check, so the block stops once its size passes a fresh
        // draw between 0x80000 and 0x80FFF.
        while (s.size() < 0x80000 + below(4096)) {
            s += characters(100 + below(60), 0) + end();
            // Inside a fence, one line in ten is followed by an empty line.
            if (fenced && below(10) == 0) s += "\n";
        }
        return s + (fenced ? "~~~\n" : "");
    }

    // Every draw comes from this engine in call order, so the whole text from a seed depends on
    // the exact sequence of below() calls.
    std::mt19937 rng_;
};

}  // namespace

// Each call appends one paragraph: a heading one time in ten, a line end one time in ten, then 3
// to 8 lines, with a blank line after the last. The engine is seeded with 1 and shared by all
// copies.
TextPieces prose_pieces(bool cjk, const char* line_end) {
    auto rng = std::make_shared<std::mt19937>(1);
    return [rng, cjk, line_end](std::string& out) {
        auto& r = *rng;
        if (r() % 10 == 0) out += cjk ? "# \xE6\xA0\x87\xE9\xA2\x98" : "# A heading";
        if (r() % 10 == 0) out += std::string(line_end);
        const int lines = 3 + static_cast<int>(r() % 6);
        for (int l = 0; l < lines; ++l) {
            if (r() % 8 == 0) out += "- ";
            // The target is in bytes: 120 for CJK lines and 70 to 99 for English ones.
            const std::size_t target = cjk ? 120 : 70 + r() % 30;
            const std::size_t start = out.size();
            // Whole words are added until the target is reached, so a line can run past it by up
            // to one word; English lines keep their trailing space.
            while (out.size() - start < target) {
                if (cjk) {
                    out += kCjkWords[r() % std::size(kCjkWords)];
                    if (r() % 6 == 0) out += kCjkComma;
                } else {
                    out += kWords[r() % std::size(kWords)];
                    out += ' ';
                }
            }
            if (cjk) out += kCjkStop;
            out += line_end;
        }
        out += line_end;
    };
}

TextPieces giant_line_pieces() {
    return [](std::string& out) {
        // 4096 copies of a 26-byte phrase give 106'496 bytes with no line break on each call.
        for (int i = 0; i < 4096; ++i) out += "one endless line of words ";
    };
}

TextPieces tiny_paragraph_pieces() {
    return [](std::string& out) { out += "Tiny one.\n\n"; };
}

TextPieces sentence_pieces() {
    auto n = std::make_shared<std::size_t>(0);
    return [n](std::string& out) {
        out += "Sentence " + std::to_string(*n) + ":";
        for (std::size_t w = 0; w < 12; ++w)
            out += std::string(" ") + kSentenceWords[(*n * 7 + w * 3) % 16];
        out += ". ";
        ++*n;
    };
}

TextPieces short_cjk_line_pieces() {
    auto n = std::make_shared<std::size_t>(0);
    // Each call appends one numbered line and a blank line, and the counter makes every line
    // differ.
    return [n](std::string& out) {
        // "第 n 行：她走过关门的店铺，停在车站前。"
        out +=
            "\xE7\xAC\xAC " + std::to_string((*n)++) +
            " \xE8\xA1\x8C\xEF\xBC\x9A\xE5\xA5\xB9\xE8\xB5\xB0\xE8\xBF\x87\xE5\x85\xB3\xE9\x97\xA8"
            "\xE7\x9A\x84\xE5\xBA\x97\xE9\x93\xBA\xEF\xBC\x8C\xE5\x81\x9C\xE5\x9C\xA8\xE8\xBD\xA6"
            "\xE7\xAB\x99\xE5\x89\x8D\xE3\x80\x82\n\n";
    };
}

TextPieces mixed_pieces(std::uint32_t seed) {
    // The Mix is kept behind a shared pointer so that copies of the returned function draw from
    // one engine.
    auto mix = std::make_shared<Mix>(seed);
    return [mix](std::string& out) { (*mix)(out); };
}

std::string generated_text(std::size_t size, const TextPieces& pieces) {
    std::string text;
    while (text.size() < size) pieces(text);
    // The last piece is usually cut in the middle, possibly inside a multi-byte character, and the
    // result is always size + 1 bytes; size 0 gives only "\n".
    text.resize(size);
    text += '\n';
    return text;
}

std::string whole_pieces_text(std::size_t size, const TextPieces& pieces) {
    std::string text;
    while (text.size() < size) pieces(text);
    // The last piece is kept whole here, so the result can run past size by up to one piece.
    text += '\n';
    return text;
}

std::size_t tiny_paragraphs_near_cap_size() {
    // 999'999 pieces of 11 bytes make 10'999'989 bytes, so a size one byte smaller still needs all
    // 999'999 pieces. generated_text then cuts the final newline and adds it back, leaving exactly
    // 999'999 paragraphs.
    return 999'999 * std::string("Tiny one.\n\n").size() - 1;
}

}  // namespace parvel::test
