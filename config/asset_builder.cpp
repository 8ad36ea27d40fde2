#include "config/asset_builder.hpp"

#include <brotli/encode.h>
#include <openssl/evp.h>
#include <openssl/sha.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <numeric>
#include <sstream>
#include <stdexcept>

#include "kit/digest.hpp"

namespace parvel::config {
namespace fs = std::filesystem;
namespace {

Bytes brotli_encode(const Bytes& content, int quality) {
    size_t size = BrotliEncoderMaxCompressedSize(content.size());
    if (size == 0) size = content.size() + 1024;
    Bytes out(size);
    if (!BrotliEncoderCompress(quality, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, content.size(),
                               content.data(), &size, out.data())) {
        throw std::runtime_error("brotli compression failed");
    }
    out.resize(size);
    return out;
}

// Finds a seed per bucket so that every key lands in its own slot.
std::vector<std::uint32_t> place_keys(const std::vector<std::string>& keys, std::vector<size_t>& slot_of) {
    const size_t n = keys.size();
    std::vector<std::uint32_t> seeds(n, 0);
    slot_of.assign(n, 0);
    if (n == 0) return seeds;
    std::vector<std::vector<size_t>> buckets(n);
    for (size_t i = 0; i < n; ++i) buckets[asset_hash(keys[i], 0) % n].push_back(i);
    std::vector<size_t> order(n);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return buckets[a].size() > buckets[b].size(); });
    std::vector<bool> taken(n, false);
    for (size_t b : order) {
        if (buckets[b].empty()) continue;
        for (std::uint32_t seed = 1;; ++seed) {
            if (seed == 0) throw std::runtime_error("no perfect hash found");
            std::vector<size_t> slots;
            bool fits = true;
            for (size_t key : buckets[b]) {
                const size_t slot = asset_hash(keys[key], seed) % n;
                if (taken[slot] || std::find(slots.begin(), slots.end(), slot) != slots.end()) {
                    fits = false;
                    break;
                }
                slots.push_back(slot);
            }
            if (!fits) continue;
            for (size_t i = 0; i < slots.size(); ++i) {
                taken[slots[i]] = true;
                slot_of[buckets[b][i]] = slots[i];
            }
            seeds[b] = seed;
            break;
        }
    }
    return seeds;
}

std::string base64(const unsigned char* data, size_t size) {
    std::string out(4 * ((size + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), data, static_cast<int>(size));
    out.resize(static_cast<size_t>(n));
    return out;
}

std::string cpp_string_literal(std::string_view text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c >= 0x7f) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\%03o", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

}  // namespace

std::vector<AssetSlot> BuiltAssetTable::slots() const {
    std::vector<AssetSlot> out;
    for (size_t i = 0; i < keys.size(); ++i) {
        out.push_back({keys[i], std::span<const std::uint8_t>(blob.data() + offsets[i], sizes[i])});
    }
    return out;
}

BuiltAssetTable build_asset_table(std::vector<SourceFile> files, int quality) {
    std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) { return a.key < b.key; });
    std::vector<std::string> keys;
    for (const auto& f : files) keys.push_back(f.key);
    std::vector<size_t> slot_of;
    BuiltAssetTable table;
    table.seeds = place_keys(keys, slot_of);
    table.keys.resize(files.size());
    table.offsets.resize(files.size());
    table.sizes.resize(files.size());
    std::map<Bytes, size_t> stored;  // stream -> offset, so equal streams are kept once
    for (size_t i = 0; i < files.size(); ++i) {
        Bytes stream = brotli_encode(files[i].content, quality);
        auto [it, added] = stored.try_emplace(stream, table.blob.size());
        if (added) table.blob.insert(table.blob.end(), stream.begin(), stream.end());
        const size_t slot = slot_of[i];
        table.keys[slot] = files[i].key;
        table.offsets[slot] = it->second;
        table.sizes[slot] = stream.size();
        if (files[i].key.ends_with(".html")) {
            const std::string_view html(reinterpret_cast<const char*>(files[i].content.data()),
                                        files[i].content.size());
            for (auto& h : inline_script_hashes(html)) {
                if (std::find(table.csp_hashes.begin(), table.csp_hashes.end(), h) == table.csp_hashes.end()) {
                    table.csp_hashes.push_back(std::move(h));
                }
            }
        }
    }
    return table;
}

std::vector<SourceFile> read_asset_dir(const fs::path& dir) {
    std::vector<SourceFile> files;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream buf;
        buf << in.rdbuf();
        if (!in && !in.eof()) throw std::runtime_error("cannot read " + entry.path().string());
        const std::string text = std::move(buf).str();
        files.push_back({"/" + entry.path().lexically_relative(dir).generic_string(), Bytes(text.begin(), text.end())});
    }
    return files;
}

std::vector<std::string> inline_script_hashes(std::string_view html) {
    std::vector<std::string> hashes;
    size_t pos = 0;
    while ((pos = html.find("<script", pos)) != std::string_view::npos) {
        const size_t tag_end = html.find('>', pos);
        if (tag_end == std::string_view::npos) break;
        const std::string_view tag = html.substr(pos, tag_end - pos);
        const size_t close = html.find("</script>", tag_end);
        if (close == std::string_view::npos) break;
        if (tag.find(" src=") == std::string_view::npos) {
            const std::string_view body = html.substr(tag_end + 1, close - tag_end - 1);
            unsigned char digest[SHA256_DIGEST_LENGTH];
            SHA256(reinterpret_cast<const unsigned char*>(body.data()), body.size(), digest);
            hashes.push_back("'sha256-" + base64(digest, sizeof digest) + "'");
        }
        pos = close + 9;
    }
    return hashes;
}

std::string render_table_source(const BuiltAssetTable& table, const std::string& function,
                                const fs::path& blob_path) {
    if (blob_path.string().find_first_of("\"\\\n") != std::string::npos) {
        throw std::runtime_error("the blob path may hold no quote, backslash or line break");
    }
    const std::string blob_symbol = "parvel_blob_" + function;
    std::ostringstream out;
    out << "// Generated by parvel-asset-pack; do not edit.\n"
        << "// blob sha256 " << sha256_hex(std::string_view(reinterpret_cast<const char*>(table.blob.data()),
                                                            table.blob.size()))
        << "\n#include \"config/asset_table.hpp\"\n\n"
        << "__asm__(\".section .rodata\\n.balign 16\\n.global " << blob_symbol << "\\n" << blob_symbol
        << ":\\n.incbin \\\"" << blob_path.string() << "\\\"\\n.byte 0\\n.previous\\n\");\n"
        << "extern \"C\" const unsigned char " << blob_symbol << "[];\n\n"
        << "namespace parvel::config {\nnamespace {\n\nusing namespace std::string_view_literals;\n\n"
        << "const AssetSlot kSlots[] = {\n";
    for (size_t i = 0; i < table.keys.size(); ++i) {
        out << "    {" << cpp_string_literal(table.keys[i]) << "sv, {" << blob_symbol << " + "
            << table.offsets[i] << ", " << table.sizes[i] << "}},\n";
    }
    if (table.keys.empty()) out << "    {{}, {}},\n";
    out << "};\nconst std::uint32_t kSeeds[] = {";
    for (auto s : table.seeds) out << s << ", ";
    if (table.seeds.empty()) out << "0";
    out << "};\nconst std::string_view kCspHashes[] = {";
    for (const auto& h : table.csp_hashes) out << cpp_string_literal(h) << "sv, ";
    if (table.csp_hashes.empty()) out << "{}";
    out << "};\n\n}  // namespace\n\n"
        << "const EmbeddedAssetTable& " << function << "() {\n"
        << "    static const EmbeddedAssetTable table(AssetTableData{\n"
        << "        std::span<const AssetSlot>(kSlots, " << table.keys.size() << "),\n"
        << "        std::span<const std::uint32_t>(kSeeds, " << table.seeds.size() << "),\n"
        << "        std::span<const std::string_view>(kCspHashes, " << table.csp_hashes.size() << ")});\n"
        << "    return table;\n}\n\n}  // namespace parvel::config\n";
    return out.str();
}

}  // namespace parvel::config
