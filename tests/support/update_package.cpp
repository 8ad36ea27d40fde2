/*
 * Builds update packages for tests. Base64 comes from OpenSSL's block encoder. Minisign keys and
 * signatures come from running the minisign program through the shell, with single-quoted paths.
 * Archives are ustar, assembled header by header and gzip-compressed with zlib. A path over 100
 * bytes is preceded by a GNU long-name or pax path entry, and every archive ends with two zero
 * blocks.
 */
#include "support/update_package.hpp"

#include <openssl/evp.h>
#include <zlib.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "support/test_env.hpp"

namespace parvel::test {
namespace fs = std::filesystem;

std::string base64_encode(std::string_view bytes) {
    // Four characters per three input bytes, rounded up, plus one for the NUL that EVP_EncodeBlock
    // writes; e.g. 4 bytes need 8 characters and a 9-byte buffer.
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                  reinterpret_cast<const unsigned char*>(bytes.data()),
                                  static_cast<int>(bytes.size()));
    // n excludes the NUL, so the resize drops it.
    out.resize(static_cast<size_t>(n));
    return out;
}

namespace {

// Wraps text in single quotes for the shell, writing each embedded quote as: close the quote, a
// backslash-escaped quote, reopen the quote.
std::string quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        if (c == '\'') {
            out += "'\\''";
        } else {
            out += c;
        }
    }
    return out + "'";
}

void run(const std::string& command) {
    // Output is discarded; only a nonzero exit status is reported, as an exception naming the
    // command.
    if (std::system((command + " >/dev/null 2>&1").c_str()) != 0) {
        throw std::runtime_error("command failed: " + command);
    }
}

}  // namespace

MinisignKey::MinisignKey(const fs::path& dir, std::string_view name)
    : pub_(dir / (std::string(name) + ".pub")), sec_(dir / (std::string(name) + ".key")) {
    // -W makes the key without a password, so signing needs no password input.
    run("minisign -G -W -p " + quoted(pub_.string()) + " -s " + quoted(sec_.string()));
}

std::string MinisignKey::public_key_base64() const {
    return base64_encode(read_file(pub_));
}

std::string MinisignKey::sign(const fs::path& file, const std::string& trusted_comment,
                              bool legacy) const {
    // minisign writes the signature beside the file; the encoded bytes of that file are the
    // result.
    const fs::path sig = file.string() + ".minisig";
    run("minisign -S " + std::string(legacy ? "-l " : "") + "-s " + quoted(sec_.string()) + " -m " +
        quoted(file.string()) + " -x " + quoted(sig.string()) + " -t " + quoted(trusted_comment));
    return base64_encode(read_file(sig));
}

std::string release_comment(std::string_view file_name, std::string_view version) {
    return "timestamp:1790000000\tfile:" + std::string(file_name) +
           "\tversion:" + std::string(version);
}

namespace {

using Header = std::array<char, 512>;

// Fills digits from the right, shifting value three bits per digit; e.g. width 8 and mode 0644
// give "0000644" and then the NUL.
void put_octal(Header& h, size_t offset, size_t width, unsigned long long value) {
    // width - 1 zero-padded octal digits, then the NUL.
    for (size_t i = width - 1; i-- > 0; value >>= 3)
        h[offset + i] = static_cast<char>('0' + (value & 7));
    h[offset + width - 1] = '\0';
}

Header header_for(std::string_view name, char type, size_t size, int mode, std::string_view link) {
    Header h{};
    // Names over 100 bytes are cut here; tar_bytes places the whole name in a long-name entry just
    // before.
    std::memcpy(h.data(), name.data(), std::min<size_t>(name.size(), 100));
    put_octal(h, 100, 8, static_cast<unsigned>(mode));
    put_octal(h, 108, 8, 0);
    put_octal(h, 116, 8, 0);
    put_octal(h, 124, 12, size);
    put_octal(h, 136, 12, 1790000000);
    h[156] = type;
    std::memcpy(h.data() + 157, link.data(), std::min<size_t>(link.size(), 100));
    std::memcpy(h.data() + 257, "ustar", 6);
    std::memcpy(h.data() + 263, "00", 2);
    // The checksum is summed with its own field counted as eight spaces. It is then written as six
    // octal digits and a NUL, leaving the eighth byte a space.
    std::memset(h.data() + 148, ' ', 8);
    unsigned sum = 0;
    for (char c : h) sum += static_cast<unsigned char>(c);
    std::snprintf(h.data() + 148, 7, "%06o", sum);
    return h;
}

// "<length> path=<name>\n", where the length counts its own digits too.
std::string pax_path_record(const std::string& name) {
    const std::string rest = " path=" + name + "\n";
    size_t digits = 1;
    while (std::to_string(rest.size() + digits).size() != digits) ++digits;
    return std::to_string(rest.size() + digits) + rest;
}

void append_entry(std::string& out, const Header& h, std::string_view data) {
    out.append(h.data(), h.size());
    out.append(data);
    // Pads to a whole number of 512-byte blocks; the outer modulo keeps data that is already a
    // multiple, or empty, from gaining a block.
    out.append((512 - data.size() % 512) % 512, '\0');
}

}  // namespace

std::string tar_bytes(const std::vector<TarEntry>& entries) {
    std::string out;
    for (const auto& e : entries) {
        if (e.name.size() > 100) {
            // With 'x' the data is a pax path record; otherwise it is the name followed by a NUL.
            std::string data = e.long_name_as == 'x' ? pax_path_record(e.name) : e.name + '\0';
            append_entry(out, header_for("././@LongLink", e.long_name_as, data.size(), 0644, ""),
                         data);
        }
        append_entry(out, header_for(e.name, e.type, e.content.size(), e.mode, e.link), e.content);
    }
    // Two zero blocks end the archive.
    out.append(1024, '\0');
    return out;
}

void write_tar_gz(const fs::path& out, const std::vector<TarEntry>& entries) {
    const std::string tar = tar_bytes(entries);
    gzFile gz = gzopen(out.c_str(), "wb");
    if (!gz) throw std::runtime_error("gzopen failed");
    const int written = gzwrite(gz, tar.data(), static_cast<unsigned>(tar.size()));
    // gzclose runs before the result is checked, so the file is closed whether or not the write
    // fell short.
    if (gzclose(gz) != Z_OK || written != static_cast<int>(tar.size())) {
        throw std::runtime_error("gzwrite failed");
    }
}

}  // namespace parvel::test
