/*
 * Sends each diagnostic line to an installed sink, or to standard output with a newline and flush,
 * under one mutex so lines from concurrent jobs never interleave.
 */
#include "clipboard/diagnostics.hpp"

#include <cstdio>
#include <mutex>

namespace parvel {
namespace {

std::mutex g_line_mutex;
ClipboardLineSink g_sink;

}  // namespace

void print_clipboard_line(std::string_view line) {
    std::lock_guard lock(g_line_mutex);
    if (g_sink) {
        g_sink(line);
        return;
    }
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

ClipboardLineSink set_clipboard_line_sink(ClipboardLineSink sink) {
    std::lock_guard lock(g_line_mutex);
    std::swap(g_sink, sink);
    return sink;
}

}  // namespace parvel
