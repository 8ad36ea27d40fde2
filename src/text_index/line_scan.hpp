#pragma once
// Finds the end of a line and whether it is plain ASCII in one pass, so that most lines of a
// text need no second look to be measured.
#include <cstddef>
#include <string_view>

namespace parvel {

struct LineScan {
    std::size_t end = 0;  // offset of the line feed, or `limit` when none was met
    bool found_line_feed = false;
    bool ascii = true;  // no byte above 0x7F in [from, end)
};

// Scans `text` from `from` up to `limit` (at most the text's size).
LineScan scan_line(std::string_view text, std::size_t from, std::size_t limit);

}  // namespace parvel
