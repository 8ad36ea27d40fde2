#pragma once
// Builds the embedded asset table at build time: compresses each file as one brotli stream,
// shares equal streams, and places the keys with a perfect hash. Used by the generator program
// (parvel-asset-pack) and by tests that need a table of their own.
#include <filesystem>
#include <string>
#include <vector>

#include "config/asset_table.hpp"

namespace parvel::config {

struct SourceFile {
    std::string key;  // "/index.html"
    Bytes content;
};

struct BuiltAssetTable {
    std::vector<std::string> keys;  // in slot order
    std::vector<size_t> offsets;    // of each slot's stream in `blob`
    std::vector<size_t> sizes;
    Bytes blob;                     // the distinct streams, back to back
    std::vector<std::uint32_t> seeds;
    std::vector<std::string> csp_hashes;

    // Slots that point into this object's storage (valid while it lives and is not changed).
    std::vector<AssetSlot> slots() const;
};

BuiltAssetTable build_asset_table(std::vector<SourceFile> files, int quality = 11);

// Every regular file below `dir`, keyed by "/" and its relative path with "/" separators.
std::vector<SourceFile> read_asset_dir(const std::filesystem::path& dir);

// "'sha256-<base64>'" for each inline script of an HTML page.
std::vector<std::string> inline_script_hashes(std::string_view html);

// C++ source defining `const EmbeddedAssetTable& <function>()` over the table; the streams are
// assembled from `blob_path` with .incbin so that large fonts cost no compile time.
std::string render_table_source(const BuiltAssetTable& table, const std::string& function,
                                const std::filesystem::path& blob_path);

}  // namespace parvel::config
