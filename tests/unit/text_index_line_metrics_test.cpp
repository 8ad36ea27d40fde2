/*
 * Checks line_text_metrics and every runnable set of scan kernels against an independent count
 * taken over lossily decoded text. Fixed cases pin exact counts for ill-formed input. Seeded
 * random inputs, built from a small set of byte pieces, compare the fast paths with
 * metrics_of_decoded, is_valid_utf8 and a plain lead-byte walk. Each kernel gets a view whose
 * buffer runs kScanReadsPast bytes beyond the text. metrics_cut_point is checked to split text so
 * that the two halves' counts add up to the whole.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>

#include "kit/text.hpp"
#include "text_index/line_metrics.hpp"
#include "text_index/scan_kernels.hpp"

namespace parvel {
namespace {

// Counts taken from the decoded text itself.
TextMetrics metrics_of_decoded(std::string_view bytes) {
    const std::string decoded = utf8_lossy(bytes);
    TextMetrics m;
    for (unsigned char c : decoded) {
        // Continuation bytes (top bits 10) belong to the character before them, so only lead bytes
        // add a character.
        if ((c & 0xC0) == 0x80) continue;
        ++m.chars;
        // In the decoded output a lead byte of 0xF0 or above starts a four-byte sequence, which
        // counts two units; every other character counts one.
        m.units += c >= 0xF0 ? 2 : 1;
        if (c >= 0x80) ++m.non_ascii;
    }
    return m;
}

TEST(LineTextMetrics, CountsSamples) {
    struct Case {
        std::string bytes;
        TextMetrics expected;
    };
    // The literal is split before "cd" because a hex escape takes every hex digit after it, and
    // \xFEcd would be read as a single escape. In that case a, b, two replaced bytes, c and d give
    // six characters, two of them non-ASCII.
    const Case cases[] = {
        {"", {0, 0, 0}},
        {"plain ascii text\r", {17, 17, 0}},
        {"\xE4\xB8\xAD\xE6\x96\x87", {2, 2, 2}},
        {"\xF0\x9F\x98\x80", {2, 1, 1}},
        {"ab\xFF\xFE"
         "cd",
         {6, 6, 2}},
        {"\xE4\xB8", {1, 1, 1}},                  // truncated: one replacement
        {"\xED\xA0\x80", {3, 3, 3}},              // surrogate: each byte replaced
        {"\xF4\x90\x80\x80", {4, 4, 4}},          // above U+10FFFF
        {"\xC0\xAF", {2, 2, 2}},                  // overlong
        {"\xEF\xBC\x8C\xE3\x80\x82", {2, 2, 2}},  // full-width comma, ideographic stop
    };
    // On failure the raw input bytes are printed after the message.
    for (const auto& c : cases) EXPECT_EQ(line_text_metrics(c.bytes), c.expected) << c.bytes;
}

// Single high bytes, whole multi-byte sequences and ASCII runs, so random joins give both
// well-formed and broken sequences at every kind of boundary.
const std::string kPieces[] = {"a",
                               " ",
                               "\x80",
                               "\xBF",
                               "\xC2",
                               "\xC3",
                               "\xDF",
                               "\xE0",
                               "\xE1",
                               "\xED",
                               "\xEE",
                               "\xEF",
                               "\xF0",
                               "\xF4",
                               "\xF5",
                               "\xFF",
                               "\x9F",
                               "\x90",
                               "\xA0",
                               "\xE4\xB8\xAD",
                               "\xF0\x9F\x98\x80",
                               "0123456789abcdef"};

std::string random_bytes(std::mt19937& rng, int max_pieces) {
    std::string bytes;
    // The count runs from 0 to max_pieces - 1, so an empty input is drawn too; max_pieces must not
    // be zero.
    const int n = static_cast<int>(rng() % max_pieces);
    for (int k = 0; k < n; ++k) bytes += kPieces[rng() % std::size(kPieces)];
    return bytes;
}

TEST(LineTextMetrics, AgreesWithLossyDecodingOnRandomBytes) {
    // A fixed seed makes every run draw the same inputs, and the iteration printed on failure is
    // enough to find the one that failed.
    std::mt19937 rng(7);
    for (int i = 0; i < 20000; ++i) {
        const std::string bytes = random_bytes(rng, 40);
        ASSERT_EQ(line_text_metrics(bytes), metrics_of_decoded(bytes)) << i;
    }
}

std::string hex(std::string_view bytes) {
    std::string out;
    for (const unsigned char c : bytes) {
        char pair[4];
        // Each byte becomes two uppercase hex digits and a space, so "ab" gives "61 62 "; four
        // chars hold those three and the terminator.
        std::snprintf(pair, sizeof pair, "%02X ", c);
        out += pair;
    }
    return out;
}

// The bytes followed by what the kernels may read past them: bytes that are not well-formed.
std::string with_readable_tail(const std::string& bytes) {
    // The text's views stop at bytes.size(), so the padding is readable memory but never part of
    // the text.
    return bytes + std::string(kScanReadsPast, '\xF8');
}

// Where a walk over whole characters by their lead bytes stops within `max_units` units.
std::size_t walk_end(std::string_view bytes, std::size_t max_units) {
    std::size_t units = 0, at = 0;
    while (at < bytes.size()) {
        const auto b = static_cast<unsigned char>(bytes[at]);
        // Bytes below 0xC0, stray continuations included, step one; a sequence cut short by the
        // end is clamped below by std::min.
        const std::size_t len = b < 0xC0 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        const std::size_t u = len == 4 ? 2 : 1;
        // The walk stops before a character that would pass the limit: for "a" followed by a
        // four-byte sequence and max_units 2, "a" uses 1, the next needs 2 more, 3 > 2, so it ends
        // at offset 1.
        if (units + u > max_units) break;
        units += u;
        at = std::min(at + len, bytes.size());
    }
    return at;
}

// Every instruction set's kernels: text passes as well-formed exactly when it is, and is then
// counted as decoding counts it; a walk over it stops where one by lead bytes does.
TEST(ScanKernels, AgreeWithDecodingOnRandomBytes) {
    for (const ScanKernels* kernels : runnable_scan_kernels()) {
        // Seeded inside the loop so every kernel set sees the same inputs.
        std::mt19937 rng(17);
        for (int i = 0; i < 40000; ++i) {
            const std::string bytes = random_bytes(rng, 60);
            const std::string buffer = with_readable_tail(bytes);
            const std::string_view view(buffer.data(), bytes.size());
            TextMetrics m;
            const bool well_formed = kernels->valid_utf8_metrics(view, m);
            ASSERT_EQ(well_formed, is_valid_utf8(bytes)) << kernels->name << " " << hex(bytes);
            if (well_formed) {
                ASSERT_EQ(m, line_text_metrics(bytes)) << kernels->name << " " << hex(bytes);
            }
            ASSERT_EQ(kernels->is_ascii(view),
                      std::all_of(bytes.begin(), bytes.end(), [](char c) { return c >= 0; }));
            // Limits run from 1 to 50 units.
            const std::size_t max_units = 1 + rng() % 50;
            PieceWalk walk;
            // A refused walk is only allowed when the whole input is ill-formed; an accepted one
            // must end where walk_end does and count exactly the prefix it covers.
            if (kernels->valid_piece_walk(view, max_units, walk)) {
                ASSERT_EQ(walk.end, walk_end(bytes, max_units)) << kernels->name << " " << i;
                ASSERT_EQ(walk.metrics, line_text_metrics(view.substr(0, walk.end)))
                    << kernels->name << " " << i;
            } else {
                ASSERT_FALSE(is_valid_utf8(bytes)) << kernels->name << " " << i;
            }
        }
    }
}

// Long well-formed text, whose sequences straddle the kernels' registers at every offset, with
// now and then one fault somewhere in it: the bytes a register sees of the one before it count.
TEST(ScanKernels, AgreeWithDecodingAcrossRegisters) {
    const std::string well_formed[] = {"a", "\xC3\xA9", "\xE4\xB8\xAD", "\xF0\x9F\x98\x80"};
    const std::string faults[] = {"\x80", "\xE4\xB8", "\xF0\x9F\x98", "\xC0\x80", "\xED\xA0\x80"};
    for (const ScanKernels* kernels : runnable_scan_kernels()) {
        std::mt19937 rng(23);
        for (int i = 0; i < 20000; ++i) {
            std::string bytes;
            const int n = 20 + static_cast<int>(rng() % 100);
            for (int k = 0; k < n; ++k) bytes += well_formed[rng() % std::size(well_formed)];
            // About half the inputs carry one fault.
            if (rng() % 2 == 0) {
                // The random offset is moved to a cut point so the fault goes between characters,
                // not inside one.
                const std::size_t at = metrics_cut_point(bytes, rng() % bytes.size());
                bytes.insert(at, faults[rng() % std::size(faults)]);
            }
            const std::string buffer = with_readable_tail(bytes);
            TextMetrics m;
            const bool valid =
                kernels->valid_utf8_metrics(std::string_view(buffer.data(), bytes.size()), m);
            ASSERT_EQ(valid, is_valid_utf8(bytes)) << kernels->name << " " << hex(bytes);
            if (valid) {
                ASSERT_EQ(m, line_text_metrics(bytes)) << kernels->name << " " << hex(bytes);
            }
        }
    }
}

TEST(LineTextMetrics, CutPointSplitsNothing) {
    std::mt19937 rng(11);
    const std::string alphabet[] = {"a",       "\x80",         "\xBF",
                                    "\xC3",    "\xE4",         "\xF0",
                                    "\xF4",    "\xE4\xB8\xAD", "\xF0\x9F\x98\x80",
                                    "\xE4\xB8"};
    for (int i = 0; i < 20000; ++i) {
        std::string bytes;
        const int n = 1 + static_cast<int>(rng() % 30);
        for (int k = 0; k < n; ++k) bytes += alphabet[rng() % std::size(alphabet)];
        // bytes is never empty here (n is at least 1), so the modulo is defined.
        const std::size_t cut = metrics_cut_point(bytes, rng() % bytes.size());
        TextMetrics parts = line_text_metrics(std::string_view(bytes).substr(0, cut));
        // Summing the halves with += must equal counting the whole.
        parts += line_text_metrics(std::string_view(bytes).substr(cut));
        ASSERT_EQ(parts, line_text_metrics(bytes)) << i;
    }
}

}  // namespace
}  // namespace parvel
