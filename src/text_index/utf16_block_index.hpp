#pragma once
// The block index of a text stored as UTF-16 with its byte-order mark: built over the text as
// UTF-8, its byte offsets then those of the stored bytes, two for each UTF-16 unit.
#include <string_view>

#include "ipc/args.hpp"
#include "kit/utf16.hpp"

namespace parvel {

// The stored UTF-16 bytes whose UTF-8 form stays below 4 GiB (three bytes a unit at most).
inline constexpr std::uint64_t kUtf16IndexableLimit = (std::uint64_t{1} << 32) / 3 * 2;

// The index of the stored bytes (mark included), shorter than kUtf16IndexableLimit.
Bytes build_utf16_block_index(std::string_view stored, Utf16Order order);

}  // namespace parvel
