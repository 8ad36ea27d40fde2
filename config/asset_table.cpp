/*
 * Answers lookups in the generated table with two hashes of the path. Seed 0 picks a bucket, the
 * bucket's seed picks a slot, and one key comparison confirms it. get then decodes that slot's
 * brotli stream into a fresh buffer. Nothing here allocates except decoding. The table's spans
 * must outlive the object.
 */
#include "config/asset_table.hpp"

#include <brotli/decode.h>

#include <memory>

namespace parvel::config {

std::uint64_t asset_hash(std::string_view key, std::uint32_t seed) {
    // FNV-1a over the seeded basis, then a 64-bit finaliser to spread the low bits.
    std::uint64_t h = 14695981039346656037ull ^ (std::uint64_t(seed) * 0x9E3779B97F4A7C15ull);
    for (unsigned char c : key) {
        h ^= c;
        h *= 1099511628211ull;
    }
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ull;
    h ^= h >> 33;
    return h;
}

const AssetSlot* EmbeddedAssetTable::find(std::string_view path) const {
    // An empty table returns here before the modulo below, which would otherwise divide by zero.
    if (data_.slots.empty() || data_.seeds.empty()) return nullptr;
    const std::uint32_t seed = data_.seeds[asset_hash(path, 0) % data_.seeds.size()];
    const AssetSlot& slot = data_.slots[asset_hash(path, seed) % data_.slots.size()];
    // Every path lands in some slot, even one that is no key, so the stored key must be compared
    // before the slot is returned.
    return slot.key == path ? &slot : nullptr;
}

std::optional<Bytes> EmbeddedAssetTable::get(std::string_view path) const {
    const AssetSlot* slot = find(path);
    if (slot == nullptr) return std::nullopt;
    return brotli_decode(slot->data);
}

// The page argument is ignored; every page gets the whole global list, copied into a new vector.
std::vector<std::string_view> EmbeddedAssetTable::csp_hashes(std::string_view) const {
    return {data_.csp_hashes.begin(), data_.csp_hashes.end()};
}

std::optional<Bytes> brotli_decode(std::span<const std::uint8_t> stream) {
    std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)> decoder(
        BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), &BrotliDecoderDestroyInstance);
    if (!decoder) return std::nullopt;
    Bytes out;
    // The buffer starts at four times the stream size, and never below 256 bytes. A 100-byte
    // stream starts with 400 bytes, then 800, then 1600, doubling on each NEEDS_MORE_OUTPUT.
    out.resize(std::max<size_t>(stream.size() * 4, 256));
    size_t in_left = stream.size();
    const std::uint8_t* in = stream.data();
    size_t produced = 0;
    while (true) {
        size_t out_left = out.size() - produced;
        std::uint8_t* next_out = out.data() + produced;
        const BrotliDecoderResult r =
            BrotliDecoderDecompressStream(decoder.get(), &in_left, &in, &out_left, &next_out, nullptr);
        // The decoder advances next_out itself, so the count of bytes written is recomputed from
        // it after each call, before the buffer may be resized.
        produced = static_cast<size_t>(next_out - out.data());
        if (r == BROTLI_DECODER_RESULT_SUCCESS) {
            out.resize(produced);
            return out;
        }
        if (r == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) {
            out.resize(out.size() * 2);
            continue;
        }
        // The whole input is handed over at once, so NEEDS_MORE_INPUT can only mean a truncated
        // stream and is treated like an error.
        return std::nullopt;  // an error, or the input ended before the stream did
    }
}

}  // namespace parvel::config
