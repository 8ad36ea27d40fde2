#pragma once
// The "BLK2" text block index: little-endian 32-bit words, a 6-word header and, in the full form,
// 9 words per block. The builder writes it through BlockIndexWriter; tests, benchmarks and any
// other reader go through read_block_index, which refuses what the page would refuse.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>

#include "ipc/args.hpp"
#include "kit/expected.hpp"

namespace parvel {

inline constexpr std::uint32_t kBlockIndexMagic = 0x324b4c42;  // "BLK2"
inline constexpr std::uint32_t kBlockIndexFieldsPerEntry = 9;
inline constexpr std::size_t kBlockIndexHeaderBytes = 24;
inline constexpr std::size_t kBlockIndexEntryBytes = 36;
// Past this many blocks the index is the header alone.
inline constexpr std::size_t kBlockIndexEntryLimit = 1'000'000;
// Bit 0 of `flags`: the block goes on in the next entry.
inline constexpr std::uint32_t kBlockContinues = 1;

enum class BlockKind : std::uint32_t {
    Paragraph = 0,
    Heading = 1,
    List = 2,
    Quote = 3,
    Code = 4,
    Rule = 5,
    Table = 6,
};
inline constexpr std::uint32_t kBlockKindCount = 7;

struct BlockIndexEntry {
    std::uint32_t byte_start = 0;
    std::uint32_t byte_len = 0;
    std::uint32_t cu_start = 0;
    std::uint32_t cu_len = 0;
    std::uint32_t line_count = 0;
    std::uint32_t char_count = 0;
    std::uint32_t non_ascii_count = 0;
    BlockKind kind = BlockKind::Paragraph;
    std::uint32_t flags = 0;

    bool operator==(const BlockIndexEntry&) const = default;
};

struct BlockIndexHeader {
    std::uint32_t magic = kBlockIndexMagic;
    std::uint32_t fields_per_entry = kBlockIndexFieldsPerEntry;
    std::uint32_t count = 0;
    std::uint32_t total_bytes = 0;
    std::uint32_t total_cu = 0;
    std::uint32_t total_non_ascii = 0;

    bool is_summary() const { return fields_per_entry == 0; }
    bool operator==(const BlockIndexHeader&) const = default;
};

// Whole-file figures that only the summary form carries.
struct BlockIndexTotals {
    std::uint64_t bytes = 0;
    std::uint64_t cu = 0;
    std::uint64_t non_ascii = 0;
};

// Appends entries straight into the answer's bytes, so the index is held once.
class BlockIndexWriter {
  public:
    BlockIndexWriter();

    // Room for this many entries up front: growing by copies costs more than the scan itself
    // on large texts, and room that is never written is never backed by memory (but for the
    // first huge page of large room).
    void reserve_entries(std::size_t count);
    // Whether `add` may store an entry: room is set up for it and the index is not full. One
    // comparison for both (when not, `full` tells which, and `extend` makes room).
    bool has_room() const { return room_end_ - used_ >= kBlockIndexEntryBytes; }
    // Stores an entry where `has_room`. Inline: the builder adds an entry per block, and a text
    // of tiny blocks has a million.
    void add(const BlockIndexEntry& e) {
        if constexpr (std::endian::native == std::endian::little) {
            // A store per word, straight from the entry: an array of the words copied as a whole
            // would be read back in wider loads than the stores that wrote it, which then wait
            // for those stores to finish.
            std::uint8_t* at = out_.data() + used_;
            const auto put = [&at](std::uint32_t word) {
                std::memcpy(at, &word, sizeof word);
                at += sizeof word;
            };
            put(e.byte_start);
            put(e.byte_len);
            put(e.cu_start);
            put(e.cu_len);
            put(e.line_count);
            put(e.char_count);
            put(e.non_ascii_count);
            put(static_cast<std::uint32_t>(e.kind));
            put(e.flags);
        } else {
            add_words({e.byte_start, e.byte_len, e.cu_start, e.cu_len, e.line_count, e.char_count,
                       e.non_ascii_count, static_cast<std::uint32_t>(e.kind), e.flags});
        }
        used_ += kBlockIndexEntryBytes;
    }
    // Room for one more entry, when the index is not full.
    void extend();
    std::size_t entry_count() const {
        return (used_ - kBlockIndexHeaderBytes) / kBlockIndexEntryBytes;
    }
    // Whether it holds as many entries as an index may.
    bool full() const { return used_ == kFullBytes; }
    // Clears bit 0 of the last entry's flags (its continuation turned out empty).
    void end_last_continuation();
    // Drops every entry and gives their memory back.
    void discard_entries();

    // The full form: the header (counts clamped to 32 bits) and the entries.
    Bytes finish_full(std::uint64_t block_count) &&;
    // The summary form: the header alone.
    Bytes finish_summary(std::uint64_t block_count, const BlockIndexTotals& totals) &&;

  private:
    static constexpr std::size_t kFullBytes =
        kBlockIndexHeaderBytes + kBlockIndexEntryLimit * kBlockIndexEntryBytes;

    // The end of the room entries may take: the bytes set up, never past a full index.
    void set_room_end() { room_end_ = std::min(out_.size(), kFullBytes); }
    void add_words(const std::uint32_t (&words)[kBlockIndexFieldsPerEntry]);
    void write_header(const BlockIndexHeader& header);
    // The header and the entries in [0, used_); the rest up to size() is room set to zero a
    // slice at a time just ahead of the entries, so the room reserved for a text's possible
    // blocks is never all touched.
    Bytes out_;
    std::size_t used_;
    std::size_t room_end_;
};

// A validated index over bytes that the caller keeps alive.
class BlockIndexView {
  public:
    const BlockIndexHeader& header() const { return header_; }
    // Entries present: `count` in the full form, none in the summary form.
    std::size_t entry_count() const { return entries_.size() / kBlockIndexEntryBytes; }
    BlockIndexEntry entry(std::size_t i) const;

  private:
    friend Expected<BlockIndexView> read_block_index(std::span<const std::uint8_t> bytes);
    BlockIndexHeader header_;
    std::span<const std::uint8_t> entries_;
};

// Refuses, as the page does, an index shorter than its header, with another magic, with a
// `fieldsPerEntry` other than 0 or 9, or (full form) shorter than its entries.
Expected<BlockIndexView> read_block_index(std::span<const std::uint8_t> bytes);

}  // namespace parvel
