#pragma once
// The bytes of a text as the block index reads them: a buffer that moves forward through the
// text, filled by a reader. A large file is read a buffer at a time (mapping it costs a page-table
// entry per page, which on some machines takes longer than copying the page), and a line longer
// than the buffer is read on in passes instead of being held whole.
//
// Each fill also marks the buffer's line feeds and high bytes, a bit per byte, so finding a
// line's end and whether it is plain ASCII costs a few bit operations however long the line is;
// and, while the walks count lines by them, the UTF-8 classes of its bytes in the same pass.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "text_index/scan_kernels.hpp"

namespace parvel {

// Copies the text's bytes from `offset` into `buffer`: `size` of them, fewer only where the text
// ends; answers the count.
using TextReadFn = std::function<std::size_t(std::uint64_t offset, char* buffer, std::size_t size)>;

struct LineScan {
    std::size_t end = 0;  // offset of the line feed, or the text's size when none was met
    bool found_line_feed = false;
    bool ascii = true;  // no byte above 0x7F in the line
    bool held = true;   // false: the line does not fit in the buffer (`end`, `ascii` unknown)
};

class TextWindow {
  public:
    // `size`: the text's bytes; `capacity`: the most the buffer holds (at least 64 KiB, at most
    // kMaxCapacity).
    TextWindow(std::size_t size, TextReadFn read, std::size_t capacity, const ScanKernels& kernels);

    std::size_t size() const { return size_; }
    const ScanKernels& kernels() const { return kernels_; }

    // The line that starts at `from` (below the size, at or after the kept offset).
    LineScan line_from(std::size_t from) {
        if (from >= begin_ && from < end_) {
            const LineScan scan = find_line(from);
            if (scan.held) return scan;
        }
        return refill_line(from);
    }

    // The bytes from `from` up to `to` (at most the size) in one view, valid until the next
    // `view` or `line_from`; fewer when the buffer cannot hold them from the kept offset on.
    // `from` is at or after the kept offset.
    std::string_view view(std::size_t from, std::size_t to) {
        if (to > size_) to = size_;
        if (from >= begin_ && to <= end_) return {data_ + (from - begin_), to - from};
        return refill_view(from, to);
    }

    // The bytes held and their masks, for loops that walk many lines at once.
    struct Held {
        std::size_t begin, end;
        const char* data;          // byte `begin` on
        const WindowMasks* masks;  // per 64 bytes from `data` on
    };
    Held held() const { return {begin_, end_, data_, masks_.get()}; }

    // Finds the UTF-8 classes of the held windows `first` to `last` (indexes in the masks), if
    // not found yet: only lines counted by their masks need them, and most bytes of a text of
    // long lines are never so counted.
    void classify(std::size_t first, std::size_t last) {
        classes_asked_ = true;
        if (first >= classified_begin_ && last < classified_end_) return;
        classify_more(first, last);
    }

    // Whether every held window has its UTF-8 classes (found with the masks), so that a walk
    // that counts lines by them need not ask window by window; notes that they are wanted, as
    // `classify` does.
    bool all_classified() {
        classes_asked_ = true;
        return classified_begin_ == 0 && classified_end_ * kWindow >= end_ - begin_;
    }

    // Nothing before `offset` is asked for again.
    void keep_from(std::size_t offset) { kept_ = offset; }

    // Up to `count` bytes (at most kPeekBytes) from `from`, without moving the buffer: a look
    // past the line being read. Valid until the next `peek`.
    std::string_view peek(std::size_t from, std::size_t count);

    static constexpr std::size_t kPeekBytes = 4096;
    // Bytes per mask.
    static constexpr std::size_t kWindow = 64;
    // The largest buffer: counts of its bytes fit in 21 bits.
    static constexpr std::size_t kMaxCapacity = std::size_t{1} << 20;

  private:
    // The line from `from` within the bytes held; not held when they end before its feed.
    LineScan find_line(std::size_t from) const {
        const std::size_t at = from - begin_;
        const std::size_t held = end_ - begin_;
        std::size_t w = at / kWindow;
        std::uint64_t from_here = ~std::uint64_t{0} << (at % kWindow);
        std::uint64_t high = 0;
        for (; w * kWindow < held; ++w, from_here = ~std::uint64_t{0}) {
            const std::uint64_t feeds = masks_[w].line_feeds & from_here;
            const std::uint64_t highs = masks_[w].high & from_here;
            if (feeds != 0) {
                const unsigned bit = static_cast<unsigned>(__builtin_ctzll(feeds));
                high |= highs & ((std::uint64_t{1} << bit) - 1);
                return {begin_ + w * kWindow + bit, true, high == 0, true};
            }
            high |= highs;
        }
        if (end_ == size_) return {size_, false, high == 0, true};
        return {end_, false, false, false};
    }

    void classify_more(std::size_t first, std::size_t last);
    LineScan refill_line(std::size_t from);
    std::string_view refill_view(std::size_t from, std::size_t to);
    // Moves the kept bytes to the front and fills the rest; false when nothing more fits.
    bool refill();
    // Copies from the reader; a text read short (a file shortened meanwhile) gets zeros.
    void read_into(std::size_t offset, char* buffer, std::size_t count);

    std::size_t size_;
    TextReadFn read_;
    std::size_t capacity_;
    const ScanKernels& kernels_;
    std::unique_ptr<char[]> data_owner_;
    char* data_;
    std::unique_ptr<WindowMasks[]> masks_;  // one per 64 bytes of the buffer
    std::size_t begin_ = 0;                 // offsets held: [begin_, end_)
    std::size_t end_ = 0;
    std::size_t kept_ = 0;
    std::unique_ptr<char[]> peeked_;
    std::size_t classified_begin_ = 0;  // windows with their UTF-8 classes: [begin, end)
    std::size_t classified_end_ = 0;
    // Whether the walks asked for classes since the last fill. A text whose lines are counted by
    // their masks has its classes found with the other masks, which saves loading its bytes
    // again; one of long lines, cut without them, goes on without.
    bool classes_asked_ = true;
};

}  // namespace parvel
