#pragma once
// Streaming MD5 and SHA-256, and the lower-case hexadecimal form every digest is shown in.
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace parvel {

class Digest {
public:
    enum class Kind { Md5, Sha256 };
    explicit Digest(Kind kind);
    ~Digest();
    Digest(const Digest&) = delete;
    Digest& operator=(const Digest&) = delete;

    void update(const void* data, size_t size);
    void update(std::string_view data) { update(data.data(), data.size()); }
    // The lower-case hex of the digest; the object cannot be updated afterwards.
    std::string final_hex();

private:
    struct Ctx;
    std::unique_ptr<Ctx> ctx_;
};

std::string md5_hex(std::string_view data);
std::string sha256_hex(std::string_view data);

std::string hex_lower(std::span<const std::uint8_t> bytes);
// Exactly 32 ASCII hexadecimal digits of either case.
bool is_md5_hex(std::string_view text);

}  // namespace parvel
