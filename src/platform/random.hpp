#pragma once
// Bytes from the operating system's random generator.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "kit/expected.hpp"

namespace parvel::platform {

Expected<std::vector<std::uint8_t>> random_bytes(std::size_t count);

}  // namespace parvel::platform
