#pragma once
// Checks an index against the text it describes: the format, and the invariants every index the
// builder writes keeps. Used by tests and benchmarks.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace parvel {

// One line per broken rule; empty when the index is sound.
std::vector<std::string> block_index_violations(std::span<const std::uint8_t> index,
                                                std::string_view text);

}  // namespace parvel
