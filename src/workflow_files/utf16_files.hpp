#pragma once
// Files that other systems wrote as UTF-16, with a byte-order mark or without.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

#include "kit/utf16.hpp"
#include "platform/file_access.hpp"

namespace parvel::workflow_files {

// The byte order of a UTF-16 file, told by its head as the page tells it; none for another text
// (or an unreadable head).
inline std::optional<Utf16Order> utf16_order_of(platform::FileReader& file, std::uint64_t size) {
    std::string head(static_cast<std::size_t>(std::min<std::uint64_t>(size, kEncodingHeadBytes)),
                     '\0');
    const auto read = file.read_at(0, head.data(), head.size());
    if (!read || *read != head.size()) return std::nullopt;
    return utf16_order(text_encoding_of(head, head.size() == size));
}

}  // namespace parvel::workflow_files
