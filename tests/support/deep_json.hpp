#pragma once
// JSON nested far deeper than the application accepts.
#include <cstddef>
#include <string>

namespace parvel::test {

inline std::string nested_arrays(std::size_t depth) {
    return std::string(depth, '[') + std::string(depth, ']');
}

}  // namespace parvel::test
