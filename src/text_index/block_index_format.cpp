/*
 * Writes and reads the BLK2 index bytes. Words are stored and loaded a byte at a time in
 * little-endian order, so the layout is the same on any host. BlockIndexWriter holds a zeroed
 * 24-byte header at the front of out_ from the start and appends entries after it. It writes the
 * real header only when finished, in the full or the summary form. read_block_index parses the
 * header back, validates it and lends a view over the entry bytes.
 */
#include "text_index/block_index_format.hpp"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

#include "platform/memory.hpp"

namespace parvel {
namespace {

constexpr std::uint64_t kWordMax = std::numeric_limits<std::uint32_t>::max();

// Counts past 32 bits saturate instead of wrapping: 5,000,000,000 is stored as 4,294,967,295.
std::uint32_t clamp_word(std::uint64_t value) {
    return static_cast<std::uint32_t>(std::min(value, kWordMax));
}

void store_word(std::uint8_t* at, std::uint32_t value) {
    at[0] = static_cast<std::uint8_t>(value);
    at[1] = static_cast<std::uint8_t>(value >> 8);
    at[2] = static_cast<std::uint8_t>(value >> 16);
    at[3] = static_cast<std::uint8_t>(value >> 24);
}

std::uint32_t load_word(const std::uint8_t* at) {
    return static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
           static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24;
}

}  // namespace

BlockIndexWriter::BlockIndexWriter()
    : out_(kBlockIndexHeaderBytes, 0), used_(kBlockIndexHeaderBytes) {
    set_room_end();
}

// Only the used part, the header and entries so far, moves to the new buffer. Its size is then
// used_, so has_room is false until extend sets up the first slice.
void BlockIndexWriter::reserve_entries(std::size_t count) {
    // New room asked for first and the header copied after: growing out_ in place would copy the
    // header into the room before it is marked for huge pages.
    Bytes room;
    room.reserve(
        platform::huge_page_capacity(kBlockIndexHeaderBytes + count * kBlockIndexEntryBytes));
    platform::prefer_huge_pages(room.data(), room.capacity());
    room.assign(out_.begin(), out_.begin() + static_cast<std::ptrdiff_t>(used_));
    out_ = std::move(room);
    set_room_end();
}

// Sets up at most one slice of 4096 entries (147,456 bytes) more. Capacity grows only when not
// even one entry fits, and then to at least double. resize zeroes the new bytes, so memory is
// touched a slice at a time.
void BlockIndexWriter::extend() {
    // A slice small enough to stay in cache until its entries are written over it.
    constexpr std::size_t kSlice = 4096 * kBlockIndexEntryBytes;
    if (out_.capacity() - out_.size() < kBlockIndexEntryBytes) {
        out_.reserve(std::max(out_.size() + kSlice, 2 * out_.size()));
    }
    out_.resize(out_.size() + std::min(out_.capacity() - out_.size(), kSlice));
    set_room_end();
}

// Byte-by-byte store for hosts that are not little-endian; it gives the same layout as the fast
// path in add.
void BlockIndexWriter::add_words(const std::uint32_t (&words)[kBlockIndexFieldsPerEntry]) {
    std::uint8_t bytes[kBlockIndexEntryBytes];
    for (std::size_t i = 0; i < kBlockIndexFieldsPerEntry; ++i) store_word(bytes + 4 * i, words[i]);
    std::memcpy(out_.data() + used_, bytes, kBlockIndexEntryBytes);
}

void BlockIndexWriter::end_last_continuation() {
    if (entry_count() == 0) return;
    // The flags word is the last four bytes of the last entry written.
    std::uint8_t* flags = out_.data() + used_ - 4;
    store_word(flags, load_word(flags) & ~kBlockContinues);
}

void BlockIndexWriter::discard_entries() {
    // After this room_end_ equals used_, so has_room stays false until extend.
    used_ = kBlockIndexHeaderBytes;
    out_.resize(kBlockIndexHeaderBytes);
    out_.shrink_to_fit();
    set_room_end();
}

// Written last, over the zeroes that the constructor placed at the front.
void BlockIndexWriter::write_header(const BlockIndexHeader& h) {
    const std::uint32_t words[6] = {h.magic,       h.fields_per_entry, h.count,
                                    h.total_bytes, h.total_cu,         h.total_non_ascii};
    for (int i = 0; i < 6; ++i) store_word(out_.data() + 4 * i, words[i]);
}

Bytes BlockIndexWriter::finish_full(std::uint64_t block_count) && {
    // Default fields give the magic, 9 words per entry and zero totals; the room past used_ is
    // trimmed off.
    BlockIndexHeader header;
    header.count = clamp_word(block_count);
    write_header(header);
    out_.resize(used_);
    return std::move(out_);
}

Bytes BlockIndexWriter::finish_summary(std::uint64_t block_count,
                                       const BlockIndexTotals& totals) && {
    // Entries go first, so the answer is the 24-byte header alone; fields_per_entry 0 marks the
    // summary form.
    discard_entries();
    BlockIndexHeader header;
    header.fields_per_entry = 0;
    header.count = clamp_word(block_count);
    header.total_bytes = clamp_word(totals.bytes);
    header.total_cu = clamp_word(totals.cu);
    header.total_non_ascii = clamp_word(totals.non_ascii);
    write_header(header);
    return std::move(out_);
}

BlockIndexEntry BlockIndexView::entry(std::size_t i) const {
    // i must be below entry_count(); entry 2, for example, starts at byte 72 of the entries.
    const std::uint8_t* at = entries_.data() + i * kBlockIndexEntryBytes;
    BlockIndexEntry e;
    e.byte_start = load_word(at);
    e.byte_len = load_word(at + 4);
    e.cu_start = load_word(at + 8);
    e.cu_len = load_word(at + 12);
    e.line_count = load_word(at + 16);
    e.char_count = load_word(at + 20);
    e.non_ascii_count = load_word(at + 24);
    e.kind = static_cast<BlockKind>(load_word(at + 28));
    e.flags = load_word(at + 32);
    return e;
}

Expected<BlockIndexView> read_block_index(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < kBlockIndexHeaderBytes) return Failure{"index shorter than its header"};
    BlockIndexView view;
    BlockIndexHeader& h = view.header_;
    h.magic = load_word(bytes.data());
    h.fields_per_entry = load_word(bytes.data() + 4);
    h.count = load_word(bytes.data() + 8);
    h.total_bytes = load_word(bytes.data() + 12);
    h.total_cu = load_word(bytes.data() + 16);
    h.total_non_ascii = load_word(bytes.data() + 20);
    if (h.magic != kBlockIndexMagic) return Failure{"wrong magic"};
    if (h.fields_per_entry != 0 && h.fields_per_entry != kBlockIndexFieldsPerEntry) {
        return Failure{"fieldsPerEntry is neither 0 nor 9"};
    }
    if (!h.is_summary()) {
        // Computed in 64 bits, because a count of 0xffffffff times 36 overflows 32. Bytes past the
        // entries are accepted and ignored.
        const std::uint64_t need =
            kBlockIndexHeaderBytes + std::uint64_t{kBlockIndexEntryBytes} * h.count;
        if (bytes.size() < need) return Failure{"index shorter than its entries"};
        view.entries_ = bytes.subspan(kBlockIndexHeaderBytes, need - kBlockIndexHeaderBytes);
    }
    return view;
}

}  // namespace parvel
