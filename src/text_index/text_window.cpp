/*
 * Fills the block index's moving buffer from the reader and marks each fill in one kernel pass.
 * Line and view lookups call the fills here when their bytes are not held, and peeks read into a
 * buffer of their own, leaving the main one in place.
 */
#include "text_index/text_window.hpp"

#include <algorithm>
#include <cstring>

namespace parvel {

// A capacity of 100000 is clamped to [64 KiB, kMaxCapacity] and rounded down to whole 64-byte
// windows, giving 99968.
TextWindow::TextWindow(std::size_t size, TextReadFn read, std::size_t capacity,
                       const ScanKernels& kernels)
    : size_(size),
      read_(std::move(read)),
      capacity_(std::clamp<std::size_t>(capacity, 64 * 1024, kMaxCapacity) / kWindow * kWindow),
      kernels_(kernels),
      // A window of zeros past the bytes held: the last masks need no bytes of their own.
      data_owner_(new char[capacity_ + kScanReadsPast]),
      data_(data_owner_.get()),
      masks_(new WindowMasks[capacity_ / kWindow + 1]) {}

void TextWindow::read_into(std::size_t offset, char* buffer, std::size_t count) {
    const std::size_t got = std::min(read_(offset, buffer, count), count);
    std::memset(buffer + got, 0, count - got);
}

bool TextWindow::refill() {
    const std::size_t keep = std::max(kept_, begin_);
    if (keep >= end_) {
        begin_ = end_ = keep;
    } else {
        std::memmove(data_, data_ + (keep - begin_), end_ - keep);
        begin_ = keep;
    }
    const std::size_t more = std::min(capacity_ - (end_ - begin_), size_ - end_);
    if (more == 0) return false;
    read_into(end_, data_ + (end_ - begin_), more);
    end_ += more;
    const std::size_t held = end_ - begin_;
    // The kernels may read 64 bytes past the held ones, and zeros there keep old bytes out of the
    // last window's masks.
    std::memset(data_ + held, 0, kScanReadsPast);
    const std::size_t windows = (held + kWindow - 1) / kWindow;
    const bool with_classes = classes_asked_ && kernels_.classifies_windows;
    kernels_.window_masks(data_, windows, with_classes, masks_.get());
    classified_begin_ = 0;
    // Classes come with the masks only when walks asked for them since the previous fill; clearing
    // the flag lets a text of long lines go on without them.
    classified_end_ = with_classes ? windows : 0;
    classes_asked_ = false;
    return true;
}

void TextWindow::classify_more(std::size_t first, std::size_t last) {
    // Runs of windows at a time: the walks ask window by window.
    constexpr std::size_t kAhead = 64;
    const std::size_t windows = (end_ - begin_ + kWindow - 1) / kWindow;
    // A request at or inside the classified run extends it, and any other starts a new run.
    // Example: with [0,5) classified, first=last=10 gives [10,74), capped at the windows held.
    const bool goes_on = first >= classified_begin_ && first <= classified_end_;
    const std::size_t from = goes_on ? classified_end_ : first;
    const std::size_t to = std::min(std::max(last + 1, from + kAhead), windows);
    kernels_.classify_windows(data_, from, to, masks_.get());
    if (!goes_on) classified_begin_ = first;
    classified_end_ = to;
}

LineScan TextWindow::refill_line(std::size_t from) {
    // The line runs past the bytes held: keep it and read on, as long as it fits.
    for (;;) {
        // A fill that adds nothing means the line cannot fit from the kept offset, so it is
        // reported as not held.
        if (!refill()) return {end_, false, false, false};
        const LineScan scan = find_line(from);
        if (scan.held) return scan;
    }
}

std::string_view TextWindow::refill_view(std::size_t from, std::size_t to) {
    while (to > end_ && refill()) {
    }
    if (from >= end_) return {};
    return {data_ + (from - begin_), std::min(to, end_) - from};
}

std::string_view TextWindow::peek(std::size_t from, std::size_t count) {
    count = std::min({count, kPeekBytes, size_ - std::min(from, size_)});
    if (from >= begin_ && from + count <= end_) return {data_ + (from - begin_), count};
    if (!peeked_) peeked_.reset(new char[kPeekBytes]);
    read_into(from, peeked_.get(), count);
    return {peeked_.get(), count};
}

}  // namespace parvel
