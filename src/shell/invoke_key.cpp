/*
 * Makes the per-process invoke key by drawing 16 random bytes and writing them as Z85 text, and
 * compares a presented key with it. make_invoke_key relies on z85_encode, which turns each 4-byte
 * group into 5 characters, so the 16 bytes become 20 characters.
 */
#include "shell/invoke_key.hpp"

#include <stdexcept>

#include "platform/random.hpp"

namespace parvel {

std::string z85_encode(std::span<const std::uint8_t> bytes) {
    static constexpr char kAlphabet[] =
        "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ.-:+=^!/*?&<>()[]{}@%$#";
    // Z85 works only on whole 4-byte groups, and the length is checked before any output is built,
    // so a bad length never yields partial text.
    if (bytes.size() % 4 != 0) throw std::invalid_argument("z85 needs a multiple of 4 bytes");
    std::string out;
    out.reserve(bytes.size() / 4 * 5);
    for (size_t i = 0; i < bytes.size(); i += 4) {
        // The group is read big-endian: the first byte becomes the most significant 8 bits of the
        // value.
        std::uint32_t value = (std::uint32_t(bytes[i]) << 24) | (std::uint32_t(bytes[i + 1]) << 16) |
                              (std::uint32_t(bytes[i + 2]) << 8) | std::uint32_t(bytes[i + 3]);
        char group[5];
        // Filling from the last slot puts the most significant base-85 digit first, and five
        // digits are enough because 85^5 exceeds 2^32.
        for (int k = 4; k >= 0; --k) {
            group[k] = kAlphabet[value % 85];
            value /= 85;
        }
        out.append(group, 5);
    }
    return out;
}

std::string make_invoke_key() {
    auto bytes = platform::random_bytes(16);
    if (!bytes) throw std::runtime_error("no random bytes for the invoke key: " + bytes.error());
    return z85_encode(*bytes);
}

bool same_key(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    // Every byte difference is ORed in without an early exit, so the loop's time depends only on
    // the length.
    unsigned char diff = 0;
    for (size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

}  // namespace parvel
