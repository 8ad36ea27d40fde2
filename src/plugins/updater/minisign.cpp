/*
 * Checks downloaded files against minisign signatures with OpenSSL's Ed25519. A strict base64
 * decoder unwraps the two input files, whose lines are split and decoded again into fixed-size
 * binary fields; parse errors come back as Failure values, not exceptions. Verification first
 * compares key ids. It then checks the file signature over the file or its BLAKE2b-512 digest,
 * then the global signature over that signature and the trusted comment, and returns the first
 * reason found.
 */
#include "plugins/updater/minisign.hpp"

#include <openssl/evp.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <memory>
#include <vector>

#include "kit/error.hpp"
#include "plugins/updater/messages.hpp"

namespace parvel {
namespace fs = std::filesystem;
namespace msg = updater_text;

// Decodes each group of four characters into three bytes through a 24-bit accumulator; an empty
// text decodes to an empty string.
std::optional<std::string> base64_decode(std::string_view text) {
    static constexpr std::string_view kAlphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    // Unpadded text, e.g. six characters, is rejected before any decoding.
    if (text.size() % 4 != 0) return std::nullopt;
    size_t padding = 0;
    // At most two trailing '=' are set aside; any other '=' reaches the loop and is rejected as
    // outside the alphabet.
    while (padding < 2 && padding < text.size() && text[text.size() - 1 - padding] == '=')
        ++padding;
    std::string out;
    out.reserve(text.size() / 4 * 3);
    std::uint32_t bits = 0;
    int count = 0;
    for (size_t i = 0; i < text.size() - padding; ++i) {
        const size_t value = kAlphabet.find(text[i]);
        if (value == std::string_view::npos) return std::nullopt;
        bits = (bits << 6) | static_cast<std::uint32_t>(value);
        if (++count == 4) {
            out.push_back(static_cast<char>(bits >> 16));
            out.push_back(static_cast<char>(bits >> 8));
            out.push_back(static_cast<char>(bits));
            bits = 0;
            count = 0;
        }
    }
    // A final group of three characters holds 18 bits, two bytes plus two spare bits; two
    // characters hold 12 bits, one byte plus four. A group whose spare bits are set is rejected.
    if (count == 3) {
        if ((bits & 0x3) != 0) return std::nullopt;
        out.push_back(static_cast<char>(bits >> 10));
        out.push_back(static_cast<char>(bits >> 2));
    } else if (count == 2) {
        if ((bits & 0xf) != 0) return std::nullopt;
        out.push_back(static_cast<char>(bits >> 4));
    } else if (count != 0) {
        return std::nullopt;
    }
    return out;
}

namespace {

constexpr std::string_view kUntrustedPrefix = "untrusted comment: ";
constexpr std::string_view kTrustedPrefix = "trusted comment: ";

// The text's lines without their line ends.
std::vector<std::string_view> lines_of(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

template <size_t N>
void copy_into(std::array<std::uint8_t, N>& out, std::string_view bytes) {
    std::memcpy(out.data(), bytes.data(), N);
}

struct PkeyFree {
    void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
};
struct MdCtxFree {
    void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};

// Any OpenSSL failure, from key creation to the check, returns false, so callers report it as a
// wrong signature; the signature is always taken as 64 bytes.
bool ed25519_verify(const MinisignPublicKey& key, const std::uint8_t* sig, const void* message,
                    size_t size) {
    std::unique_ptr<EVP_PKEY, PkeyFree> pkey(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, key.key.data(), key.key.size()));
    std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
    if (!pkey || !ctx) return false;
    if (EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, pkey.get()) != 1) return false;
    return EVP_DigestVerify(ctx.get(), sig, 64, static_cast<const unsigned char*>(message), size) ==
           1;
}

// What the file signature covers: the file itself, or its BLAKE2b-512 digest.
Expected<std::string> signed_message(const fs::path& file, bool prehashed) {
    // Reads in 64 KiB chunks; the prehashed form streams them into the digest, while the legacy
    // form keeps the whole file in memory.
    std::ifstream in(file, std::ios::binary);
    if (!in) return Failure{std::string(msg::kReadPackage)};
    std::string whole;
    std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
    if (prehashed && (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_blake2b512(), nullptr) != 1)) {
        return Failure{std::string(msg::kReadPackage)};
    }
    std::vector<char> buf(1 << 16);
    // The final short read sets failbit but still reports its bytes through gcount(), so they are
    // not lost; the next read yields zero and ends the loop.
    while (in.read(buf.data(), static_cast<std::streamsize>(buf.size())) || in.gcount() > 0) {
        const auto n = static_cast<size_t>(in.gcount());
        if (prehashed) {
            EVP_DigestUpdate(ctx.get(), buf.data(), n);
        } else {
            whole.append(buf.data(), n);
        }
    }
    if (in.bad()) return Failure{std::string(msg::kReadPackage)};
    if (!prehashed) return whole;
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(ctx.get(), digest, &length) != 1)
        return Failure{std::string(msg::kReadPackage)};
    return std::string(reinterpret_cast<char*>(digest), length);
}

}  // namespace

Expected<MinisignPublicKey> parse_minisign_public_key(std::string_view base64_pub_file) {
    const Failure bad{std::string(msg::kBadPublicKey)};
    auto file = base64_decode(base64_pub_file);
    if (!file) return bad;
    const auto lines = lines_of(*file);
    // Two lines, with or without a final line end; the second decodes to 42 bytes: a 2-byte "Ed"
    // tag, an 8-byte key id and a 32-byte key.
    if (lines.size() != 2 || !lines[0].starts_with(kUntrustedPrefix)) return bad;
    auto raw = base64_decode(lines[1]);
    if (!raw || raw->size() != 42 || raw->substr(0, 2) != "Ed") return bad;
    MinisignPublicKey key;
    copy_into(key.key_id, std::string_view(*raw).substr(2, 8));
    copy_into(key.key, std::string_view(*raw).substr(10, 32));
    return key;
}

Expected<MinisignSignature> parse_minisign_signature(std::string_view base64_sig_file) {
    const Failure bad{with_cause(msg::kBadSignature, msg::kSignatureFormat)};
    auto file = base64_decode(base64_sig_file);
    if (!file) return bad;
    const auto lines = lines_of(*file);
    // Four lines: comment, signature, trusted comment, global signature. The second decodes to 74
    // bytes (2-byte algorithm, 8-byte key id, 64-byte signature), the fourth to a 64-byte global
    // signature.
    if (lines.size() != 4 || !lines[0].starts_with(kUntrustedPrefix) ||
        !lines[2].starts_with(kTrustedPrefix)) {
        return bad;
    }
    auto raw = base64_decode(lines[1]);
    auto global = base64_decode(lines[3]);
    if (!raw || raw->size() != 74 || !global || global->size() != 64) return bad;
    MinisignSignature sig;
    const std::string_view algorithm = std::string_view(*raw).substr(0, 2);
    // "ED" selects the digest form and "Ed" the whole-file form; any other tag fails with its own
    // cause.
    if (algorithm == "ED") {
        sig.prehashed = true;
    } else if (algorithm != "Ed") {
        return Failure{with_cause(msg::kBadSignature, msg::kUnknownAlgorithm)};
    }
    copy_into(sig.key_id, std::string_view(*raw).substr(2, 8));
    copy_into(sig.signature, std::string_view(*raw).substr(10, 64));
    // Kept exactly as it follows the prefix, since these bytes are part of what the global
    // signature covers.
    sig.trusted_comment = std::string(lines[2].substr(kTrustedPrefix.size()));
    copy_into(sig.global_signature, *global);
    return sig;
}

std::optional<std::string> minisign_verify(const fs::path& file, const MinisignSignature& signature,
                                           const MinisignPublicKey& key) {
    // A key id mismatch is reported before the file is read.
    if (signature.key_id != key.key_id) return with_cause(msg::kBadSignature, msg::kKeyMismatch);
    auto message = signed_message(file, signature.prehashed);
    if (!message) return message.error();
    if (!ed25519_verify(key, signature.signature.data(), message->data(), message->size())) {
        return with_cause(msg::kBadSignature, msg::kFileSignatureWrong);
    }
    // The trusted comment is signed together with the file signature, so neither can be swapped.
    std::string global_message(reinterpret_cast<const char*>(signature.signature.data()),
                               signature.signature.size());
    global_message += signature.trusted_comment;
    if (!ed25519_verify(key, signature.global_signature.data(), global_message.data(),
                        global_message.size())) {
        return with_cause(msg::kBadSignature, msg::kCommentSignatureWrong);
    }
    return std::nullopt;
}

}  // namespace parvel
