#pragma once
// Finds the Markdown-like blocks of a text in one forward pass and writes their "BLK2" index.
#include <cstddef>
#include <string_view>

#include "ipc/args.hpp"

namespace parvel {

struct ScanKernels;
class TextWindow;

// Block limits: a block is cut into a further entry past these sizes, and a line longer than
// kLongLineUnits (not a fence line) is cut into pieces of at most that many units.
inline constexpr std::size_t kBlockCutUnits = 2000;
inline constexpr std::size_t kBlockCutBytes = 0x7ffff;
inline constexpr std::size_t kLongLineUnits = 2000;

// The index of a text shorter than 4 GiB. Never fails.
Bytes build_block_index(std::string_view text);
// The same with the byte-level kernels of a given instruction set (tests compare them).
Bytes build_block_index(std::string_view text, const ScanKernels& kernels);
// The same read through a window (a file read a buffer at a time).
Bytes build_block_index(TextWindow& window);

// The buffer a text is read through: large enough that lines of ordinary texts fit, small
// enough to stay, with its masks (48 bytes per 64), in a second-level cache of 512 KiB.
inline constexpr std::size_t kTextWindowBytes = std::size_t{1} << 18;

}  // namespace parvel
