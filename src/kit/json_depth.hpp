#pragma once
// A bound on how deeply JSON from outside may nest. The parser itself keeps its own stack, but
// copying, comparing and writing a value recurse once per level: a value thousands of levels
// deep would end the process on a stack overflow long after it was read.
#include <cstddef>
#include <string>
#include <string_view>

namespace parvel {

inline constexpr std::size_t kMaxJsonDepth = 512;

// Whether arrays and objects in the text nest deeper than the bound. Only the structure is
// looked at (strings are skipped); whether the text is JSON at all is the parser's business.
bool json_too_deep(std::string_view text);

std::string json_too_deep_message();

}  // namespace parvel
