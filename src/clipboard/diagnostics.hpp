#pragma once
// The "[clipboard]" diagnostic lines: standard output, one whole line at a time.
#include <functional>
#include <string_view>

namespace parvel {

void print_clipboard_line(std::string_view line);

using ClipboardLineSink = std::function<void(std::string_view)>;
// Sends the lines elsewhere (tests); an empty sink restores standard output. Returns the
// previous sink.
ClipboardLineSink set_clipboard_line_sink(ClipboardLineSink sink);

}  // namespace parvel
