#pragma once
// Minisign public keys and signatures, and the check of a file against them (Ed25519, either
// over the file itself ("Ed", legacy) or over its BLAKE2b-512 digest ("ED", prehashed)).
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "kit/expected.hpp"

namespace parvel {

struct MinisignPublicKey {
    std::array<std::uint8_t, 8> key_id{};
    std::array<std::uint8_t, 32> key{};
};

struct MinisignSignature {
    bool prehashed = false;
    std::array<std::uint8_t, 8> key_id{};
    std::array<std::uint8_t, 64> signature{};
    std::string trusted_comment;
    std::array<std::uint8_t, 64> global_signature{};
};

// The base64 of a whole ".pub" file (its comment line and its key line).
Expected<MinisignPublicKey> parse_minisign_public_key(std::string_view base64_pub_file);
// The base64 of a whole ".minisig" file.
Expected<MinisignSignature> parse_minisign_signature(std::string_view base64_sig_file);

// Checks the file's signature and the trusted comment's; the reason when either is wrong.
std::optional<std::string> minisign_verify(const std::filesystem::path& file,
                                           const MinisignSignature& signature,
                                           const MinisignPublicKey& key);

// Strict standard base64 (with padding, no white space).
std::optional<std::string> base64_decode(std::string_view text);

}  // namespace parvel
