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

// Told, now and then, that the bytes before an offset will not be read again, so a mapped
// file's pages behind the scan can be let go.
using ScanReleaseFn = std::function<void(std::size_t offset)>;

// The index of a text shorter than 4 GiB. Never fails.
Bytes build_block_index(std::string_view text, const ScanReleaseFn& release = {});

}  // namespace parvel
