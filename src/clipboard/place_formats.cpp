/*
 * Puts data on the system clipboard. build_dropfiles turns a path list into a file-drop block.
 * set_clipboard_formats opens and empties the clipboard, then places the first entry as the one
 * that must succeed; the rest are extras whose failures are only logged, and the session is closed
 * last. Each format is copied into a movable block that the session takes over.
 */
#include "clipboard/place_formats.hpp"

#include <cstring>

#include "clipboard/diagnostics.hpp"
#include "clipboard/messages.hpp"
#include "kit/text.hpp"
#include "platform/clipboard_blocks.hpp"

namespace parvel {
namespace text = clipboard_text;
using platform::ClipboardFormat;

namespace {

// One format into the open clipboard: copied into a movable block, which the clipboard takes.
Status set_clipboard_format(platform::ClipboardSession& session, ClipboardFormat format,
                            const Bytes& bytes) {
    // A failed allocation or lock returns before set_data, so the session never receives the
    // block.
    auto block = platform::MovableBlock::allocate(bytes.size());
    if (!block) return Failure{text::global_alloc_failed(format)};
    std::uint8_t* memory = block->lock();
    if (memory == nullptr) return Failure{text::global_lock_failed(format)};
    std::memcpy(memory, bytes.data(), bytes.size());
    if (!session.set_data(format, std::move(*block))) return Failure{text::set_data_failed(format)};
    return succeeded();
}

}  // namespace

Expected<FileDrop> build_dropfiles(const std::vector<std::string>& paths) {
    if (paths.empty()) return Failure{std::string(text::kNoPaths)};
    std::vector<std::u16string> kept;
    for (const auto& path : paths) {
        // Blank paths are dropped, e.g. {"a", " "} keeps one, and the returned count is of kept
        // paths only.
        const auto trimmed = trim_unicode_ws(path);
        if (!trimmed.empty()) kept.push_back(platform::utf16_of(trimmed));
    }
    if (kept.empty()) return Failure{std::string(text::kNoValidPaths)};
    return FileDrop{platform::dropfiles_block(kept), kept.size()};
}

Status set_clipboard_formats(platform::Clipboard& clipboard,
                             const std::vector<FormatEntry>& entries) {
    auto session = clipboard.open();
    if (!session) return Failure{std::string(text::kOpenFailed)};
    if (!session->empty()) return Failure{std::string(text::kEmptyFailed)};
    // With no entries, the clipboard is opened and emptied and nothing is placed.
    if (entries.empty()) return succeeded();

    // Only the first entry's failure aborts, and it comes before any extra is attempted.
    const Status first = set_clipboard_format(*session, entries[0].format, entries[0].bytes);
    if (!first) return first;
    for (std::size_t i = 1; i < entries.size(); ++i) {
        const Status extra = set_clipboard_format(*session, entries[i].format, entries[i].bytes);
        if (!extra)
            print_clipboard_line(text::extra_format_failed_line(entries[i].format, extra.error()));
    }
    // Where formats are published only at close (X11), a refused publication means nothing
    // reached the clipboard, so the mandatory format counts as not placed.
    if (!session->close()) return Failure{text::set_data_failed(entries[0].format)};
    return succeeded();
}

}  // namespace parvel
