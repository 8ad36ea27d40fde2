/*
 * Unpacks a gzip-compressed tar stream into a destination folder. TarReader reads the archive in
 * 512-byte blocks through zlib, and unpack_package walks the headers in stream order. It takes a
 * long name from a pax ('x') or GNU ('L') entry for the entry that follows, creates folders, and
 * hands each regular file to write_file, which streams the data blocks from the same reader.
 * Header fields are read at the ustar offsets, sizes are parsed as octal text, and names pass
 * through safe_relative before anything is created. Each failure throws through unpack_failed with
 * the shared unpack message.
 */
#include "plugins/updater/package_archive.hpp"

#include <zlib.h>

#include <array>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "kit/error.hpp"
#include "kit/os_error.hpp"
#include "plugins/updater/messages.hpp"

namespace parvel {
namespace fs = std::filesystem;
namespace msg = updater_text;

namespace {

// The tar unit: headers, data and padding all come in whole 512-byte blocks.
constexpr size_t kBlock = 512;
using Block = std::array<char, kBlock>;

[[noreturn]] void unpack_failed(std::string_view cause) {
    fail(with_cause(msg::kUnpackFailed, cause));
}

struct GzClose {
    void operator()(gzFile_s* f) const { gzclose(f); }
};

class TarReader {
  public:
    explicit TarReader(const fs::path& archive) : in_(gzopen(archive.c_str(), "rb")) {
        if (!in_) unpack_failed(last_os_error());
    }

    // False at the end of the stream; a short block is a truncated archive.
    bool read_block(Block& block) {
        // A negative error result from gzread also differs from kBlock, so a read error is
        // reported as truncation too.
        const int n = gzread(in_.get(), block.data(), kBlock);
        if (n == 0) return false;
        if (n != static_cast<int>(kBlock)) unpack_failed(msg::kTruncatedArchive);
        return true;
    }

    // Hands `size` bytes of an entry's data to `sink` and skips its padding.
    template <class Sink>
    void read_data(std::uint64_t size, Sink&& sink) {
        Block block;
        while (size > 0) {
            if (!read_block(block)) unpack_failed(msg::kTruncatedArchive);
            // The last block of an entry carries its padding after the data, and only the first
            // `take` bytes reach the sink, so the padding is consumed without a separate skip;
            // e.g. 700 bytes is sent as 512, then 188 of the second block.
            const size_t take = size < kBlock ? static_cast<size_t>(size) : kBlock;
            sink(std::string_view(block.data(), take));
            size -= take;
        }
    }

  private:
    std::unique_ptr<gzFile_s, GzClose> in_;
};

// A fixed-width header field cut at its first NUL; a field that fills its whole width has no NUL
// and is kept whole.
std::string_view field(const Block& header, size_t offset, size_t length) {
    std::string_view f(header.data() + offset, length);
    return f.substr(0, f.find('\0'));
}

// Spaces in the field are skipped and any non-octal character refuses the archive, so a size in
// another encoding is not accepted; e.g. "00000001750" gives 1000.
std::uint64_t octal(std::string_view text) {
    std::uint64_t value = 0;
    for (char c : text) {
        if (c == ' ') continue;
        if (c < '0' || c > '7') unpack_failed(msg::kTruncatedArchive);
        value = value * 8 + static_cast<std::uint64_t>(c - '0');
    }
    return value;
}

// The entry's path below the destination, or none when it would leave it.
std::optional<fs::path> safe_relative(std::string_view name) {
    while (name.starts_with("./")) name.remove_prefix(2);
    while (name.ends_with('/')) name.remove_suffix(1);
    if (name.empty() || name.front() == '/') return std::nullopt;
    fs::path out;
    size_t start = 0;
    // Each '/'-separated part is checked: empty and '.' parts are dropped and any '..' refuses the
    // whole name, so "app//bin/./run" becomes app/bin/run while "a/../b" is refused.
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string_view::npos) end = name.size();
        const std::string_view part = name.substr(start, end - start);
        if (part == "..") return std::nullopt;
        if (!part.empty() && part != ".") out /= std::string(part);
        start = end + 1;
    }
    // A name made only of '.' parts would land nowhere below the destination.
    if (out.empty()) return std::nullopt;
    return out;
}

// The "path" record of a pax extended header ("<length> path=<value>\n" records).
std::optional<std::string> pax_path(std::string_view records) {
    while (!records.empty()) {
        const size_t space = records.find(' ');
        if (space == std::string_view::npos) break;
        size_t length = 0;
        for (char c : records.substr(0, space)) {
            if (c < '0' || c > '9') return std::nullopt;
            length = length * 10 + static_cast<size_t>(c - '0');
        }
        // The length counts the whole record, including its digits, the space and the trailing
        // newline, so it must exceed that prefix and fit in what is left.
        if (length <= space + 1 || length > records.size()) return std::nullopt;
        std::string_view record = records.substr(space + 1, length - space - 2);  // no newline
        if (record.starts_with("path=")) return std::string(record.substr(5));
        records.remove_prefix(length);
    }
    return std::nullopt;
}

void write_file(TarReader& tar, const fs::path& target, std::uint64_t size, bool executable,
                std::string_view name) {
    std::error_code ec;
    // symlink_status does not follow links, so an existing link or file at the target refuses the
    // entry instead of being written through. This includes a file written by an earlier entry
    // with the same name.
    if (fs::symlink_status(target, ec).type() != fs::file_type::not_found) {
        unpack_failed(msg::unsafe_entry(name));
    }
    fs::create_directories(target.parent_path(), ec);
    if (ec) unpack_failed(os_error_text(ec));
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    if (!out) unpack_failed(last_os_error());
    tar.read_data(size, [&](std::string_view piece) {
        out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
    });
    out.close();
    if (!out) unpack_failed(last_os_error());
    // Only the owner execute bit of the archived mode survives, mapped onto 0755 or 0644 whatever
    // the other bits were.
    fs::permissions(target, executable ? fs::perms(0755) : fs::perms(0644),
                    fs::perm_options::replace, ec);
    if (ec) unpack_failed(os_error_text(ec));
}

}  // namespace

void unpack_package(const fs::path& archive, const fs::path& dest) {
    TarReader tar(archive);
    Block header;
    std::optional<std::string> long_name;  // from a pax or GNU header, for the next entry
    size_t files = 0;
    while (tar.read_block(header)) {
        // Only the first zero block of the end marker is read; anything after it is left unread.
        if (header[0] == '\0') break;  // the end-of-archive block
        const char type = header[156];
        const std::uint64_t size = octal(field(header, 124, 12));
        // 'g' data is read and dropped; an 'x' entry without a path record resets any pending name
        // to none.
        if (type == 'x' || type == 'L' || type == 'g') {
            std::string data;
            tar.read_data(size, [&](std::string_view piece) { data.append(piece); });
            if (type == 'x') long_name = pax_path(data);
            // c_str cuts the GNU name at its first NUL.
            if (type == 'L') long_name = std::string(data.c_str());
            continue;
        }
        std::string name;
        if (long_name) {
            name = *long_name;
            long_name.reset();
        } else {
            // Without a long name, the ustar prefix (offset 345) and the name (offset 0) are
            // joined with '/'.
            const std::string_view prefix = field(header, 345, 155);
            name = prefix.empty() ? std::string(field(header, 0, 100))
                                  : std::string(prefix) + "/" + std::string(field(header, 0, 100));
        }
        const auto relative = safe_relative(name);
        if (type == '5') {
            if (!relative) {
                if (name == "." || name == "./") continue;  // the archive's own top folder
                unpack_failed(msg::unsafe_entry(name));
            }
            std::error_code ec;
            fs::create_directories(dest / *relative, ec);
            if (ec) unpack_failed(os_error_text(ec));
            continue;
        }
        // Only regular files ('0' or '\0') get past here; links, devices and every other type are
        // refused.
        if (type != '0' && type != '\0') unpack_failed(msg::unsupported_entry(name));
        if (!relative) unpack_failed(msg::unsafe_entry(name));
        const bool executable = (octal(field(header, 100, 8)) & 0100) != 0;
        write_file(tar, dest / *relative, size, executable, name);
        ++files;
    }
    // A package that holds only folders counts as empty as well.
    if (files == 0) unpack_failed(msg::kEmptyArchive);
}

}  // namespace parvel
