/*
 * Reads copied content back from the clipboard. payload_from_formats tries each payload format in
 * the order payload_formats_to_read gives and keeps the first non-empty block that is valid UTF-8.
 * read_payload_text falls back to the file drop and reads the first dropped file whose name
 * matches the payload file's. Each reader opens its own clipboard session, so read_payload_text
 * may open the clipboard twice.
 */
#include "clipboard/read_back.hpp"

#include <fstream>
#include <sstream>

#include "clipboard/payload_format.hpp"
#include "kit/text.hpp"
#include "platform/clipboard_blocks.hpp"

namespace parvel {
namespace fs = std::filesystem;

namespace {

std::optional<std::string> payload_from_formats(platform::Clipboard& clipboard) {
    const auto formats = payload_formats_to_read(clipboard);
    // With no format to read, the clipboard is not opened at all.
    if (formats.empty()) return std::nullopt;
    auto session = clipboard.open();
    if (!session) return std::nullopt;
    for (const auto format : formats) {
        auto block = session->get_data(format);
        // An absent or empty block, or one that cannot be locked, moves on to the next format
        // rather than ending the search.
        if (!block || block->size() == 0) continue;
        const std::uint8_t* bytes = block->lock();
        if (bytes == nullptr) continue;
        // Every byte counts, a NUL included: the block carries no terminator.
        std::string text(reinterpret_cast<const char*>(bytes), block->size());
        // A block that is not valid UTF-8 is skipped as well, so a later format may still answer.
        if (is_valid_utf8(text)) return text;
    }
    return std::nullopt;
}

std::optional<std::string> read_utf8_file(const fs::path& path) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream content;
    content << in.rdbuf();
    // An empty file gives an empty string, which is valid UTF-8 and so is returned.
    if (in.bad()) return std::nullopt;
    std::string text = std::move(content).str();
    if (!is_valid_utf8(text)) return std::nullopt;
    return text;
}

}  // namespace

std::vector<std::string> read_hdrop_paths(platform::Clipboard& clipboard) {
    auto session = clipboard.open();
    if (!session) return {};
    auto block = session->get_data(platform::kFormatFileDrop);
    if (!block) return {};
    std::vector<std::string> paths;
    // The converted paths keep the order of the drop block.
    for (const auto& path : platform::dropfiles_paths(block->bytes())) {
        paths.push_back(platform::utf8_of(path));
    }
    return paths;
}

std::optional<std::string> read_plain_text(platform::Clipboard& clipboard) {
    auto session = clipboard.open();
    if (!session) return std::nullopt;
    auto block = session->get_data(platform::kFormatUnicodeText);
    if (!block) return std::nullopt;
    return platform::utf8_of(platform::unicode_text_of(block->bytes()));
}

std::optional<std::string> read_payload_text(platform::Clipboard& clipboard,
                                             const fs::path& payload_path) {
    if (auto text = payload_from_formats(clipboard)) return text;

    // Only file names are compared, so a dropped file of that name in any folder matches. A
    // payload path with no file name, such as an empty one or one ending in a separator, gives
    // none.
    const fs::path wanted = payload_path.filename();
    if (wanted.empty()) return std::nullopt;
    for (const auto& path : read_hdrop_paths(clipboard)) {
        // Only the first match counts, readable or not.
        if (fs::path(path).filename() == wanted) return read_utf8_file(path);
    }
    return std::nullopt;
}

}  // namespace parvel
