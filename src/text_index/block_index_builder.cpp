#include "text_index/block_index_builder.hpp"

#include <algorithm>

#include "text_index/block_index_format.hpp"
#include "text_index/line_metrics.hpp"
#include "text_index/line_rules.hpp"
#include "text_index/line_scan.hpp"

namespace parvel {
namespace {

// Built whole at the end of read_line: the builder makes one per line of the text.
struct Line {
    std::size_t start;
    std::size_t next;  // start of the following line (after the line feed, if any)
    bool has_line_feed;
    bool ascii;
    std::string_view content;  // without the line feed and one trailing carriage return
    TextMetrics metrics;       // over the line with its carriage return, without the line feed
    std::uint64_t cu_start;
    std::uint64_t cu_end;
    FenceRun fence;
};

BlockKind continuation_kind(BlockKind finished, bool in_fence) {
    if (in_fence) return BlockKind::Code;
    switch (finished) {
        case BlockKind::List:
        case BlockKind::Quote:
        case BlockKind::Table:
            return finished;
        default:
            return BlockKind::Paragraph;
    }
}

TextMetrics ascii_metrics(std::size_t length) {
    const auto n = static_cast<std::uint32_t>(length);
    return {n, n, 0};
}

class Builder {
  public:
    Builder(std::string_view text, const ScanProgressFn& progress)
        : text_(text), progress_(progress) {}

    Bytes run() {
        // A block holds a non-blank line and is set apart from the next by at least a line
        // end, so a text has at most about half as many blocks as bytes.
        writer_.reserve_entries(std::min(text_.size() / 2 + 2, kBlockIndexEntryLimit));
        totals_.bytes = text_.size();
        report_progress(0, true);
        std::size_t pos = 0;
        std::uint64_t cu = 0;
        while (pos < text_.size()) {
            const Line line = read_line(pos, cu);
            if (!line.fence && line.metrics.units > kLongLineUnits) {
                cu = cut_long_line(line);
            } else {
                handle_line(line);
                cu = line.cu_end;
            }
            pos = line.next;
            report_progress(pos);
        }
        finish_text();
        if (summary_) return std::move(writer_).finish_summary(block_count_, totals_);
        return std::move(writer_).finish_full(block_count_);
    }

  private:
    enum class State { None, Open, InFence };

    struct Block {
        std::uint64_t start = 0, end = 0, cu_start = 0, cu_end = 0;
        std::uint32_t lines = 0, chars = 0, non_ascii = 0;
        BlockKind kind = BlockKind::Paragraph;
    };

    Line read_line(std::size_t pos, std::uint64_t cu) {
        // Very long lines are scanned a window at a time so the scan can report progress.
        LineScan scan{pos, false, true};
        while (!scan.found_line_feed && scan.end < text_.size()) {
            const std::size_t limit = std::min(text_.size(), scan.end + kScanProgressStep);
            const LineScan part = scan_line(text_, scan.end, limit);
            scan = {part.end, part.found_line_feed, scan.ascii && part.ascii};
            if (!scan.found_line_feed) report_progress(scan.end);
        }
        const std::string_view raw = text_.substr(pos, scan.end - pos);
        const std::string_view content = raw.ends_with('\r') ? raw.substr(0, raw.size() - 1) : raw;
        const TextMetrics metrics = measure(pos, scan.end, scan.ascii);
        const std::uint64_t cu_end = cu + metrics.units + (scan.found_line_feed ? 1 : 0);
        totals_.cu += cu_end - cu;
        totals_.non_ascii += metrics.non_ascii;
        return Line{pos,
                    scan.found_line_feed ? scan.end + 1 : scan.end,
                    scan.found_line_feed,
                    scan.ascii,
                    content,
                    metrics,
                    cu,
                    cu_end,
                    fence_run(content)};
    }

    TextMetrics measure(std::size_t start, std::size_t end, bool ascii) {
        if (ascii) return ascii_metrics(end - start);
        TextMetrics total;
        for (std::size_t at = start; at < end;) {
            const std::size_t cut =
                std::min(end, metrics_cut_point(text_, std::min(end, at + kScanProgressStep)));
            total += line_text_metrics(text_.substr(at, cut - at));
            at = cut;
            if (at < end) report_progress(at);
        }
        return total;
    }

    void handle_line(const Line& line) {
        if (state_ == State::InFence) {
            add_line(line);
            if (closes_fence(line.content, fence_)) {
                finish_block(0);
            } else {
                check_size(line);
            }
        } else if (is_blank_line(line.content)) {
            if (state_ == State::Open) blank_pending_ = true;
        } else if (state_ == State::Open &&
                   (!blank_pending_ || starts_with_whitespace(line.content))) {
            add_line(line);
            blank_pending_ = false;
            if (line.fence) {
                state_ = State::InFence;
                fence_ = line.fence;
            }
            check_size(line);
        } else {
            if (state_ != State::None) finish_block(0);
            open_block(line);
        }
    }

    void add_line(const Line& line) {
        block_.lines += 1;
        block_.chars += line.metrics.chars;
        block_.non_ascii += line.metrics.non_ascii;
        block_.end = line.next;
        block_.cu_end = line.cu_end;
    }

    // A block that grew too large goes on in a continuation that starts at the next line.
    void check_size(const Line& line) {
        if (block_.end - block_.start <= kBlockCutBytes &&
            block_.cu_end - block_.cu_start < kBlockCutUnits) {
            return;
        }
        const bool in_fence = state_ == State::InFence;
        const BlockKind kind = continuation_kind(block_.kind, in_fence);
        finish_block(kBlockContinues);
        open_continuation(line.next, line.cu_end, kind, in_fence);
    }

    void open_continuation(std::uint64_t start, std::uint64_t cu_start, BlockKind kind,
                           bool in_fence) {
        block_ = Block{start, start, cu_start, cu_start, 0, 0, 0, kind};
        state_ = in_fence ? State::InFence : State::Open;
        blank_pending_ = false;
    }

    void open_block(const Line& line) {
        block_ = Block{line.start, line.start, line.cu_start,       line.cu_start, 0,
                       0,          0,          BlockKind::Paragraph};
        add_line(line);
        blank_pending_ = false;
        state_ = State::Open;
        if (line.fence) {
            block_.kind = BlockKind::Code;
            state_ = State::InFence;
            fence_ = line.fence;
            return;
        }
        block_.kind = opening_kind(line.content);
        if (block_.kind == BlockKind::Paragraph && may_open_table(line.content) &&
            delimiter_row_follows(line)) {
            block_.kind = BlockKind::Table;
        }
    }

    // The table rule's one-line look-ahead: the next line, without up to two trailing carriage
    // returns, is a delimiter row. Stops at the first byte such a row cannot hold.
    bool delimiter_row_follows(const Line& line) const {
        if (!line.has_line_feed || line.next >= text_.size()) return false;
        std::size_t end = line.next;
        while (end < text_.size() && text_[end] != '\n') {
            const char c = text_[end];
            if (c != ' ' && c != '\t' && c != '-' && c != ':' && c != '|' && c != '\r') {
                return false;
            }
            ++end;
        }
        std::string_view row = text_.substr(line.next, end - line.next);
        for (int i = 0; i < 2 && row.ends_with('\r'); ++i) row.remove_suffix(1);
        return is_table_delimiter_row(row);
    }

    bool next_line_is_blank_or_missing(const Line& line) const {
        if (!line.has_line_feed || line.next >= text_.size()) return true;
        std::size_t i = line.next;
        while (i < text_.size() && (text_[i] == ' ' || text_[i] == '\t')) ++i;
        if (i < text_.size() && text_[i] == '\r') ++i;
        return i == text_.size() || text_[i] == '\n';
    }

    // Cuts a line of more than kLongLineUnits units, with its line end, into pieces of whole
    // characters; answers the UTF-16 offset after the last piece.
    std::uint64_t cut_long_line(const Line& line) {
        const bool in_fence = state_ == State::InFence;
        if (state_ != State::None) {
            const bool separate = blank_pending_ && !starts_with_whitespace(line.content);
            finish_block(separate ? 0 : kBlockContinues);
        }
        const std::uint32_t last_flags =
            in_fence || !next_line_is_blank_or_missing(line) ? kBlockContinues : 0;
        const BlockKind kind = in_fence ? BlockKind::Code : BlockKind::Paragraph;
        std::size_t piece = line.start;
        // Each piece's units are those of its own decoding, so offsets stay in order even where
        // a cut falls inside an invalid sequence.
        std::uint64_t cu = line.cu_start;
        while (piece < line.next) {
            std::size_t piece_end;
            TextMetrics m;
            if (line.ascii) {
                piece_end = std::min(line.next, piece + kLongLineUnits);
                m = ascii_metrics(piece_end - piece);
            } else {
                piece_end = piece_end_from(piece, line.next);
                m = line_text_metrics(text_.substr(piece, piece_end - piece));
            }
            const bool last = piece_end == line.next;
            record_block(BlockIndexEntry{static_cast<std::uint32_t>(piece),
                                         static_cast<std::uint32_t>(piece_end - piece),
                                         static_cast<std::uint32_t>(cu), m.units, 1, m.chars,
                                         m.non_ascii, kind, last ? last_flags : kBlockContinues});
            cu += m.units;
            piece = piece_end;
            // Cutting an ASCII line reads none of its bytes.
            if (!line.ascii) report_progress(piece);
        }
        if (in_fence) {
            open_continuation(line.next, cu, BlockKind::Code, true);
        } else {
            state_ = State::None;
            blank_pending_ = false;
        }
        return cu;
    }

    // Whole characters by their lead byte, up to kLongLineUnits units, never past `limit`.
    std::size_t piece_end_from(std::size_t start, std::size_t limit) const {
        auto p = reinterpret_cast<const unsigned char*>(text_.data());
        std::size_t units = 0, at = start;
        while (at < limit) {
            const unsigned char b = p[at];
            const std::size_t len = b < 0xC0 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
            const std::size_t u = len == 4 ? 2 : 1;
            if (units + u > kLongLineUnits) break;
            units += u;
            at = std::min(at + len, limit);
        }
        return at;
    }

    void finish_block(std::uint32_t flags) {
        record_block(BlockIndexEntry{static_cast<std::uint32_t>(block_.start),
                                     static_cast<std::uint32_t>(block_.end - block_.start),
                                     static_cast<std::uint32_t>(block_.cu_start),
                                     static_cast<std::uint32_t>(block_.cu_end - block_.cu_start),
                                     block_.lines, block_.chars, block_.non_ascii, block_.kind,
                                     flags});
        state_ = State::None;
        blank_pending_ = false;
    }

    void record_block(const BlockIndexEntry& entry) {
        ++block_count_;
        if (summary_) return;
        if (writer_.entry_count() == kBlockIndexEntryLimit) {
            writer_.discard_entries();
            summary_ = true;
            return;
        }
        writer_.add(entry);
    }

    void finish_text() {
        if (state_ == State::None) return;
        if (block_.lines > 0) {
            finish_block(0);
        } else if (!summary_) {
            // A continuation that never got a line: the block ended with the entry before it.
            writer_.end_last_continuation();
        }
        state_ = State::None;
    }

    void report_progress(std::size_t offset, bool always = false) {
        if (!progress_) return;
        if (!always && offset >= reported_ && offset - reported_ < kScanProgressStep) return;
        progress_(offset);
        reported_ = offset;
    }

    std::string_view text_;
    const ScanProgressFn& progress_;
    BlockIndexWriter writer_;
    std::uint64_t block_count_ = 0;
    bool summary_ = false;
    BlockIndexTotals totals_;
    State state_ = State::None;
    Block block_;
    FenceRun fence_;
    bool blank_pending_ = false;
    std::size_t reported_ = 0;
};

}  // namespace

Bytes build_block_index(std::string_view text, const ScanProgressFn& progress) {
    return Builder(text, progress).run();
}

}  // namespace parvel
