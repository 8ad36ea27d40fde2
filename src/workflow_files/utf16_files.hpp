#pragma once
// Files that other systems wrote as UTF-16, with a byte-order mark or without.
#include <cstdint>
#include <filesystem>
#include <optional>

#include "kit/utf16.hpp"
#include "platform/file_access.hpp"

namespace parvel::workflow_files {

// The byte order of a UTF-16 file, told by its head as the page tells it and, where the head
// looks like UTF-16 but is not the whole file, confirmed by all of it: a text that is UTF-16 only
// in its head is read as the bytes it is, as the whole read and the page judge it. None for another
// text (or an unreadable head).
std::optional<Utf16Order> utf16_order_of(const std::filesystem::path& path, platform::FileReader& file,
                                         std::uint64_t size);

}  // namespace parvel::workflow_files
