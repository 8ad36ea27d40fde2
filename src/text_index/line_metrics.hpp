#pragma once
// Counts of text as the page sees it after decoding UTF-8 with each invalid sequence (maximal
// subpart) replaced by U+FFFD, without building the decoded text.
#include <cstdint>
#include <string_view>

namespace parvel {

struct TextMetrics {
    std::uint32_t units = 0;      // UTF-16 code units: 2 above U+FFFF, else 1
    std::uint32_t chars = 0;      // characters, each U+FFFD included
    std::uint32_t non_ascii = 0;  // characters above U+007F, each U+FFFD included

    bool operator==(const TextMetrics&) const = default;
    TextMetrics& operator+=(const TextMetrics& more) {
        units += more.units;
        chars += more.chars;
        non_ascii += more.non_ascii;
        return *this;
    }
};

// For texts shorter than 4 GiB.
TextMetrics line_text_metrics(std::string_view bytes);

// A cut at or just after `pos` (at most three bytes on) that no character or invalid sequence
// spans, so measuring both sides gives the counts of the whole.
std::size_t metrics_cut_point(std::string_view bytes, std::size_t pos);

}  // namespace parvel
