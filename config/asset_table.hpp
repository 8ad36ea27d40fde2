#pragma once
// The embedded web files: one read-only table keyed by URL path ("/index.html"), each file
// stored as one brotli stream and found through a perfect hash of its path.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace parvel::config {

using Bytes = std::vector<std::uint8_t>;

struct AssetSlot {
    std::string_view key;
    std::span<const std::uint8_t> data;  // one complete brotli stream
};

// The table as generated: slots in hash order, the displacement seeds of the perfect hash,
// and the script hashes of a content security policy.
struct AssetTableData {
    std::span<const AssetSlot> slots;
    std::span<const std::uint32_t> seeds;
    std::span<const std::string_view> csp_hashes;
};

class EmbeddedAssetTable {
public:
    explicit EmbeddedAssetTable(AssetTableData data) : data_(data) {}

    // The file's bytes; nothing when the path is no key or its stream does not decode fully.
    std::optional<Bytes> get(std::string_view path) const;
    // The slot holding the key, if any: one hash and one key comparison.
    const AssetSlot* find(std::string_view path) const;
    // Every (key, compressed data) pair in table order.
    std::span<const AssetSlot> entries() const { return data_.slots; }
    // The script hashes for a page: the global ones (no page has its own).
    std::vector<std::string_view> csp_hashes(std::string_view page) const;

private:
    AssetTableData data_;
};

// The hash of the index: first level with seed 0 picks the bucket, whose seed picks the slot.
std::uint64_t asset_hash(std::string_view key, std::uint32_t seed);

// Decodes one brotli stream completely; nothing on a corrupt or truncated stream.
std::optional<Bytes> brotli_decode(std::span<const std::uint8_t> stream);

// The web interface built into the application (generated from ui/dist).
const EmbeddedAssetTable& app_assets();

}  // namespace parvel::config
