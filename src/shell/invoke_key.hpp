#pragma once
// The per-process invoke key that every bridge call must carry: 16 random bytes written as
// 20 characters of the Z85 alphabet (safe in a JavaScript string and an HTTP header).
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace parvel {

// Z85 text of the bytes; their count must be a multiple of 4.
std::string z85_encode(std::span<const std::uint8_t> bytes);

// Draws a new key; throws std::runtime_error when the system has no randomness to give.
std::string make_invoke_key();

// Compares in time independent of where the texts differ.
bool same_key(std::string_view a, std::string_view b);

}  // namespace parvel
