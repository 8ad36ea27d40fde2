#include "text_index/scan_kernels.hpp"

#include <immintrin.h>
#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace parvel {

// How an instruction set's `classify` sorts a register of bytes.
template <class V>
struct ByteClasses {
    typename V::Reg continuation;  // 80..BF
    typename V::Reg lead;          // C0..FF
    typename V::Reg four;          // F0..FF
    typename V::Reg error;         // not zero where the text is not well-formed UTF-8
};

namespace scan_sse2 {
namespace {

struct V {
    using Reg = __m128i;
    using Mask = std::uint32_t;
    static constexpr std::size_t kWidth = 16;
    // Classifying windows of four registers spills them: each line takes its own pass instead.
    static constexpr bool kClassifiesWindows = false;

    static Reg load(const char* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
    static Reg zero() { return _mm_setzero_si128(); }
    static Reg splat(int byte) { return _mm_set1_epi8(static_cast<char>(byte)); }
    static Reg equal(Reg a, Reg b) { return _mm_cmpeq_epi8(a, b); }
    static Reg greater(Reg a, Reg b) { return _mm_cmpgt_epi8(a, b); }
    static Reg bit_and(Reg a, Reg b) { return _mm_and_si128(a, b); }
    static Reg bit_or(Reg a, Reg b) { return _mm_or_si128(a, b); }
    static Reg bit_xor(Reg a, Reg b) { return _mm_xor_si128(a, b); }
    static Reg minus(Reg a, Reg b) { return _mm_sub_epi8(a, b); }
    static Mask mask(Reg a) { return static_cast<Mask>(_mm_movemask_epi8(a)); }
    static bool any(Reg a) { return mask(equal(a, zero())) != 0xFFFF; }
    static std::uint64_t byte_sum(Reg a) {
        const Reg sums = _mm_sad_epu8(a, zero());
        return static_cast<std::uint64_t>(_mm_cvtsi128_si64(sums)) +
               static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums)));
    }
    // The text's bytes `k` places before those of `x`, `previous` being the register before.
    template <int k>
    static Reg shifted(Reg x, Reg previous) {
        return _mm_or_si128(_mm_slli_si128(x, k), _mm_srli_si128(previous, 16 - k));
    }

    using Classes = ByteClasses<V>;

    // Compares alone: a byte must be a continuation byte exactly where a lead one, two or three
    // places before asks for one, no byte is C0, C1 or above F4, and the leads E0, ED, F0 and F4
    // take only part of the continuation range next. Unsigned order through the signed compare:
    // flipping the top bit keeps it.
    static Reg flip(Reg x) { return bit_xor(x, splat(0x80)); }
    static Reg at_least(Reg flipped, int bound) {
        return greater(flipped, splat((bound ^ 0x80) - 1));
    }
    static Reg at_most(Reg flipped, int bound) {
        return greater(splat((bound ^ 0x80) + 1), flipped);
    }

    static Classes classify(Reg x, Reg previous) {
        const Reg one_before = shifted<1>(x, previous);
        const Reg fx = flip(x);
        const Reg f1 = flip(one_before);
        const Reg f2 = flip(shifted<2>(x, previous));
        const Reg f3 = flip(shifted<3>(x, previous));
        Classes c;
        // As signed bytes, 80..BF are the values below C0.
        c.continuation = greater(splat(0xC0), x);
        c.lead = at_least(fx, 0xC0);
        c.four = at_least(fx, 0xF0);
        const Reg wanted =
            bit_or(at_least(f1, 0xC0), bit_or(at_least(f2, 0xE0), at_least(f3, 0xF0)));
        Reg error = bit_xor(wanted, c.continuation);
        error = bit_or(error, at_least(fx, 0xF5));
        error = bit_or(error, bit_and(c.lead, at_most(fx, 0xC1)));
        error = bit_or(error, bit_and(equal(one_before, splat(0xE0)), at_most(fx, 0x9F)));
        error = bit_or(error, bit_and(equal(one_before, splat(0xED)), at_least(fx, 0xA0)));
        error = bit_or(error, bit_and(equal(one_before, splat(0xF0)), at_most(fx, 0x8F)));
        error = bit_or(error, bit_and(equal(one_before, splat(0xF4)), at_least(fx, 0x90)));
        c.error = error;
        return c;
    }
    static Reg utf8_errors(Reg x, Reg previous) { return classify(x, previous).error; }
    static Mask continuation_bytes(Reg x) { return mask(greater(splat(0xC0), x)); }
    static Mask four_byte_leads(Reg x) { return mask(at_least(flip(x), 0xF0)); }

    static Mask special_bytes(Reg x) {
        const Reg special =
            bit_or(bit_or(equal(x, splat(' ')), equal(x, splat('\t'))),
                   bit_or(bit_or(equal(x, splat('\r')), equal(x, splat('`'))), equal(x, splat('~'))));
        return mask(special);
    }
};

#include "text_index/scan_kernels_body.inc"

}  // namespace
}  // namespace scan_sse2

#pragma GCC push_options
#pragma GCC target("avx2,bmi,bmi2,popcnt,lzcnt")
namespace scan_avx2 {
namespace {

struct V {
    using Reg = __m256i;
    using Mask = std::uint32_t;
    static constexpr std::size_t kWidth = 32;
    static constexpr bool kClassifiesWindows = true;

    static Reg load(const char* p) {
        return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    }
    static Reg zero() { return _mm256_setzero_si256(); }
    static Reg splat(int byte) { return _mm256_set1_epi8(static_cast<char>(byte)); }
    static Reg equal(Reg a, Reg b) { return _mm256_cmpeq_epi8(a, b); }
    static Reg greater(Reg a, Reg b) { return _mm256_cmpgt_epi8(a, b); }
    static Reg bit_and(Reg a, Reg b) { return _mm256_and_si256(a, b); }
    static Reg bit_or(Reg a, Reg b) { return _mm256_or_si256(a, b); }
    static Reg bit_xor(Reg a, Reg b) { return _mm256_xor_si256(a, b); }
    static Reg minus(Reg a, Reg b) { return _mm256_sub_epi8(a, b); }
    static Reg add(Reg a, Reg b) { return _mm256_add_epi8(a, b); }
    static Mask mask(Reg a) { return static_cast<Mask>(_mm256_movemask_epi8(a)); }
    static bool any(Reg a) { return !_mm256_testz_si256(a, a); }
    static std::uint64_t byte_sum(Reg a) {
        const Reg sums = _mm256_sad_epu8(a, zero());
        const __m128i half =
            _mm_add_epi64(_mm256_castsi256_si128(sums), _mm256_extracti128_si256(sums, 1));
        return static_cast<std::uint64_t>(_mm_cvtsi128_si64(half)) +
               static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(half, half)));
    }
    template <int k>
    static Reg shifted(Reg x, Reg previous) {
        // Lanes of 16 bytes: the upper lane of `previous` next to the lower lane of `x` first.
        return _mm256_alignr_epi8(x, _mm256_permute2x128_si256(previous, x, 0x21), 16 - k);
    }

    using Classes = ByteClasses<V>;

    static Reg table(int a, int b, int c, int d, int e, int f, int g, int h, int i, int j, int k,
                     int l, int m, int n, int o, int p) {
        return _mm256_setr_epi8(a, b, c, d, e, f, g, h, i, j, k, l, m, n, o, p, a, b, c, d, e, f, g,
                                h, i, j, k, l, m, n, o, p);
    }
    static Reg look_up(Reg table, Reg index) { return _mm256_shuffle_epi8(table, index); }
    static Reg shift_right_4(Reg a) { return _mm256_srli_epi16(a, 4); }
    static Reg saturating_minus(Reg a, Reg b) { return _mm256_subs_epu8(a, b); }
    static Reg unsigned_max(Reg a, Reg b) { return _mm256_max_epu8(a, b); }

#include "text_index/scan_kernels_lookup.inc"
};

#include "text_index/scan_kernels_body.inc"

}  // namespace
}  // namespace scan_avx2
#pragma GCC pop_options

#pragma GCC push_options
#pragma GCC target("avx512f,avx512bw,avx2,bmi,bmi2,popcnt,lzcnt")
namespace scan_avx512 {
namespace {

// A whole window of 64 bytes in one register: one load per window and masks of 64 bits.
struct V {
    using Reg = __m512i;
    using Mask = std::uint64_t;
    static constexpr std::size_t kWidth = 64;
    static constexpr bool kClassifiesWindows = true;

    static Reg load(const char* p) { return _mm512_loadu_si512(p); }
    static Reg zero() { return _mm512_setzero_si512(); }
    static Reg splat(int byte) { return _mm512_set1_epi8(static_cast<char>(byte)); }
    // Compares answer masks: as registers of all-ones bytes for the shared body.
    static Reg equal(Reg a, Reg b) { return _mm512_movm_epi8(_mm512_cmpeq_epi8_mask(a, b)); }
    static Reg greater(Reg a, Reg b) { return _mm512_movm_epi8(_mm512_cmpgt_epi8_mask(a, b)); }
    static Reg bit_and(Reg a, Reg b) { return _mm512_and_si512(a, b); }
    static Reg bit_or(Reg a, Reg b) { return _mm512_or_si512(a, b); }
    static Reg bit_xor(Reg a, Reg b) { return _mm512_xor_si512(a, b); }
    static Reg minus(Reg a, Reg b) { return _mm512_sub_epi8(a, b); }
    static Reg add(Reg a, Reg b) { return _mm512_add_epi8(a, b); }
    static Mask mask(Reg a) { return _mm512_movepi8_mask(a); }
    static bool any(Reg a) { return _mm512_test_epi8_mask(a, a) != 0; }
    static std::uint64_t byte_sum(Reg a) {
        // Added up in memory: seldom done, and GCC 12 warns on the reduction's intrinsic.
        alignas(64) std::uint64_t sums[8];
        _mm512_store_si512(sums, _mm512_sad_epu8(a, zero()));
        std::uint64_t total = 0;
        for (const std::uint64_t s : sums) total += s;
        return total;
    }
    template <int k>
    static Reg shifted(Reg x, Reg previous) {
        // Lanes of 16 bytes: each lane of `x` next to the lane before it (the top lane of
        // `previous` before the first).
        // (Masked forms of whole masks: GCC 12 warns on the plain ones' undefined operand.)
        return _mm512_alignr_epi8(x, _mm512_maskz_alignr_epi32(0xFFFF, x, previous, 12), 16 - k);
    }

    using Classes = ByteClasses<V>;

    static Reg table(int a, int b, int c, int d, int e, int f, int g, int h, int i, int j, int k,
                     int l, int m, int n, int o, int p) {
        const __m128i lane = _mm_setr_epi8(a, b, c, d, e, f, g, h, i, j, k, l, m, n, o, p);
        return _mm512_maskz_broadcast_i32x4(0xFFFF, lane);
    }
    static Reg look_up(Reg table, Reg index) { return _mm512_shuffle_epi8(table, index); }
    static Reg shift_right_4(Reg a) { return _mm512_srli_epi16(a, 4); }
    static Reg saturating_minus(Reg a, Reg b) { return _mm512_subs_epu8(a, b); }
    static Reg unsigned_max(Reg a, Reg b) { return _mm512_max_epu8(a, b); }

#include "text_index/scan_kernels_lookup.inc"
};

#include "text_index/scan_kernels_body.inc"

}  // namespace
}  // namespace scan_avx512
#pragma GCC pop_options

namespace {

constexpr ScanKernels kSse2{"SSE2",
                            scan_sse2::V::kClassifiesWindows,
                            scan_sse2::window_masks,
                            scan_sse2::classify_windows,
                            scan_sse2::is_ascii,
                            scan_sse2::valid_utf8_metrics,
                            scan_sse2::valid_piece_walk};
constexpr ScanKernels kAvx512{"AVX-512",
                              scan_avx512::V::kClassifiesWindows,
                              scan_avx512::window_masks,
                              scan_avx512::classify_windows,
                              scan_avx512::is_ascii,
                              scan_avx512::valid_utf8_metrics,
                              scan_avx512::valid_piece_walk};
constexpr ScanKernels kAvx2{"AVX2",
                            scan_avx2::V::kClassifiesWindows,
                            scan_avx2::window_masks,
                            scan_avx2::classify_windows,
                            scan_avx2::is_ascii,
                            scan_avx2::valid_utf8_metrics,
                            scan_avx2::valid_piece_walk};

struct Runnable {
    const ScanKernels* kernels[3] = {};
    std::size_t count = 0;

    Runnable() {
        __builtin_cpu_init();
        // The widest set the environment allows, by name in any case; unset, all of them.
        const char* widest = std::getenv("PARVEL_SCAN_KERNELS");
        bool allowed = widest == nullptr;
        auto offer = [&](const ScanKernels& k, bool runs) {
            allowed = allowed || strcasecmp(widest, k.name) == 0;
            if (runs && allowed) kernels[count++] = &k;
        };
        offer(kAvx512, __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                           __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("popcnt"));
        offer(kAvx2, __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi2") &&
                         __builtin_cpu_supports("popcnt"));
        // Every x86-64 processor runs SSE2, whatever the environment names.
        kernels[count++] = &kSse2;
    }
};

const Runnable& runnable() {
    static const Runnable found;
    return found;
}

}  // namespace

std::span<const ScanKernels* const> runnable_scan_kernels() {
    return {runnable().kernels, runnable().count};
}

const ScanKernels& scan_kernels() {
    return *runnable().kernels[0];
}

}  // namespace parvel
