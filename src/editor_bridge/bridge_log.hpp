#pragma once
// The bridge program's standard error: log entries, and the tail quoted when a run is cut off.
#include <string>
#include <string_view>
#include <vector>

namespace parvel {

struct BridgeLogLine {
    std::string level;  // "info", "warning", "debug" or "error"
    std::string text;   // lines of a multi-line entry are joined by line feeds

    bool operator==(const BridgeLogLine&) const = default;
};

// Splits at line feeds (dropping a carriage return before one). A line whose first word is
// exactly INFO, WARNING, DEBUG or ERROR starts an entry with the rest of the line; any other
// line continues the last entry, or starts an "info" entry when there is none yet.
std::vector<BridgeLogLine> parse_bridge_log(std::string_view text);

// The text trimmed when it is at most 800 bytes; else "…" and the trimmed text from 800 bytes
// before its end, moved forward to a character boundary. `text` is valid UTF-8.
std::string log_tail(std::string_view text);

}  // namespace parvel
