#pragma once
// The byte-level work of the block index, written once for the SSE2 every x86-64 processor has,
// once for AVX2 and once for AVX-512BW, chosen when first used by what the processor can run.
// PARVEL_SCAN_KERNELS=AVX2 (or SSE2) in the environment stops the choice at that set, so that the
// narrower kernels can be measured on a processor that runs wider ones.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "text_index/line_metrics.hpp"

namespace parvel {

// One bit per byte of a 64-byte window, bit i for byte i.
struct WindowMasks {
    std::uint64_t line_feeds = 0;
    std::uint64_t high = 0;     // bytes above 0x7F
    std::uint64_t special = 0;  // spaces, tabs, carriage returns, backticks and tildes
    // The UTF-8 classes of the bytes, read after the bytes held before them (zeros before the
    // first); all zero in ASCII that follows ASCII. Found with the other masks, or later for the
    // windows asked for (see `classify_windows`). A line that a line feed ends is counted by
    // these bits instead of a pass over its bytes. A set that leaves them to such a pass marks
    // every byte of a window with high bytes as a fault.
    std::uint64_t continuation = 0;  // 80..BF
    std::uint64_t four = 0;          // F0..FF
    // Every byte of a window in which the bytes, read after those before them, are not
    // well-formed UTF-8: faults are rare, and the lines that meet them are decoded.
    std::uint64_t faults = 0;
};

// The piece of a long line a walk over whole characters reaches (see the builder's cutting).
struct PieceWalk {
    std::size_t end = 0;  // offset after the last character taken
    TextMetrics metrics;  // of the bytes up to `end`
};

// The kernels below may read up to 64 bytes past the end of the bytes they are given (and ignore
// them): the text window keeps that much readable after its buffer.
inline constexpr std::size_t kScanReadsPast = 64;

struct ScanKernels {
    const char* name;
    // Whether `classify_windows` finds the classes (else it marks windows with high bytes as
    // faults, and lines are better counted by a pass of their own from the start).
    bool classifies_windows;
    // The masks of `windows` windows of 64 bytes from `p` on; their UTF-8 classes too with
    // `with_classes` (when the set classifies windows), in the same pass over the bytes.
    void (*window_masks)(const char* p, std::size_t windows, bool with_classes, WindowMasks* out);
    // The UTF-8 classes of the windows [from, to) of those at `p`, whose other masks are found.
    void (*classify_windows)(const char* p, std::size_t from, std::size_t to, WindowMasks* masks);
    // No byte above 0x7F.
    bool (*is_ascii)(std::string_view bytes);
    // The counts of `bytes` when they are well-formed UTF-8 as a whole (no sequence cut at
    // either end); false when any sequence in them is not, and the caller counts them otherwise.
    bool (*valid_utf8_metrics)(std::string_view bytes, TextMetrics& out);
    // From the start of `bytes`, whole characters while their UTF-16 units stay within
    // `max_units`; false when the walk met bytes that are not well-formed UTF-8 before it ended.
    bool (*valid_piece_walk)(std::string_view bytes, std::size_t max_units, PieceWalk& out);
};

// The kernels of each instruction set this processor runs, the widest first.
std::span<const ScanKernels* const> runnable_scan_kernels();
// The widest of them.
const ScanKernels& scan_kernels();

}  // namespace parvel
