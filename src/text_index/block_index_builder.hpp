#pragma once
// Finds the Markdown-like blocks of a text in one forward pass and writes their "BLK2" index.
#include <cstddef>
#include <functional>
#include <string_view>

#include "ipc/args.hpp"

namespace parvel {

// Block limits: a block is cut into a further entry past these sizes, and a line longer than
// kLongLineUnits (not a fence line) is cut into pieces of at most that many units.
inline constexpr std::size_t kBlockCutUnits = 2000;
inline constexpr std::size_t kBlockCutBytes = 0x7ffff;
inline constexpr std::size_t kLongLineUnits = 2000;

// Told every few MiB where the scan has got to, so that a mapped file can bring the next pages
// in and let those behind go. The offset goes back when a long line is read a second time.
using ScanProgressFn = std::function<void(std::size_t offset)>;
inline constexpr std::size_t kScanProgressStep = std::size_t{2} << 20;

// The index of a text shorter than 4 GiB. Never fails.
Bytes build_block_index(std::string_view text, const ScanProgressFn& progress = {});

}  // namespace parvel
