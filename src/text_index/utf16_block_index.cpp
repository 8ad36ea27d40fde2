#include "text_index/utf16_block_index.hpp"

#include <algorithm>
#include <cstdint>

#include "text_index/block_index_builder.hpp"
#include "text_index/block_index_format.hpp"

namespace parvel {
namespace {

std::uint32_t word_at(const Bytes& index, std::size_t at) {
    return std::uint32_t{index[at]} | std::uint32_t{index[at + 1]} << 8 |
           std::uint32_t{index[at + 2]} << 16 | std::uint32_t{index[at + 3]} << 24;
}

void put_word(Bytes& index, std::size_t at, std::uint64_t value) {
    const auto word = static_cast<std::uint32_t>(std::min<std::uint64_t>(value, 0xffffffff));
    for (int i = 0; i < 4; ++i) index[at + i] = static_cast<std::uint8_t>(word >> (8 * i));
}

}  // namespace

Bytes build_utf16_block_index(std::string_view stored, Utf16Order order) {
    // Every UTF-16 unit of the stored bytes is one of the text's, unpaired surrogates and a last
    // odd byte included (each one U+FFFD): unit offsets are the same in both.
    Bytes index = build_block_index(utf16_to_utf8(stored, order).text);
    constexpr std::size_t kWord = 4;
    if (word_at(index, kWord) == 0) {
        put_word(index, 3 * kWord, stored.size());
        return index;
    }
    for (std::size_t at = kBlockIndexHeaderBytes; at < index.size(); at += kBlockIndexEntryBytes) {
        const std::uint64_t cu_start = word_at(index, at + 2 * kWord);
        const std::uint64_t cu_end = cu_start + word_at(index, at + 3 * kWord);
        const std::uint64_t byte_start = std::min<std::uint64_t>(2 * cu_start, stored.size());
        put_word(index, at, byte_start);
        put_word(index, at + kWord, std::min<std::uint64_t>(2 * cu_end, stored.size()) - byte_start);
    }
    return index;
}

}  // namespace parvel
