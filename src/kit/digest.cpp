/*
 * Wraps an OpenSSL EVP context for streaming MD5 or SHA-256: the constructor picks and initialises
 * the algorithm, update feeds bytes, and final_hex finishes the hash and renders it through
 * hex_lower. md5_hex and sha256_hex run that sequence on one buffer.
 */
#include "kit/digest.hpp"

#include <openssl/evp.h>

#include <stdexcept>

namespace parvel {

struct Digest::Ctx {
    EVP_MD_CTX* md = nullptr;
    ~Ctx() { EVP_MD_CTX_free(md); }
};

Digest::Digest(Kind kind) : ctx_(std::make_unique<Ctx>()) {
    ctx_->md = EVP_MD_CTX_new();
    const EVP_MD* type = kind == Kind::Md5 ? EVP_md5() : EVP_sha256();
    if (ctx_->md == nullptr || EVP_DigestInit_ex(ctx_->md, type, nullptr) != 1) {
        throw std::runtime_error("digest initialisation failed");
    }
}

Digest::~Digest() = default;

void Digest::update(const void* data, size_t size) {
    // An empty update adds nothing to the hash, so it is skipped.
    if (size != 0) EVP_DigestUpdate(ctx_->md, data, size);
}

std::string Digest::final_hex() {
    // EVP_MAX_MD_SIZE fits any algorithm's output, and len receives the real size: 16 bytes for
    // MD5, 32 for SHA-256.
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_DigestFinal_ex(ctx_->md, out, &len);
    return hex_lower(std::span<const std::uint8_t>(out, len));
}

std::string md5_hex(std::string_view data) {
    Digest d(Digest::Kind::Md5);
    d.update(data);
    return d.final_hex();
}

std::string sha256_hex(std::string_view data) {
    Digest d(Digest::Kind::Sha256);
    d.update(data);
    return d.final_hex();
}

std::string hex_lower(std::span<const std::uint8_t> bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out(bytes.size() * 2, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) {
        // Each byte becomes two digits, high nibble first, so 0x3C gives "3c".
        out[2 * i] = kDigits[bytes[i] >> 4];
        out[2 * i + 1] = kDigits[bytes[i] & 0xF];
    }
    return out;
}

bool is_md5_hex(std::string_view text) {
    if (text.size() != 32) return false;
    for (char c : text) {
        const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (!hex) return false;
    }
    return true;
}

}  // namespace parvel
