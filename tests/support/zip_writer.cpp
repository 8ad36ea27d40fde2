/*
 * Builds zip archives in memory. Each entry's local header and data go out in order, while its
 * central-directory record, pointing back at that header's offset, collects in a separate string.
 * The directory and its end record follow the last entry. prepare computes each entry's method,
 * CRC-32, sizes and data, and the setup may override any of them. Every integer is little-endian,
 * times are zero and dates fixed.
 */
#include "support/zip_writer.hpp"

#include <zlib.h>

#include <stdexcept>

#include "support/deflate.hpp"

namespace parvel::test {
namespace {

constexpr std::uint16_t kVersion = 20;
// High byte 3 marks the entry as made on Unix, so readers take the mode from the upper half of the
// external attributes.
constexpr std::uint16_t kMadeByUnix = (3 << 8) | kVersion;
// General-purpose bit 11: the name is UTF-8.
constexpr std::uint16_t kUtf8NameFlag = 1 << 11;

void put16(std::string& out, std::uint16_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>(v >> 8);
}

void put32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

struct Written {
    std::uint16_t method;
    std::uint32_t crc;
    std::uint32_t size;
    std::uint32_t compressed_size;
    std::string data;
};

Written prepare(const ZipEntrySetup& entry) {
    Written w;
    const bool deflated = entry.method == ZipEntrySetup::Method::Deflated;
    w.data = deflated ? raw_deflate(entry.content) : entry.content;
    w.method = entry.method_code.value_or(deflated ? 8 : 0);
    // The CRC-32 and the uncompressed size are taken from the original content, while the
    // compressed size comes from the data actually written, unless the setup forges them.
    w.crc = entry.crc.value_or(
        static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(entry.content.data()),
                                         static_cast<uInt>(entry.content.size()))));
    w.size = entry.size.value_or(static_cast<std::uint32_t>(entry.content.size()));
    w.compressed_size = entry.compressed_size.value_or(static_cast<std::uint32_t>(w.data.size()));
    return w;
}

}  // namespace

ZipEntrySetup zip_file(std::string name, std::string content, std::optional<std::uint32_t> mode) {
    ZipEntrySetup setup;
    setup.name = std::move(name);
    setup.content = std::move(content);
    setup.unix_mode = mode;
    return setup;
}

ZipEntrySetup zip_folder(std::string name) {
    ZipEntrySetup setup;
    setup.name = std::move(name);
    // Unix folder type with permissions 755; the entry has no content.
    setup.unix_mode = 040755;
    return setup;
}

ZipEntrySetup zip_symlink(std::string name, std::string target) {
    ZipEntrySetup setup;
    setup.name = std::move(name);
    setup.content = std::move(target);
    // Unix symbolic-link type; the content carries the target.
    setup.unix_mode = 0120777;
    return setup;
}

std::string make_zip(const std::vector<ZipEntrySetup>& entries) {
    std::string out;
    std::string central;
    for (const ZipEntrySetup& entry : entries) {
        const Written w = prepare(entry);
        // The local header's offset, stored in the central record so a reader can find this
        // entry's data.
        const auto offset = static_cast<std::uint32_t>(out.size());
        const auto name_length = static_cast<std::uint16_t>(entry.name.size());

        put32(out, 0x04034b50);
        put16(out, kVersion);
        put16(out, kUtf8NameFlag);
        put16(out, w.method);
        put16(out, 0);     // time
        put16(out, 0x21);  // date: 1980-01-01
        put32(out, w.crc);
        put32(out, w.compressed_size);
        put32(out, w.size);
        put16(out, name_length);
        put16(out, 0);
        out += entry.name;
        out += w.data;

        put32(central, 0x02014b50);
        // Unix is declared as the maker only when a mode is given; otherwise the external
        // attributes stay zero.
        put16(central, entry.unix_mode ? kMadeByUnix : kVersion);
        put16(central, kVersion);
        put16(central, kUtf8NameFlag);
        put16(central, w.method);
        put16(central, 0);
        put16(central, 0x21);
        put32(central, w.crc);
        put32(central, w.compressed_size);
        put32(central, w.size);
        put16(central, name_length);
        put16(central, 0);  // extra
        put16(central, 0);  // comment
        put16(central, 0);  // disk
        put16(central, 0);  // internal attributes
        // The mode goes in the upper 16 bits; e.g. 0100640 becomes 0x81A00000.
        put32(central, entry.unix_mode ? (*entry.unix_mode << 16) : 0);
        put32(central, offset);
        central += entry.name;
    }
    // The directory begins right after the last entry's data.
    const auto central_offset = static_cast<std::uint32_t>(out.size());
    out += central;
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    // Entries on this disk and in total; both disk numbers above are zero.
    put16(out, static_cast<std::uint16_t>(entries.size()));
    put16(out, static_cast<std::uint16_t>(entries.size()));
    put32(out, static_cast<std::uint32_t>(central.size()));
    put32(out, central_offset);
    // The archive comment is empty.
    put16(out, 0);
    return out;
}

}  // namespace parvel::test
