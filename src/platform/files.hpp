#pragma once
// File operations of the content-addressed stores: placing a finished file under its name
// without ever replacing an entry, and reading or copying a file in one streaming pass.
// Failures carry the system's error text ("<message> (os error N)").
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string_view>

#include "kit/expected.hpp"

namespace parvel::platform {

using BytesConsumer = std::function<void(std::span<const std::uint8_t>)>;

// Why a FIFO, a device or a socket is not read as a file.
inline constexpr std::string_view kNotRegularFile = "not a regular file";

// True when any entry (file, folder, link, even a dangling one) stands at `path`.
bool entry_present(const std::filesystem::path& path);

// The size that the metadata of `path` reports (links followed), or none when it cannot be read.
std::optional<std::uint64_t> metadata_size(const std::filesystem::path& path);

enum class Placement { Placed, AlreadyPresent };

// Gives the file at `from` the name `to` in the same folder, unless an entry stands at `to`
// already: that entry is never replaced, and `from` is then left for the caller to remove.
Expected<Placement> place_without_replacing(const std::filesystem::path& from,
                                            const std::filesystem::path& to);

// Both readers below take regular files only (links followed): anything else fails with
// kNotRegularFile, a folder with the system's "Is a directory" text.

// Reads the file at `path` from start to end through one buffer of `chunk_size` bytes, handing
// every piece read to `consume`. Returns the number of bytes read.
Expected<std::uint64_t> read_file_in_chunks(const std::filesystem::path& path, size_t chunk_size,
                                            const BytesConsumer& consume);

// Copies the file at `source` to the open descriptor `target_fd` in one pass, handing every piece
// written to `consume` on a helper thread, so that slow consumers (a digest) overlap the I/O.
// Returns the number of bytes copied.
Expected<std::uint64_t> copy_file_to(const std::filesystem::path& source, int target_fd,
                                     const BytesConsumer& consume);

}  // namespace parvel::platform
