#include "text_index/line_metrics.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "kit/text.hpp"

namespace parvel {
namespace {

// Counts taken from the decoded text itself.
TextMetrics metrics_of_decoded(std::string_view bytes) {
    const std::string decoded = utf8_lossy(bytes);
    TextMetrics m;
    for (unsigned char c : decoded) {
        if ((c & 0xC0) == 0x80) continue;
        ++m.chars;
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
    for (const auto& c : cases) EXPECT_EQ(line_text_metrics(c.bytes), c.expected) << c.bytes;
}

TEST(LineTextMetrics, AgreesWithLossyDecodingOnRandomBytes) {
    std::mt19937 rng(7);
    const std::string alphabet[] = {"a",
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
    for (int i = 0; i < 20000; ++i) {
        std::string bytes;
        const int n = static_cast<int>(rng() % 40);
        for (int k = 0; k < n; ++k) bytes += alphabet[rng() % std::size(alphabet)];
        ASSERT_EQ(line_text_metrics(bytes), metrics_of_decoded(bytes)) << i;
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
        const std::size_t cut = metrics_cut_point(bytes, rng() % bytes.size());
        TextMetrics parts = line_text_metrics(std::string_view(bytes).substr(0, cut));
        parts += line_text_metrics(std::string_view(bytes).substr(cut));
        ASSERT_EQ(parts, line_text_metrics(bytes)) << i;
    }
}

}  // namespace
}  // namespace parvel
