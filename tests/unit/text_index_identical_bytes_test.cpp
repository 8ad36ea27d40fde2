// The index bytes stay what the builder's line-by-line path writes: digests of the indexes it wrote
// with the walks over the masks turned off (once the earlier byte-at-a-time builder's) for the
// benchmarks' texts and for seeded mixes of every construct, checked for each scan this processor
// can run and at every start alignment.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "kit/digest.hpp"
#include "support/sample_texts.hpp"
#include "text_index/block_index_builder.hpp"
#include "text_index/block_index_check.hpp"
#include "text_index/scan_kernels.hpp"
#include "text_index/text_window.hpp"

namespace parvel {
namespace {

constexpr std::size_t kMiB = std::size_t{1} << 20;

struct Sample {
    std::string name;
    std::function<std::string()> text;
    std::string md5;  // of the index the earlier builder wrote
};

// Lines of one byte (blank ones and others) and empty lines between short ones, with LF and CRLF
// ends: the walks over the masks place them without looking further.
std::string one_byte_lines_text(std::uint32_t seed, std::size_t size) {
    std::mt19937 rng(seed);
    const char* const lines[] = {"", " ", "\t", "\r", "`", "~", "x", "#", "-", "|", "word word"};
    std::string text;
    while (text.size() < size) {
        text += lines[rng() % std::size(lines)];
        text += rng() % 3 ? "\n" : "\r\n";
    }
    return text;
}

std::vector<Sample> samples() {
    using namespace test;
    std::vector<Sample> out = {
        {"ascii prose", [] { return generated_text(8 * kMiB, prose_pieces(false, "\n")); },
         "f5ed2afbc3c7180330774995d6dba5dc"},
        {"cjk prose", [] { return generated_text(8 * kMiB, prose_pieces(true, "\n")); },
         "cc29e015704466fdfb1ec1d91bc33dde"},
        {"crlf prose", [] { return generated_text(8 * kMiB, prose_pieces(false, "\r\n")); },
         "2b4d5e452614ca39cee8f5a9945d3e5c"},
        {"one giant line", [] { return generated_text(8 * kMiB, giant_line_pieces()); },
         "4a7e768a42343b0991d989a17b3eb484"},
        {"tiny paras near cap",
         [] { return generated_text(tiny_paragraphs_near_cap_size(), tiny_paragraph_pieces()); },
         "a9e16604eae06dc683dde41b26ac0307"},
        {"tiny paras past cap", [] { return generated_text(12 * kMiB, tiny_paragraph_pieces()); },
         "fbc8172dd6b476da0a5202fe5b0a874f"},
        {"sentences, one paragraph", [] { return whole_pieces_text(16 * kMiB, sentence_pieces()); },
         "c6ef4bde3876149e01f0ba4cd9a6d633"},
        {"short cjk lines", [] { return whole_pieces_text(kMiB, short_cjk_line_pieces()); },
         "e1935a88f57353817c3d295c8487f0b8"},
        {"short cjk lines past cap",
         [] { return whole_pieces_text(64 * kMiB, short_cjk_line_pieces()); },
         "6efbc3cc76884e0d368d1ca8203fc7b9"},
    };
    const std::string near_cap_text =
        generated_text(tiny_paragraphs_near_cap_size(), tiny_paragraph_pieces());
    out.push_back({"crlf prose past cap",
                   [near_cap_text] {
                       return near_cap_text + generated_text(4 * kMiB, prose_pieces(false, "\r\n"));
                   },
                   "6c670cf1df2e49d31d1fd59c79534122"});
    out.push_back({"one-byte lines", [] { return one_byte_lines_text(7, kMiB); },
                   "c1891dcf40f998149462bb6ecf852453"});
    out.push_back({"one-byte lines past cap",
                   [near_cap_text] { return near_cap_text + one_byte_lines_text(8, kMiB); },
                   "001a8d61df7e6d1d3e50b9bc28b47f73"});
    // Every construct in the summary form too: a million tiny paragraphs first.
    const char* const past_cap_md5[] = {"2ce132c26ef86f5679ad3f1933e0bac6",
                                        "1792ff9ff8598fe1ca0222345fb31ee7"};
    for (std::uint32_t seed : {101u, 102u}) {
        out.push_back({"mixed past cap " + std::to_string(seed),
                       [seed] {
                           return generated_text(tiny_paragraphs_near_cap_size(),
                                                 tiny_paragraph_pieces()) +
                                  generated_text(2 * kMiB, mixed_pieces(seed));
                       },
                       past_cap_md5[seed - 101]});
    }
    const char* const mixed_md5[] = {
        "b8fb6105f956f45463e614b1a1d27356", "2baf4d084797871926d5cb8620ea828f",
        "a1767c52afa546f592b9e51373a6aeaa", "a77283082da58f85181cc1d5e77cdc42",
        "e0969a6454f45a1cf355569b97a11f56", "39f70ad1af8d889ad7c9d75af631d189",
        "36442d228fc6d3fb374acb75644ff6aa", "17ee10755cdd83c76220fe999aee562f",
        "a70ee4264f3484f3ebdaad2b4fd39a9a", "6d141db7d0c3d38db723b96a76a7149d",
        "85322c0695076d4e0dfc67664c30a8cf", "2e704cfcb55e48bdc17e80cabf98e74d",
        "8dcc651794f1905d2bd9023d79fa5619", "d63404f647de72dc800f21c0d6ea3c62",
        "2869289c3b4bc519133cd03c88e05b03", "4ebd7c6bb1f737dbedfb3715a7e7841f"};
    for (std::uint32_t seed = 1; seed <= 16; ++seed) {
        const std::size_t size = (seed % 4 == 0 ? 4 : 1) * kMiB + seed * 37;
        out.push_back({"mixed " + std::to_string(seed),
                       [seed, size] { return generated_text(size, mixed_pieces(seed)); },
                       mixed_md5[seed - 1]});
    }
    return out;
}

std::string index_md5(std::string_view text, const ScanKernels& kernels) {
    const Bytes index = build_block_index(text, kernels);
    return md5_hex(std::string_view(reinterpret_cast<const char*>(index.data()), index.size()));
}

TEST(BlockIndexBytes, MatchTheEarlierBuilderWithEachScan) {
    for (const auto& sample : samples()) {
        const std::string text = sample.text();
        for (const ScanKernels* kernels : runnable_scan_kernels()) {
            EXPECT_EQ(index_md5(text, *kernels), sample.md5)
                << sample.name << ", " << kernels->name;
        }
    }
}

// Vector loads start wherever the text does: a mapped file at a page, a text in memory anywhere.
TEST(BlockIndexBytes, DoNotDependOnWhereTheTextStarts) {
    for (const auto& sample : samples()) {
        if (!sample.name.starts_with("mixed ")) continue;
        const std::string text = sample.text();
        for (const std::size_t offset : {1, 13, 31, 63}) {
            std::string shifted(offset, '\n');
            shifted += text;
            const std::string_view moved = std::string_view(shifted).substr(offset);
            for (const ScanKernels* kernels : runnable_scan_kernels()) {
                EXPECT_EQ(index_md5(moved, *kernels), sample.md5)
                    << sample.name << " at +" << offset << ", " << kernels->name;
            }
        }
    }
}

// Lines longer than a small window, of every kind the builder treats apart: plain and mixed
// characters with invalid sequences, fence lines that open and close fences and runs longer than
// the window, lines inside fences, carriage returns, what follows them.
std::string long_lines_text(std::uint32_t seed) {
    std::mt19937 rng(seed);
    auto below = [&](std::size_t n) {
        return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng);
    };
    const char* const parts[] = {"a",
                                 "word ",
                                 "\xE4\xB8\xAD",
                                 "\xF0\x9F\x98\x80",
                                 "\xC3\xA9",
                                 "\xFF",
                                 "\xE4\xB8",
                                 "\xED\xA0\x80",
                                 "\x80",
                                 "\r",
                                 " ",
                                 "|"};
    auto filler = [&](std::size_t bytes, bool invalid) {
        std::string s;
        while (s.size() < bytes) s += parts[below(invalid ? std::size(parts) : 5)];
        return s;
    };
    std::string text;
    while (text.size() < 3 * kMiB) {
        const std::size_t length = 70'000 + below(250'000);
        switch (below(9)) {
            case 0:
                text += std::string(length, 'x');
                break;
            case 1:
                text += filler(length, false);
                break;
            case 2:
                text += filler(length, true);
                break;
            case 3:
                text += std::string(below(4), ' ') + "```" + filler(length, below(2));
                break;
            case 4:
                text += "```\ncode\n" + std::string(below(5), ' ') +
                        std::string(3 + below(2), '`') + std::string(length, below(2) ? ' ' : '\r');
                break;
            case 5:
                text += std::string(length, below(2) ? '`' : '~');
                break;
            case 6:
                text += "~~~\n" + filler(length, below(2)) + "\n~~~";
                break;
            case 7:
                text += "\t" + filler(length, true);
                break;
            default:
                text += std::string(3, ' ') + std::string(length, '-') + "|";
                break;
        }
        const char* const after[] = {"\n",
                                     "\r\n",
                                     "\n\n",
                                     "\n \t\r\n",
                                     "\n\x80\x80tail\n",
                                     "\n  indented\n",
                                     "\nnext\n|--|--|\n",
                                     ""};
        text += after[below(std::size(after))];
        if (below(4) == 0) text += "short line\n\n";
    }
    return text;
}

Bytes through_window(std::string_view text, std::size_t capacity, const ScanKernels& kernels) {
    TextWindow window(
        text.size(),
        [text](std::uint64_t offset, char* buffer, std::size_t size) {
            const std::size_t count = std::min<std::size_t>(size, text.size() - offset);
            std::memcpy(buffer, text.data() + offset, count);
            return count;
        },
        capacity, kernels);
    return build_block_index(window);
}

// Lines the window cannot hold are read on in passes: the index is the one the window holding
// them gives.
TEST(BlockIndexBytes, DoNotDependOnTheWindowHoldingTheLines) {
    constexpr std::size_t kSmall = 64 * 1024;
    const std::string past_cap =
        test::generated_text(test::tiny_paragraphs_near_cap_size(), test::tiny_paragraph_pieces());
    for (std::uint32_t seed = 1; seed <= 6; ++seed) {
        // The summary form's totals too, after a million tiny paragraphs.
        const std::string text = (seed % 2 ? "" : past_cap) + long_lines_text(seed);
        const Bytes held = build_block_index(text);
        for (const ScanKernels* kernels : runnable_scan_kernels()) {
            EXPECT_TRUE(through_window(text, kSmall, *kernels) == held)
                << "seed " << seed << ", " << kernels->name;
        }
    }
    for (const auto& sample : samples()) {
        if (!sample.name.starts_with("mixed ")) continue;
        const std::string text = sample.text();
        const Bytes index = through_window(text, kSmall, scan_kernels());
        EXPECT_EQ(
            md5_hex(std::string_view(reinterpret_cast<const char*>(index.data()), index.size())),
            sample.md5)
            << sample.name;
    }
}

// Bytes whose reading depends on what lies before them or on where a register, a 64-byte window
// or the buffer ends: each is placed at every offset around a window's edge, after ASCII and
// after non-ASCII lines, and through a small buffer around its edge. Every kernel set gives the
// same index, one its checks find sound.
struct EdgeCase {
    const char* name;
    std::string text;
};

std::vector<EdgeCase> edge_cases() {
    const std::string cjk = "\xE4\xB8\xAD";
    std::string cjk_2000, cjk_2001;
    for (int i = 0; i < 2000; ++i) cjk_2000 += cjk;
    cjk_2001 = cjk_2000 + cjk;
    std::string block_at_cap;  // 2000 units with its line feeds, then one more line
    for (int i = 0; i < 20; ++i) block_at_cap += std::string(98, 'b') + "\r\n";
    return {
        {"characters of every length", "a\xC3\xA9" + cjk + "\xF0\x9F\x98\x80z\n"},
        {"sequence the line feed cuts short",
         "ab\xE4\xB8\n\xB8\xAD"
         "cd\n"},
        {"four-byte lead before the line feed", "x\xF0\n\x80\x80y\n"},
        {"three-byte lead before the line feed", "x\xE4\n\x80z\n"},
        {"lead three before a line",
         "\xF0\x9F\n\x80"
         "a\n"},
        {"continuation bytes opening a line",
         "\x80\x80"
         "abc\n"},
        {"surrogate, overlong and too large",
         "\xED\xA0\x80 \xC0\xAF \xE0\x80\x80 \xF4\x90\x80\x80\n"},
        {"CR LF and blank CR lines", "line\r\n\r\n \r\nnext\r\n"},
        {"lone carriage return before a feed", cjk + "\r\n\r\n" + cjk + "\n"},
        {"line at the long-line limit",
         std::string(1999, 'x') + "\r\n" + std::string(2000, 'x') + "\r\nz\n"},
        {"CJK line at and past the limit", cjk_2000 + "\n" + cjk_2001 + "\n"},
        {"block at the unit cap", block_at_cap + "tail " + cjk + "\n"},
        {"table after a CJK header", cjk + " | " + cjk + "\n--|--\n"},
    };
}

// `size` bytes of short lines, the last ended by a line feed: ASCII, or two-byte characters.
std::string lead_in(std::size_t size, bool high) {
    std::string out;
    while (out.size() < size) {
        const std::size_t left = size - out.size();
        if (left % 40 == 1) {
            out += "\n";
        } else {
            out += high && left % 40 > 2 ? "\xC3\xA9" : "x";
        }
    }
    return out;
}

TEST(BlockIndexBytes, KernelSetsAgreeAroundEdges) {
    const auto kernels = runnable_scan_kernels();
    constexpr std::size_t kSmall = 64 * 1024;
    for (const EdgeCase& c : edge_cases()) {
        const std::string repeated = c.text + c.text + c.text;
        for (std::size_t offset = 0; offset < 70; ++offset) {
            for (const bool high : {false, true}) {
                const std::string text = lead_in(offset, high) + repeated;
                const Bytes expected = through_window(text, kSmall, *kernels.back());
                const auto violations = block_index_violations(expected, text);
                ASSERT_TRUE(violations.empty())
                    << c.name << " at " << offset << ": " << violations.front();
                for (const ScanKernels* k : kernels) {
                    ASSERT_TRUE(through_window(text, kSmall, *k) == expected)
                        << c.name << " at " << offset << (high ? " after high bytes, " : ", ")
                        << k->name;
                }
            }
            // Near the end of the buffer, which the lines are then read past.
            const std::string far = lead_in(kSmall - 64 + offset, false) + repeated;
            const Bytes far_expected = build_block_index(far, *kernels.back());
            for (const ScanKernels* k : kernels) {
                ASSERT_TRUE(through_window(far, kSmall, *k) == far_expected)
                    << c.name << " at the buffer's edge + " << offset << ", " << k->name;
            }
        }
    }
}

}  // namespace
}  // namespace parvel
