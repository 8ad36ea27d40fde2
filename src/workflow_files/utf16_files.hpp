#pragma once
// Files that other systems wrote as UTF-16 with a byte-order mark.
#include <cstdint>
#include <optional>

#include "kit/utf16.hpp"
#include "platform/file_access.hpp"

namespace parvel::workflow_files {

// The byte order the file's mark names; none for a file without one (or too short to hold one).
inline std::optional<Utf16Order> utf16_order_of(platform::FileReader& file, std::uint64_t size) {
    char head[2];
    if (size < sizeof head) return std::nullopt;
    const auto read = file.read_at(0, head, sizeof head);
    return read && *read == sizeof head ? utf16_mark({head, sizeof head}) : std::nullopt;
}

}  // namespace parvel::workflow_files
