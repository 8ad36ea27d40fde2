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
};

// For texts shorter than 4 GiB.
TextMetrics line_text_metrics(std::string_view bytes);

}  // namespace parvel
