#include "text_index/line_metrics.hpp"

#include <cstring>

namespace parvel {
namespace {

constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;

bool in_range(unsigned char b, unsigned char lo, unsigned char hi) {
    return b >= lo && b <= hi;
}

// Length of the valid sequence or of the maximal invalid subpart at p (at least 1); `four` is
// set for a valid four-byte sequence.
std::size_t non_ascii_length(const unsigned char* p, const unsigned char* end, bool& four) {
    const unsigned char b0 = p[0];
    four = false;
    std::size_t need;
    unsigned char lo = 0x80, hi = 0xBF;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        need = 1;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        need = 2;
        if (b0 == 0xE0) lo = 0xA0;
        if (b0 == 0xED) hi = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        need = 3;
        if (b0 == 0xF0) lo = 0x90;
        if (b0 == 0xF4) hi = 0x8F;
    } else {
        return 1;
    }
    std::size_t len = 1;
    for (std::size_t k = 0; k < need; ++k) {
        if (p + len >= end || !in_range(p[len], lo, hi)) return len;
        lo = 0x80;
        hi = 0xBF;
        ++len;
    }
    four = need == 3;
    return len;
}

}  // namespace

TextMetrics line_text_metrics(std::string_view bytes) {
    auto p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto end = p + bytes.size();
    std::uint32_t ascii = 0, non_ascii = 0, four_byte = 0;
    while (p < end) {
        // ASCII runs eight bytes at a time; prose is mostly ASCII or mostly not at all.
        while (end - p >= 8) {
            std::uint64_t word;
            std::memcpy(&word, p, 8);
            if (word & kHighBits) break;
            p += 8;
            ascii += 8;
        }
        if (p == end) break;
        if (*p < 0x80) {
            ++p;
            ++ascii;
            continue;
        }
        // Three-byte characters (CJK) are the common non-ASCII case: take them without the
        // general decoder when they are well formed.
        if (end - p >= 3 && p[0] >= 0xE1 && p[0] <= 0xEF && p[0] != 0xED && (p[1] & 0xC0) == 0x80 &&
            (p[2] & 0xC0) == 0x80) {
            p += 3;
            ++non_ascii;
            continue;
        }
        bool four;
        p += non_ascii_length(p, end, four);
        ++non_ascii;
        four_byte += four ? 1 : 0;
    }
    const std::uint32_t chars = ascii + non_ascii;
    return {chars + four_byte, chars, non_ascii};
}

std::size_t metrics_cut_point(std::string_view bytes, std::size_t pos) {
    // A sequence only ever goes on over continuation bytes (10xxxxxx) and is at most four bytes
    // long: a cut before any other byte, or after three continuation bytes, splits nothing.
    for (int i = 0; i < 3 && pos < bytes.size(); ++i, ++pos) {
        if ((static_cast<unsigned char>(bytes[pos]) & 0xC0) != 0x80) break;
    }
    return pos;
}

}  // namespace parvel
