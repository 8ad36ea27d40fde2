#include "text_index/block_index_builder.hpp"

#include <algorithm>
#include <cstring>
#include <tuple>

#include "text_index/block_index_format.hpp"
#include "text_index/line_metrics.hpp"
#include "text_index/line_rules.hpp"
#include "text_index/scan_kernels.hpp"
#include "text_index/text_window.hpp"

namespace parvel {
namespace {

// Built whole when a line has been read: the builder makes one per line of the text.
struct Line {
    std::size_t start;
    std::size_t next;  // start of the following line (after the line feed, if any)
    bool has_line_feed;
    bool ascii;
    // Without the line feed and one trailing carriage return; in view until the window moves
    // on. Empty for a line longer than the window, whose facts are gathered as it is read.
    std::string_view content;
    TextMetrics metrics;  // over the line with its carriage return, without the line feed
    std::uint64_t cu_start;
    std::uint64_t cu_end;
    FenceRun fence;
    bool starts_with_whitespace;
    bool blank;                      // only spaces and tabs
    bool held;                       // the content is in view
    bool closes_open_fence = false;  // for a line not held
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

bool is_space_or_tab(char c) {
    return c == ' ' || c == '\t';
}

const bool kHasPopcnt = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("popcnt");
}();

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// How far ahead a piece of a long line reaches at most: 2000 units of the widest sequences.
constexpr std::size_t kPieceReach = 4 * kLongLineUnits + 4;
// How much of a line longer than the window is looked at in one view.
constexpr std::size_t kLongLineStep = 64 * 1024;

class Builder {
  public:
    explicit Builder(TextWindow& window)
        : window_(window), kernels_(window.kernels()), size_(window.size()) {}

    Bytes run() {
        // A block holds a non-blank line and is set apart from the next by at least a line
        // end, so a text has at most about half as many blocks as bytes.
        writer_.reserve_entries(std::min(size_ / 2 + 2, kBlockIndexEntryLimit));
        totals_.bytes = size_;
        std::size_t pos = 0;
        std::uint64_t cu = 0;
        // A byte-order mark opening the text is none of its content: the first line starts
        // after it, which still counts as a character of the text (its UTF-16 unit).
        if (window_.peek(0, kByteOrderMark.size()) == kByteOrderMark) {
            pos = kByteOrderMark.size();
            cu = 1;
            count_line(1, TextMetrics{1, 1, 1});
        }
        while (pos < size_) {
            window_.keep_from(pos);
            if (state_ != State::InFence) {
                const std::size_t after = summary_ ? summary_lines(pos, cu) : plain_lines(pos, cu);
                if (after != pos) {
                    pos = after;
                    continue;
                }
            }
            const LineScan scan = window_.line_from(pos);
            if (!scan.held) {
                std::tie(pos, cu) = read_unheld_line(pos, cu);
                continue;
            }
            const Line line = held_line(pos, cu, scan);
            if (!line.fence && line.metrics.units > kLongLineUnits) {
                cu = cut_long_line(line);
            } else {
                handle_line(line);
                cu = line.cu_end;
            }
            pos = line.next;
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
        // Of a list: the marker kind of its last item at the line start (list_item_marker).
        char list_marker = 0;
    };

    // A block that goes on in a continuation: the continuation, from `start`, of its kind and, a
    // list's, of its list.
    static Block continuation_of(const Block& b, std::uint64_t start, std::uint64_t cu_start,
                                 bool in_fence) {
        const BlockKind kind = continuation_kind(b.kind, in_fence);
        Block continuation{start, start, cu_start, cu_start, 0, 0, 0, kind};
        if (kind == BlockKind::List) continuation.list_marker = b.list_marker;
        return continuation;
    }

    // Whether a line that does not start with white space goes on with the open list block after
    // blank lines: an item of the same list. A list whose items stand apart is one list, drawn
    // loose; cut at the blank lines, its items were drawn as tight lists of their own. Past the
    // entry limit the walk over the masks counts blocks without their kinds: there the items
    // count as blocks of their own, as there they are only counted.
    // `line` is not empty; a trailing carriage return is none of its content. Most lines are told
    // apart by their first byte: the walk places most lines of a text.
    [[gnu::always_inline]] inline bool continues_list(const Block& b, const char* line,
                                                      std::size_t length) const {
        return b.list_marker != 0 && !summary_ && may_start_list_item(line[0]) &&
               list_item_marker(content_of(line, length)) == b.list_marker;
    }

    // A line added to a list block (`line` as for continues_list): an item at the line start names
    // the list that goes on.
    [[gnu::always_inline]] static inline void follow_list(Block& b, const char* line,
                                                          std::size_t length) {
        if (b.list_marker == 0 || !may_start_list_item(line[0])) return;
        if (const char marker = list_item_marker(content_of(line, length))) b.list_marker = marker;
    }

    Line held_line(std::size_t pos, std::uint64_t cu, const LineScan& scan) {
        const std::string_view raw = window_.view(pos, scan.end);
        const std::string_view content = raw.ends_with('\r') ? raw.substr(0, raw.size() - 1) : raw;
        const TextMetrics metrics = scan.ascii             ? ascii_metrics(raw.size())
                                    : scan.found_line_feed ? held_line_metrics(pos, scan.end)
                                                           : held_metrics(pos, scan.end);
        const std::uint64_t cu_end = cu + metrics.units + (scan.found_line_feed ? 1 : 0);
        count_line(cu_end - cu, metrics);
        // Most lines start with none of the bytes the line rules look for.
        const char first = content.empty() ? '\0' : content[0];
        const bool whitespace = is_space_or_tab(first);
        const bool may_fence = whitespace || first == '`' || first == '~';
        return Line{pos,
                    scan.found_line_feed ? scan.end + 1 : scan.end,
                    scan.found_line_feed,
                    scan.ascii,
                    content,
                    metrics,
                    cu,
                    cu_end,
                    may_fence ? fence_run(content) : FenceRun{},
                    whitespace,
                    content.empty() || (whitespace && is_blank_line(content)),
                    true};
    }

    // Past the entry limit only the count of blocks and the totals are left to find. Lines that
    // need no more than their first byte to place (empty lines and those of one blank byte, and
    // lines under the limits that start with a byte no line rule looks at) are placed 64 bytes at a
    // time on the window's masks, their counts taken over the whole run at the end. Answers where
    // the walk stopped: the start of a line for the general path (outside a fence only).
    std::size_t summary_lines(std::size_t pos, std::uint64_t& cu) {
        return kHasPopcnt ? summary_lines_popcnt(pos, cu) : summary_lines_walk(pos, cu);
    }

    // The walk counts bits of every window: without the instruction each count is a library
    // call, which costs more than the rest of the window's work.
    [[gnu::target("popcnt")]] std::size_t summary_lines_popcnt(std::size_t pos, std::uint64_t& cu) {
        return summary_lines_walk(pos, cu);
    }

    [[gnu::always_inline]] inline std::size_t summary_lines_walk(std::size_t pos,
                                                                 std::uint64_t& cu) {
        const TextWindow::Held held = window_.held();
        if (pos < held.begin || pos >= held.end) return pos;
        constexpr std::size_t kWindow = TextWindow::kWindow;
        constexpr std::uint64_t kAll = ~std::uint64_t{0};
        const std::size_t count = held.end - held.begin;
        bool open = state_ == State::Open;
        bool pending = blank_pending_;
        bool opened = false;
        std::size_t block_start = block_.start, block_end = block_.end;
        std::uint32_t lines = 0;
        std::uint64_t finished = 0;
        std::size_t start = pos;  // the first line not placed yet
        // Only the first window holds bytes before `pos`: later ones start after the last feed.
        std::uint64_t from_start = kAll << ((pos - held.begin) % kWindow);
        for (std::size_t w = (pos - held.begin) / kWindow; w * kWindow < count; ++w) {
            const std::size_t base = held.begin + w * kWindow;
            const WindowMasks& m = held.masks[w];
            const std::uint64_t feeds = m.line_feeds & from_start;
            from_start = kAll;
            if (feeds == 0) {
                if (base + kWindow - start >= kBlockCutUnits) break;
                continue;
            }
            // The line from `start` to the first feed, then the lines between the others.
            const unsigned first = static_cast<unsigned>(__builtin_ctzll(feeds));
            const unsigned last = 63 - static_cast<unsigned>(__builtin_clzll(feeds));
            const std::size_t first_feed = base + first;
            const bool first_empty =
                one_byte_blank_or_empty(held.data + (start - held.begin), first_feed - start);
            if (first_feed - start >= kBlockCutUnits) break;
            if (!first_empty && !plain_start(held.data[start - held.begin])) break;
            const std::uint64_t inner = (feeds ^ (std::uint64_t{1} << last)) << 1;
            // Lines of one space, tab or carriage return are blank as empty ones are (a blank
            // line of a text with CRLF line ends is one of them).
            std::uint64_t inner_one_blank = 0;
            for (std::uint64_t c = inner & ~feeds & (feeds >> 1) & m.special; c != 0; c &= c - 1) {
                const unsigned i = static_cast<unsigned>(__builtin_ctzll(c));
                if (one_byte_blank_or_empty(held.data + (base - held.begin) + i, 1))
                    inner_one_blank |= std::uint64_t{1} << i;
            }
            const std::uint64_t inner_full = inner & ~feeds & ~inner_one_blank;
            if ((inner_full & m.special) != 0) break;
            // The feeds that end the inner blank lines.
            const std::uint64_t blank_feeds = (inner & feeds) | (inner_one_blank << 1);
            // The first line's place.
            bool open1 = open, pending1 = pending, opened1 = opened;
            std::size_t start1 = block_start;
            std::uint64_t finished1 = finished;
            std::uint32_t lines1 = lines;
            if (first_empty) {
                pending1 = pending1 || open1;
            } else if (!open1 || pending1) {
                finished1 += open1 ? 1 : 0;
                open1 = opened1 = true;
                pending1 = false;
                start1 = start;
                lines1 = 1;
            } else {
                ++lines1;
            }
            // No block may reach its limits: one the lines here may join started not too far back.
            if (open1 && base + kWindow - start1 >= kBlockCutUnits) break;
            open = open1;
            pending = pending1;
            opened = opened1;
            block_start = start1;
            finished = finished1;
            lines = lines1;
            if (!first_empty) block_end = first_feed + 1;
            if (inner_full != 0) {
                // A line opens a block after a blank line, or when none is open or one ends.
                std::uint64_t openings =
                    inner_full &
                    ((blank_feeds << 1) | (first_empty ? std::uint64_t{2} << first : 0));
                if (!open || pending) openings |= inner_full & (~inner_full + 1);
                if (openings != 0) {
                    finished += __builtin_popcountll(openings) - (open ? 0 : 1);
                    const unsigned newest = 63 - static_cast<unsigned>(__builtin_clzll(openings));
                    block_start = base + newest;
                    opened = true;
                    lines = static_cast<std::uint32_t>(__builtin_popcountll(inner_full >> newest));
                } else {
                    lines += static_cast<std::uint32_t>(__builtin_popcountll(inner_full));
                }
                open = true;
                const unsigned top = 63 - static_cast<unsigned>(__builtin_clzll(inner_full));
                block_end = base + top + static_cast<unsigned>(__builtin_ctzll(feeds >> top)) + 1;
                pending = (blank_feeds >> top) != 0;
            } else {
                pending = pending || (open && blank_feeds != 0);
            }
            start = base + last + 1;
        }
        if (start == pos) return pos;
        const TextMetrics m = held_ascii(held, pos, start) ? ascii_metrics(start - pos)
                                                           : held_lines_metrics(pos, start);
        count_line(m.units, m);
        cu += m.units;
        block_count_ += finished;
        if (open) {
            // After the block's last line only empty lines: a unit each.
            if (opened) {
                const std::uint64_t units = held_lines_metrics(block_start, block_end).units;
                block_ = Block{block_start, block_end, 0, 0, lines, 0, 0, BlockKind::Paragraph};
                block_.cu_end = cu - (start - block_end);
                block_.cu_start = block_.cu_end - units;
            } else if (lines > 0) {
                block_.end = block_end;
                block_.cu_end = cu - (start - block_end);
                block_.lines += lines;
            }
            state_ = State::Open;
            blank_pending_ = pending;
        }
        return start;
    }

    // No byte above 0x7F in [from, to) (not empty), by the masks of the bytes held.
    static bool held_ascii(const TextWindow::Held& held, std::size_t from, std::size_t to) {
        constexpr std::size_t kWindow = TextWindow::kWindow;
        constexpr std::uint64_t kAll = ~std::uint64_t{0};
        const std::size_t first = (from - held.begin) / kWindow;
        const std::size_t last = (to - 1 - held.begin) / kWindow;
        const std::uint64_t head = kAll << ((from - held.begin) % kWindow);
        const std::uint64_t tail = kAll >> (kWindow - 1 - (to - 1 - held.begin) % kWindow);
        if (first == last) return (held.masks[first].high & head & tail) == 0;
        std::uint64_t high = (held.masks[first].high & head) | (held.masks[last].high & tail);
        for (std::size_t w = first + 1; w < last; ++w) high |= held.masks[w].high;
        return high == 0;
    }

    // Counts of the windows' UTF-8 classes over a stretch of held bytes, in three fields of one
    // word (a buffer holds at most 2^20 bytes, and a stretch's counts are never below another's
    // it holds), so that the walk keeps them in one register.
    struct ClassTally {
        static constexpr unsigned kFourAt = 21, kHighAt = 42;
        static constexpr std::uint64_t kField = (std::uint64_t{1} << kFourAt) - 1;
        static_assert(TextWindow::kMaxCapacity <= kField);
        // Continuation bytes, four-byte leads from bit kFourAt, bytes above 0x7F from kHighAt.
        std::uint64_t counts;

        // Without `kByClasses` the high bytes alone.
        template <bool kByClasses>
        [[gnu::always_inline]] static ClassTally of(const WindowMasks& m, std::uint64_t bits) {
            const auto count = [bits](std::uint64_t mask) {
                return static_cast<std::uint64_t>(__builtin_popcountll(mask & bits));
            };
            const std::uint64_t high = count(m.high) << kHighAt;
            if (!kByClasses) return {high};
            return {count(m.continuation) | count(m.four) << kFourAt | high};
        }
        ClassTally operator+(const ClassTally& o) const { return {counts + o.counts}; }
        ClassTally operator-(const ClassTally& o) const { return {counts - o.counts}; }
        bool has_high() const { return (counts >> kHighAt) != 0; }
        // The counts of `length` bytes with these classes and no fault.
        TextMetrics metrics(std::size_t length) const {
            const auto continuation = static_cast<std::uint32_t>(counts & kField);
            const auto chars = static_cast<std::uint32_t>(length - continuation);
            return {chars + static_cast<std::uint32_t>((counts >> kFourAt) & kField), chars,
                    static_cast<std::uint32_t>(counts >> kHighAt) - continuation};
        }
    };

    // Bits of a walk's block state.
    static constexpr std::uint8_t kOpen = 1, kPending = 2;

    // What a walk over many lines changes, copied out of the builder and back where it stops:
    // in locals the compiler keeps it in registers, where members are stored at every line.
    struct Walk {
        Block block;
        // kOpen: a block is open (never a fence: the walk stops before fence lines); kPending: a
        // blank line followed its last line. One byte, tested at once for the common case.
        std::uint8_t block_state;
        std::uint64_t cu;  // the UTF-16 offset of the line being placed
        std::uint64_t non_ascii;  // of the lines placed
    };

    // Lines outside a fence that are empty or of one blank byte, or short and start with a byte no
    // line rule looks at, read on the window's masks: neither fence, indented, nor long, they need
    // nothing more of their bytes than their counts and, opening a block, its kind. The line feeds
    // of a window are taken from its mask in turn, so finding a line's end does not wait on the
    // line before. Answers where it stopped: the start of a line for the general path.
    std::size_t plain_lines(std::size_t pos, std::uint64_t& cu) {
        if (!kHasPopcnt) return plain_lines_walk<false>(pos, cu);
        return kernels_.classifies_windows ? plain_lines_popcnt<true>(pos, cu)
                                           : plain_lines_popcnt<false>(pos, cu);
    }

    // Lines with high bytes are counted by bits of their windows (as in summary_lines_popcnt).
    template <bool kByClasses>
    [[gnu::target("popcnt")]] std::size_t plain_lines_popcnt(std::size_t pos, std::uint64_t& cu) {
        return plain_lines_walk<kByClasses>(pos, cu);
    }

    // `kByClasses`: lines with high bytes counted by the windows' UTF-8 classes; else by a pass
    // of their own (their high bytes stand for faults).
    template <bool kByClasses>
    [[gnu::always_inline]] inline std::size_t plain_lines_walk(std::size_t pos, std::uint64_t& cu) {
        const TextWindow::Held held = window_.held();
        if (pos < held.begin || pos >= held.end) return pos;
        constexpr std::size_t kWindow = TextWindow::kWindow;
        constexpr std::uint64_t kAll = ~std::uint64_t{0};
        const std::size_t count = held.end - held.begin;
        const auto block_state = static_cast<std::uint8_t>(
            (state_ == State::Open ? kOpen : 0) | (blank_pending_ ? kPending : 0));
        Walk walk{block_, block_state, cu, 0};
        std::size_t start = pos - held.begin;  // the first line not placed yet
        // The UTF-8 classes from the first window walked on: of the windows before the one being
        // walked, and up to `start`; a line's are the difference at its end.
        ClassTally before{}, at_start{};
        if (start % kWindow != 0 && !plain_window(held, start / kWindow)) {
            if (kByClasses) window_.classify(start / kWindow, start / kWindow);
            at_start = ClassTally::of<kByClasses>(held.masks[start / kWindow],
                                                  ~(kAll << (start % kWindow)));
        }
        const bool all_classified = kByClasses && window_.all_classified();
        // Faults mark whole windows: a line meets one when it starts before the end of the last
        // window walked that has them (0: none yet).
        std::size_t faults_end = 0;
        for (std::size_t w = start / kWindow; w * kWindow < count; ++w) {
            const std::size_t base = w * kWindow;
            const WindowMasks& m = held.masks[w];
            const bool plain = plain_window(held, w);
            if (kByClasses && !plain) {
                if (!all_classified) window_.classify(w, w);
                if (m.faults != 0) faults_end = base + kWindow;
            }
            const std::uint64_t from_start = start > base ? kAll << (start - base) : kAll;
            std::uint64_t feeds = m.line_feeds & from_start;
            while (feeds != 0) {
                const std::uint64_t through_feed = feeds ^ (feeds - 1);  // bits up to the feed
                const std::size_t feed = base + static_cast<unsigned>(__builtin_ctzll(feeds));
                feeds &= feeds - 1;
                const ClassTally at_feed =
                    plain ? before : before + ClassTally::of<kByClasses>(m, through_feed);
                const Placed placed = place_plain_line(held, start, feed, at_feed - at_start,
                                                       !kByClasses || faults_end > start, walk);
                if (placed == Placed::No) return end_walk(walk, held.begin + start, cu);
                at_start = at_feed;
                start = feed + 1;
                if (placed == Placed::Last) return end_walk(walk, held.begin + start, cu);
            }
            if (!plain) before = before + ClassTally::of<kByClasses>(m, kAll);
            // The line goes on past this window: the general path cuts one that long.
            if (base + kWindow - start >= kBlockCutUnits) break;
        }
        return end_walk(walk, held.begin + start, cu);
    }

    // No UTF-8 class in the window: ASCII, after ASCII.
    static bool plain_window(const TextWindow::Held& held, std::size_t w) {
        return held.masks[w].high == 0 && (w == 0 || (held.masks[w - 1].high >> 61) == 0);
    }

    enum class Placed {
        No,    // the general path must take the line
        Yes,
        Last,  // and the entry limit was passed: the walk leaves the rest to the summary's
    };

    // Places the line of held bytes [start, feed) as handle_line does, or nothing for a line the
    // general path must take. `faults`: the line may not be well-formed UTF-8 on its own.
    [[gnu::always_inline]] inline Placed place_plain_line(const TextWindow::Held& held,
                                                          std::size_t start, std::size_t feed,
                                                          const ClassTally& classes, bool faults,
                                                          Walk& walk) {
        const std::size_t length = feed - start;
        if (length >= kBlockCutUnits) return Placed::No;
        const char* line = held.data + start;
        if (one_byte_blank_or_empty(line, length)) {
            walk.block_state |= (walk.block_state & kOpen) << 1;
            walk.cu += length + 1;
            return Placed::Yes;
        }
        const std::size_t w = start / TextWindow::kWindow;
        if (((held.masks[w].special >> (start % TextWindow::kWindow)) & 1) != 0) return Placed::No;
        const TextMetrics metrics = !classes.has_high() ? ascii_metrics(length)
                                    : !faults ? classes.metrics(length)
                                              : metrics_of(std::string_view(line, length));
        const std::uint64_t cu_end = walk.cu + metrics.units + 1;
        walk.non_ascii += metrics.non_ascii;
        Block& b = walk.block;
        const bool joins = walk.block_state == kOpen || (walk.block_state == (kOpen | kPending) &&
                                                         continues_list(b, line, length));
        if (joins) {
            walk.block_state = kOpen;
            follow_list(b, line, length);
            b.lines += 1;
            b.chars += metrics.chars;
            b.non_ascii += metrics.non_ascii;
            b.end = held.begin + feed + 1;
            b.cu_end = cu_end;
            // A block that grew too large goes on in a continuation from the next line.
            if (b.end - b.start > kBlockCutBytes || b.cu_end - b.cu_start >= kBlockCutUnits) {
                record(b, kBlockContinues);
                b = continuation_of(b, b.end, cu_end, false);
                walk.cu = cu_end;
                return summary_ ? Placed::Last : Placed::Yes;
            }
        } else {
            const bool recorded = (walk.block_state & kOpen) != 0;
            if (recorded) record(b, 0);
            const std::size_t next = held.begin + feed + 1;
            b = Block{held.begin + start,
                      next,
                      walk.cu,
                      cu_end,
                      1,
                      metrics.chars,
                      metrics.non_ascii,
                      line_opening_kind({line, length}, true, next, held)};
            if (b.kind == BlockKind::List) {
                b.list_marker = list_item_marker(content_of(line, length));
            }
            walk.block_state = kOpen;
            walk.cu = cu_end;
            return recorded && summary_ ? Placed::Last : Placed::Yes;
        }
        walk.cu = cu_end;
        return Placed::Yes;
    }

    // Writes a walk's state back into the builder; answers `at`.
    std::size_t end_walk(const Walk& walk, std::size_t at, std::uint64_t& cu) {
        totals_.cu += walk.cu - cu;
        totals_.non_ascii += walk.non_ascii;
        cu = walk.cu;
        block_ = walk.block;
        if ((walk.block_state & kOpen) != 0) state_ = State::Open;
        blank_pending_ = (walk.block_state & kPending) != 0;
        return at;
    }

    // A line of `length` bytes before its feed that is empty, or one space, tab or carriage
    // return: blank, and no more to look at.
    static bool one_byte_blank_or_empty(const char* line, std::size_t length) {
        return length == 0 || (length == 1 && (is_space_or_tab(line[0]) || line[0] == '\r'));
    }

    // A line's content: without a trailing carriage return.
    static std::string_view content_of(const char* line, std::size_t length) {
        return {line, length > 0 && line[length - 1] == '\r' ? length - 1 : length};
    }

    // A first byte that none of the line rules looks at.
    static bool plain_start(char c) {
        return c != '\n' && c != '\r' && c != ' ' && c != '\t' && c != '`' && c != '~';
    }

    // The counts of held bytes [from, feed) (offsets from the first byte held) that a line feed
    // at `feed` ends, by the windows' UTF-8 classes; false when they may not be well-formed
    // UTF-8 alone. A sequence they cut short shows as a fault on the feed at the latest. The
    // bytes before them change their faults only through a lead byte two or three before
    // `from`, which asks for a continuation byte at `from` and so is a fault there whatever
    // that byte is.
    [[gnu::always_inline]] static inline bool masked_metrics(const TextWindow::Held& held,
                                                             std::size_t from, std::size_t feed,
                                                             TextMetrics& out) {
        constexpr std::size_t kWindow = TextWindow::kWindow;
        constexpr std::uint64_t kAll = ~std::uint64_t{0};
        std::uint64_t faults = 0;
        unsigned continuation = 0, four = 0, high = 0;
        // Bits `counted`, looked at for faults through `looked_at`.
        const auto add = [&](const WindowMasks& m, std::uint64_t counted,
                             std::uint64_t looked_at) {
            faults |= m.faults & looked_at;
            continuation += __builtin_popcountll(m.continuation & counted);
            four += __builtin_popcountll(m.four & counted);
            high += __builtin_popcountll(m.high & counted);
        };
        const std::size_t first = from / kWindow, last = feed / kWindow;
        const std::uint64_t after_from = kAll << (from % kWindow);
        const std::uint64_t before_feed = ~(kAll << (feed % kWindow));
        const std::uint64_t through_feed = before_feed | (before_feed + 1);
        if (first == last) {
            add(held.masks[first], after_from & before_feed, after_from & through_feed);
        } else {
            // The windows between are counted whole, and a long run of lines has many.
            add(held.masks[first], after_from, after_from);
            for (std::size_t w = first + 1; w < last; ++w) add(held.masks[w], kAll, kAll);
            add(held.masks[last], before_feed, through_feed);
        }
        if (faults != 0) return false;
        const auto chars = static_cast<std::uint32_t>(feed - from - continuation);
        out = {chars + four, chars, high - continuation};
        return true;
    }

    [[gnu::always_inline]] inline TextMetrics held_line_metrics(const TextWindow::Held& held,
                                                                std::size_t from,
                                                                std::size_t feed) const {
        if (kernels_.classifies_windows) {
            window_.classify(from / TextWindow::kWindow, feed / TextWindow::kWindow);
            TextMetrics m;
            if (masked_metrics(held, from, feed, m)) return m;
        }
        return metrics_of(std::string_view(held.data + from, feed - from));
    }

    // The counts of the held line [from, feed) (offsets in the text) that a line feed ends.
    TextMetrics held_line_metrics(std::size_t from, std::size_t feed) {
        const TextWindow::Held held = window_.held();
        return held_line_metrics(held, from - held.begin, feed - held.begin);
    }

    // The counts of held lines [from, to) (offsets in the text), the last ended by a line feed.
    [[gnu::always_inline]] inline TextMetrics held_lines_metrics(std::size_t from, std::size_t to) {
        const TextWindow::Held held = window_.held();
        TextMetrics m = held_line_metrics(held, from - held.begin, to - 1 - held.begin);
        m += ascii_metrics(1);
        return m;
    }

    void count_line(std::uint64_t units, const TextMetrics& metrics) {
        totals_.cu += units;
        totals_.non_ascii += metrics.non_ascii;
    }

    TextMetrics held_metrics(std::size_t from, std::size_t to) {
        return metrics_of(window_.view(from, to));
    }

    // The counts of bytes that may hold any sequence: well-formed UTF-8 by classes of bytes,
    // anything else by decoding.
    TextMetrics metrics_of(std::string_view bytes) const {
        TextMetrics m;
        if (kernels_.valid_utf8_metrics(bytes, m)) return m;
        return line_text_metrics(bytes);
    }

    bool closes_open_fence(const Line& line) const {
        return line.held ? closes_fence(line.content, fence_) : line.closes_open_fence;
    }

    void handle_line(const Line& line) {
        if (state_ == State::InFence) {
            add_line(line);
            if (!closes_open_fence(line)) {
                check_size(line);
            } else if (fence_joined_) {
                // A fence that joined a block (in a list item, after a paragraph) ends within
                // it: what follows goes on with the block as after any other line.
                state_ = State::Open;
                blank_pending_ = false;
            } else {
                finish_block(0);
            }
        } else if (line.blank) {
            if (state_ == State::Open) blank_pending_ = true;
        } else if (state_ == State::Open &&
                   (!blank_pending_ || line.starts_with_whitespace ||
                    (line.held &&
                     continues_list(block_, line.content.data(), line.content.size())))) {
            add_line(line);
            blank_pending_ = false;
            if (line.held) follow_list(block_, line.content.data(), line.content.size());
            if (line.fence) {
                state_ = State::InFence;
                fence_ = line.fence;
                fence_joined_ = true;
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
        const Block continuation = continuation_of(block_, line.next, line.cu_end, in_fence);
        finish_block(kBlockContinues);
        open_continuation(continuation, in_fence);
    }

    void open_continuation(const Block& continuation, bool in_fence) {
        block_ = continuation;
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
            fence_joined_ = false;
            return;
        }
        // Only fence lines are opened without being held: the others are cut.
        block_.kind = line_opening_kind(line.content, false,
                                        line.has_line_feed ? line.next : size_, window_.held());
        if (block_.kind == BlockKind::List) block_.list_marker = list_item_marker(line.content);
    }

    // The kind of the block a line that is not a fence line opens: its content is `line`, without
    // a trailing carriage return when `drop_return`; `next` is where the following line starts
    // (the size when none does); `held`: the bytes held, which a walk keeps at hand.
    [[gnu::always_inline]] inline BlockKind line_opening_kind(std::string_view line,
                                                              bool drop_return, std::size_t next,
                                                              const TextWindow::Held& held) {
        // Most lines need no more than their first byte and the next line's.
        const auto content = [line, drop_return] {
            return drop_return && line.ends_with('\r') ? line.substr(0, line.size() - 1) : line;
        };
        // A letter or a byte above 0x7F opens a paragraph under every rule but the table's, and
        // most lines start so.
        const auto first = static_cast<unsigned char>(line[0]);
        const unsigned char folded = first | 0x20;
        const bool plain = (folded >= 'a' && folded <= 'z') || first >= 0x80;
        const BlockKind kind = plain ? BlockKind::Paragraph : opening_kind(content());
        if (kind != BlockKind::Paragraph || !may_start_delimiter_row(next, held) ||
            !may_open_table(content())) {
            return kind;
        }
        return delimiter_row_follows(next) ? BlockKind::Table : kind;
    }

    // Whether the line at `next` may be a table's delimiter row by its first byte, when it is held:
    // most lines that open a paragraph are followed by a blank line or by words.
    bool may_start_delimiter_row(std::size_t next, const TextWindow::Held& held) const {
        if (next >= held.begin && next < held.end) {
            const char c = held.data[next - held.begin];
            return c == '-' || c == '|' || c == ':' || is_space_or_tab(c);
        }
        return next < size_;
    }

    // The table rule's one-line look-ahead: the next line, without up to two trailing carriage
    // returns, is a delimiter row (only spaces, tabs, '-', ':' and '|', at least one '-' and one
    // '|'). Stops at the first byte such a row cannot hold. Out of line: most lines that open a
    // block hold no '|', and the walk over them stays small.
    [[gnu::noinline]] bool delimiter_row_follows(std::size_t next) {
        if (next >= size_) return false;
        bool dash = false, bar = false;
        std::size_t returns = 0;  // carriage returns since the last other byte
        for (std::size_t at = next; at < size_;) {
            const std::string_view bytes = window_.peek(at, TextWindow::kPeekBytes);
            for (const char c : bytes) {
                if (c == '\n') return returns <= 2 && dash && bar;
                if (c == '\r') {
                    ++returns;
                    continue;
                }
                if (returns > 0) return false;
                if (c == '-') {
                    dash = true;
                } else if (c == '|') {
                    bar = true;
                } else if (c != ':' && !is_space_or_tab(c)) {
                    return false;
                }
            }
            at += bytes.size();
        }
        return returns <= 2 && dash && bar;
    }

    bool next_line_is_blank_or_missing(std::size_t next) {
        if (next >= size_) return true;
        for (std::size_t at = next; at < size_;) {
            const std::string_view bytes = window_.peek(at, TextWindow::kPeekBytes);
            const std::size_t first =
                std::find_if_not(bytes.begin(), bytes.end(), is_space_or_tab) - bytes.begin();
            if (first == bytes.size()) {
                at += bytes.size();
                continue;
            }
            at += first;
            if (bytes[first] == '\r') ++at;
            if (at >= size_) return true;
            return window_.peek(at, 1)[0] == '\n';
        }
        return true;
    }

    // Cuts a line of more than kLongLineUnits units, with its line end, into pieces of whole
    // characters; answers the UTF-16 offset after the last piece.
    std::uint64_t cut_long_line(const Line& line) {
        const bool in_fence = state_ == State::InFence;
        if (state_ != State::None) {
            const bool separate = blank_pending_ && !line.starts_with_whitespace;
            finish_block(separate ? 0 : kBlockContinues);
        }
        const std::uint32_t last_flags =
            in_fence || !next_line_is_blank_or_missing(line.next) ? kBlockContinues : 0;
        const BlockKind kind = in_fence ? BlockKind::Code : BlockKind::Paragraph;
        std::size_t piece = line.start;
        // Each piece's units are those of its own decoding, so offsets stay in order even where
        // a cut falls inside an invalid sequence.
        std::uint64_t cu = line.cu_start;
        while (piece < line.next) {
            const Piece p = line.ascii ? ascii_piece(piece, line.next)
                                       : walked_piece(window_.view(piece, line.next), piece);
            const bool last = p.end == line.next;
            record_piece(piece, p, cu, kind, last ? last_flags : kBlockContinues);
            cu += p.metrics.units;
            piece = p.end;
        }
        end_cutting(line.next, cu, in_fence);
        return cu;
    }

    void end_cutting(std::size_t next, std::uint64_t cu, bool in_fence) {
        if (in_fence) {
            open_continuation(Block{next, next, cu, cu, 0, 0, 0, BlockKind::Code}, true);
        } else {
            state_ = State::None;
            blank_pending_ = false;
        }
    }

    struct Piece {
        std::size_t end;
        TextMetrics metrics;
        bool well_formed;  // its bytes are well-formed UTF-8 from start to end
    };

    static Piece ascii_piece(std::size_t start, std::size_t limit) {
        const std::size_t end = std::min(limit, start + kLongLineUnits);
        return {end, ascii_metrics(end - start), true};
    }

    // The piece at the start of `bytes` (which run to the line's end, or far enough to hold a
    // whole piece), at offset `start`.
    Piece walked_piece(std::string_view bytes, std::size_t start) const {
        PieceWalk walk;
        if (kernels_.valid_piece_walk(bytes, kLongLineUnits, walk)) {
            return {start + walk.end, walk.metrics, true};
        }
        const std::size_t end = piece_end_in(bytes);
        return {start + end, metrics_of(bytes.substr(0, end)), false};
    }

    void record_piece(std::size_t start, const Piece& p, std::uint64_t cu, BlockKind kind,
                      std::uint32_t flags) {
        record_block(BlockIndexEntry{static_cast<std::uint32_t>(start),
                                     static_cast<std::uint32_t>(p.end - start),
                                     static_cast<std::uint32_t>(cu), p.metrics.units, 1,
                                     p.metrics.chars, p.metrics.non_ascii, kind, flags});
    }

    // Whole characters by their lead byte, up to kLongLineUnits units, never past the end.
    static std::size_t piece_end_in(std::string_view bytes) {
        auto p = reinterpret_cast<const unsigned char*>(bytes.data());
        const std::size_t limit = bytes.size();
        std::size_t units = 0, at = 0;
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

    // A line the window cannot hold whole: read on in passes. Its first bytes tell whether it
    // is a fence line (kept whole in its block) or is cut, as every other line that long is.
    // Answers where the next line starts and its UTF-16 offset.
    std::pair<std::size_t, std::uint64_t> read_unheld_line(std::size_t pos, std::uint64_t cu) {
        const std::string_view head = window_.view(pos, pos + TextWindow::kPeekBytes);
        const bool starts_ws = !head.empty() && is_space_or_tab(head[0]);
        if (!fence_run(head)) return cut_unheld_line(pos, cu, starts_ws);
        const Line line = unheld_fence_line(pos, cu, starts_ws);
        handle_line(line);
        return {line.next, line.cu_end};
    }

    // The UTF-16 counts of a line read a piece at a time: the pieces' own counts while they are
    // well-formed, the line's own decoding from the first piece that is not.
    class LineCounter {
      public:
        LineCounter(const Builder& builder, std::size_t start)
            : builder_(builder), measured_to_(start) {}

        // `from_start`: the line's bytes from the piece's start on (at least the piece).
        void add_piece(std::size_t start, const Piece& p, std::string_view from_start) {
            if (p.well_formed && measured_to_ == start) {
                total_ += p.metrics;
                measured_to_ = p.end;
                return;
            }
            const std::size_t skip = measured_to_ - start;
            const std::size_t cut = metrics_cut_point(from_start, p.end - start);
            total_ += builder_.metrics_of(from_start.substr(skip, cut - skip));
            measured_to_ = start + cut;
        }
        const TextMetrics& total() const { return total_; }

      private:
        const Builder& builder_;
        std::size_t measured_to_;
        TextMetrics total_;
    };

    std::pair<std::size_t, std::uint64_t> cut_unheld_line(std::size_t pos, std::uint64_t cu,
                                                          bool starts_ws) {
        const bool in_fence = state_ == State::InFence;
        if (state_ != State::None) {
            const bool separate = blank_pending_ && !starts_ws;
            finish_block(separate ? 0 : kBlockContinues);
        }
        const BlockKind kind = in_fence ? BlockKind::Code : BlockKind::Paragraph;
        LineCounter counter(*this, pos);
        std::size_t piece = pos;
        std::uint64_t piece_cu = cu;
        // No line feed before this offset: each look ahead reaches several pieces further than
        // the piece it cuts, and is not searched again.
        std::size_t no_feed_before = pos;
        for (;;) {
            window_.keep_from(piece);
            const std::string_view ahead = window_.view(piece, piece + 2 * kPieceReach);
            const std::size_t searched = std::min(no_feed_before - piece, ahead.size());
            const char* feed = static_cast<const char*>(
                std::memchr(ahead.data() + searched, '\n', ahead.size() - searched));
            no_feed_before = feed ? piece + (feed - ahead.data()) : piece + ahead.size();
            const bool line_ends = feed != nullptr || piece + ahead.size() == size_;
            const std::string_view bytes = feed ? ahead.substr(0, feed - ahead.data() + 1) : ahead;
            const Piece p = kernels_.is_ascii(bytes.substr(0, kLongLineUnits))
                                ? ascii_piece(piece, piece + bytes.size())
                                : walked_piece(bytes, piece);
            counter.add_piece(piece, p, bytes);
            const bool last = line_ends && p.end == piece + bytes.size();
            const std::uint32_t flags =
                !last || in_fence || !next_line_is_blank_or_missing(p.end) ? kBlockContinues : 0;
            record_piece(piece, p, piece_cu, kind, flags);
            piece_cu += p.metrics.units;
            piece = p.end;
            if (last) break;
        }
        // The line's feed is one unit of its own.
        count_line(counter.total().units, counter.total());
        end_cutting(piece, piece_cu, in_fence);
        return {piece, piece_cu};
    }

    // A fence line the window cannot hold: its counts, its end, its run and whether it closes
    // the open fence, gathered in one pass.
    Line unheld_fence_line(std::size_t pos, std::uint64_t cu, bool starts_ws) {
        const std::string_view head = window_.view(pos, pos + TextWindow::kPeekBytes);
        const std::size_t indent =
            std::find_if_not(head.begin(), head.end(), is_space_or_tab) - head.begin();
        const char mark = head[indent];
        std::size_t run = 0;
        bool in_run = true;
        bool rest_blank = true;  // nothing but spaces, tabs and carriage returns after the run
        TextMetrics metrics;
        std::size_t at = pos + indent;
        bool feed = false;
        while (at < size_ && !feed) {
            window_.keep_from(at);
            std::string_view bytes = window_.view(at, at + kLongLineStep);
            if (const char* f =
                    static_cast<const char*>(std::memchr(bytes.data(), '\n', bytes.size()))) {
                bytes = bytes.substr(0, f - bytes.data());
                feed = true;
            } else if (at + bytes.size() < size_) {
                bytes = bytes.substr(0, metrics_cut_point(bytes, bytes.size() - 3));
            }
            for (const char c : bytes) {
                if (in_run && c == mark) {
                    ++run;
                    continue;
                }
                in_run = false;
                if (!is_space_or_tab(c) && c != '\r') {
                    rest_blank = false;
                    break;
                }
            }
            metrics += metrics_of(bytes);
            at += bytes.size();
        }
        // The indent is spaces and tabs: one unit each.
        metrics += ascii_metrics(indent);
        const std::size_t next = feed ? at + 1 : at;
        const std::uint64_t cu_end = cu + metrics.units + (feed ? 1 : 0);
        count_line(cu_end - cu, metrics);
        // A run that ends the line's content but for a carriage return is no different.
        const FenceRun fence{mark, static_cast<std::uint32_t>(run)};
        Line line{pos, next, feed, false, {}, metrics, cu, cu_end, fence, starts_ws, false, false};
        line.closes_open_fence =
            indent <= 3 && mark == fence_.ch && run >= fence_.length && rest_blank;
        return line;
    }

    void finish_block(std::uint32_t flags) {
        record(block_, flags);
        state_ = State::None;
        blank_pending_ = false;
    }

    void record(const Block& b, std::uint32_t flags) {
        record_block(BlockIndexEntry{static_cast<std::uint32_t>(b.start),
                                     static_cast<std::uint32_t>(b.end - b.start),
                                     static_cast<std::uint32_t>(b.cu_start),
                                     static_cast<std::uint32_t>(b.cu_end - b.cu_start), b.lines,
                                     b.chars, b.non_ascii, b.kind, flags});
    }

    void record_block(const BlockIndexEntry& entry) {
        ++block_count_;
        if (writer_.has_room() || room_for_one_more()) writer_.add(entry);
    }

    // Whether an entry that finds no room may be stored, after making room for it. Out of line,
    // and given no entry (which would then be built in memory for every block): one entry in
    // thousands needs more room, and past the limit none is stored.
    [[gnu::noinline]] bool room_for_one_more() {
        if (summary_) return false;
        if (writer_.full()) {
            writer_.discard_entries();
            summary_ = true;
            return false;
        }
        writer_.extend();
        return true;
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

    TextWindow& window_;
    const ScanKernels& kernels_;
    const std::size_t size_;
    BlockIndexWriter writer_;
    std::uint64_t block_count_ = 0;
    bool summary_ = false;
    BlockIndexTotals totals_;
    State state_ = State::None;
    Block block_;
    FenceRun fence_;
    // The open fence joined a block it did not open.
    bool fence_joined_ = false;
    bool blank_pending_ = false;
};

}  // namespace

Bytes build_block_index(TextWindow& window) {
    return Builder(window).run();
}

Bytes build_block_index(std::string_view text, const ScanKernels& kernels) {
    TextWindow window(
        text.size(),
        [text](std::uint64_t offset, char* buffer, std::size_t size) {
            const std::size_t count = std::min<std::size_t>(size, text.size() - offset);
            std::memcpy(buffer, text.data() + offset, count);
            return count;
        },
        kTextWindowBytes, kernels);
    return build_block_index(window);
}

Bytes build_block_index(std::string_view text) {
    return build_block_index(text, scan_kernels());
}

}  // namespace parvel
