/*
 * Checks a block index against its text and collects one message for each broken rule, rather than
 * stopping at the first. block_index_violations parses the bytes with read_block_index, then
 * passes the header to the Checker's summary check or the whole view to its full check. The full
 * check walks the entries in order and carries the previous entry's byte end, unit end and
 * continue flag into check_entry. Offsets count from the first line, which starts after an opening
 * byte-order mark.
 */
#include "text_index/block_index_check.hpp"

#include <algorithm>

#include "text_index/block_index_format.hpp"
#include "text_index/line_metrics.hpp"

namespace parvel {
namespace {

std::string at_entry(std::size_t i, std::string_view what) {
    return "entry " + std::to_string(i) + ": " + std::string(what);
}

// Whole blank lines: spaces, tabs and carriage returns, each line ended by a line feed (the
// last one may end with the text).
bool only_blank_lines(std::string_view gap) {
    // Any mix of these four bytes passes, so an empty gap counts as blank; one other byte anywhere
    // fails the whole gap.
    return std::all_of(gap.begin(), gap.end(),
                       [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
}

// A byte-order mark opening the text comes before its first line: its bytes, one unit.
std::size_t mark_bytes(std::string_view text) {
    return text.starts_with("\xEF\xBB\xBF") ? 3 : 0;
}

class Checker {
  public:
    Checker(std::string_view text, std::vector<std::string>& out)
        : text_(text), out_(out), first_line_(mark_bytes(text)) {}

    // A summary needs more blocks than the entry limit, and its totals must match the text
    // measured whole. Bytes are compared clamped to 32 bits, so a 5 GiB text expects 0xffffffff.
    void check_summary(const BlockIndexHeader& h) {
        if (h.count <= kBlockIndexEntryLimit) out_.push_back("summary form below the entry limit");
        const auto clamped = std::min<std::uint64_t>(text_.size(), 0xffffffffu);
        if (h.total_bytes != clamped) out_.push_back("summary totalBytes differs from the size");
        const TextMetrics m = line_text_metrics(text_);
        if (h.total_cu != m.units) out_.push_back("summary totalCu differs from the text");
        if (h.total_non_ascii != m.non_ascii) {
            out_.push_back("summary totalNonAscii differs from the text");
        }
    }

    void check_full(const BlockIndexView& view) {
        const BlockIndexHeader& h = view.header();
        if (h.total_bytes != 0 || h.total_cu != 0 || h.total_non_ascii != 0) {
            out_.push_back("full form with non-zero totals");
        }
        if (h.count > kBlockIndexEntryLimit) out_.push_back("full form past the entry limit");
        // The walk starts where the first line starts: byte 3 and unit 1 after a mark, else 0 and
        // 0. The first entry's gap is measured from there.
        std::uint64_t byte_end = first_line_, cu_end = first_line_ == 0 ? 0 : 1;
        bool previous_continues = false;
        for (std::size_t i = 0; i < view.entry_count(); ++i) {
            const BlockIndexEntry e = view.entry(i);
            check_entry(i, e, byte_end, cu_end, previous_continues);
            // Ends are summed in 64 bits, so a start plus a length near 2^32 does not wrap.
            byte_end = std::uint64_t{e.byte_start} + e.byte_len;
            cu_end = std::uint64_t{e.cu_start} + e.cu_len;
            previous_continues = (e.flags & kBlockContinues) != 0;
        }
        if (previous_continues) out_.push_back("the last entry continues");
        // The rest of the text must be blank lines, checked only when the last end lies within the
        // text. With no entries, everything after the mark must be blank.
        if (byte_end <= text_.size() && !only_blank_lines(text_.substr(byte_end))) {
            out_.push_back("text after the last entry is not blank lines");
        }
    }

  private:
    // Checks one entry against where the previous one ended and whether it continued. Messages
    // pile up; only an entry running past the text stops early, because the later checks read its
    // bytes from the text.
    void check_entry(std::size_t i, const BlockIndexEntry& e, std::uint64_t byte_end,
                     std::uint64_t cu_end, bool previous_continues) {
        if (static_cast<std::uint32_t>(e.kind) >= kBlockKindCount) {
            out_.push_back(at_entry(i, "unknown kind"));
        }
        if ((e.flags & ~kBlockContinues) != 0) out_.push_back(at_entry(i, "unknown flag bits"));
        if (e.byte_start < byte_end) out_.push_back(at_entry(i, "bytes overlap the previous"));
        if (e.cu_start < cu_end) out_.push_back(at_entry(i, "units overlap the previous"));
        const std::uint64_t end = std::uint64_t{e.byte_start} + e.byte_len;
        if (end > text_.size()) {
            out_.push_back(at_entry(i, "runs past the text"));
            return;
        }
        // Bytes and units must be empty together, and an empty entry must also count no lines and
        // no characters.
        const bool empty = e.byte_len == 0;
        if (empty != (e.cu_len == 0) || (empty && (e.line_count != 0 || e.char_count != 0))) {
            out_.push_back(at_entry(i, "empty in some counts only"));
        }
        if (empty && !previous_continues)
            out_.push_back(at_entry(i, "empty but continues nothing"));
        // Overlap is already reported above; the gap is only checked when the entry starts at or
        // after the previous end.
        if (e.byte_start >= byte_end) {
            const std::string_view gap = text_.substr(byte_end, e.byte_start - byte_end);
            if (!only_blank_lines(gap)) out_.push_back(at_entry(i, "non-blank text before it"));
            // Blank lines are ASCII: one unit per byte.
            if (e.cu_start >= cu_end && e.cu_start - cu_end != gap.size()) {
                out_.push_back(at_entry(i, "units before it differ from the bytes before it"));
            }
        }
        // A piece of a cut line starts mid-line, right where the previous continuing entry ended;
        // any other entry must start a line.
        const bool piece = previous_continues && e.byte_start == byte_end;
        if (!piece && !starts_line(e.byte_start)) {
            out_.push_back(at_entry(i, "starts inside a line"));
        }
        // Units must match the bytes exactly; character and non-ASCII counts may only be at most
        // what the bytes hold.
        const TextMetrics m = line_text_metrics(text_.substr(e.byte_start, e.byte_len));
        if (m.units != e.cu_len) out_.push_back(at_entry(i, "cuLen differs from its bytes"));
        if (e.char_count > m.chars || e.non_ascii_count > e.char_count ||
            e.non_ascii_count > m.non_ascii) {
            out_.push_back(at_entry(i, "counts exceed its bytes"));
        }
        if (!empty && e.line_count == 0) out_.push_back(at_entry(i, "bytes without lines"));
    }

    // The first line starts at byte first_line_. A later byte starts a line when a line feed comes
    // before it; bytes inside the mark start none.
    bool starts_line(std::size_t at) const {
        return at == first_line_ || (at > first_line_ && text_[at - 1] == '\n');
    }

    std::string_view text_;
    std::vector<std::string>& out_;
    std::size_t first_line_;
};

}  // namespace

std::vector<std::string> block_index_violations(std::span<const std::uint8_t> index,
                                                std::string_view text) {
    std::vector<std::string> out;
    auto view = read_block_index(index);
    // A malformed index gives a single message, the reader's error, and nothing else is checked.
    if (!view) {
        out.push_back(view.error());
        return out;
    }
    Checker checker(text, out);
    if (view->header().is_summary()) {
        checker.check_summary(view->header());
    } else {
        checker.check_full(*view);
    }
    return out;
}

}  // namespace parvel
