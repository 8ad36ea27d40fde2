#include "text_index/line_scan.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace parvel {
namespace {
constexpr std::size_t kPrefetchAhead = 1024;
}  // namespace

LineScan scan_line(std::string_view text, std::size_t from, std::size_t limit) {
    const char* const base = text.data();
    std::size_t at = from;
    bool high = false;
#if defined(__SSE2__)
    const __m128i line_feed = _mm_set1_epi8('\n');
    // Pages of a mapped file lie anywhere in memory, so the hardware does not read ahead across
    // them; asking for the bytes a little ahead keeps the scan from waiting on memory.
    __builtin_prefetch(base + std::min(at + kPrefetchAhead, limit));
    while (limit - at >= 16) {
        if ((at & 63) == 0) __builtin_prefetch(base + std::min(at + kPrefetchAhead, limit));
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(base + at));
        const auto feeds = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, line_feed)));
        const auto highs = static_cast<unsigned>(_mm_movemask_epi8(v));
        if (feeds != 0) {
            const unsigned first = static_cast<unsigned>(__builtin_ctz(feeds));
            high = high || (highs & ((1u << first) - 1)) != 0;
            return {at + first, true, !high};
        }
        high = high || highs != 0;
        at += 16;
    }
#endif
    for (; at < limit; ++at) {
        const auto c = static_cast<unsigned char>(base[at]);
        if (c == '\n') return {at, true, !high};
        high = high || c >= 0x80;
    }
    return {limit, false, !high};
}

}  // namespace parvel
