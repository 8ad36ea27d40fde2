/*
 * Compresses a whole buffer in one deflate call into an output sized by deflateBound, which bounds
 * the compressed size for that input, so a single Z_FINISH pass can end the stream. The two public
 * forms differ only in compression level and wrapper.
 */
#include "support/deflate.hpp"

#include <zlib.h>

#include <stdexcept>

namespace parvel::test {
namespace {

// window_bits as deflateInit2 takes them: negative for a raw stream, +16 for a gzip wrapper.
std::string deflated(std::string_view data, int level, int window_bits) {
    z_stream zs{};
    if (deflateInit2(&zs, level, Z_DEFLATED, window_bits, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        throw std::runtime_error("deflateInit2 failed");
    }
    std::string out(deflateBound(&zs, data.size()), '\0');
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    zs.avail_in = static_cast<uInt>(data.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = static_cast<uInt>(out.size());
    const int rc = deflate(&zs, Z_FINISH);
    out.resize(zs.total_out);
    // The stream state is freed before the result is checked, so a failed deflate still releases
    // it before the throw.
    deflateEnd(&zs);
    if (rc != Z_STREAM_END) throw std::runtime_error("deflate failed");
    return out;
}

}  // namespace

std::string raw_deflate(std::string_view data) { return deflated(data, Z_DEFAULT_COMPRESSION, -15); }

// By zlib's rules, 15 + 16 asks for the full 32 KiB window with a gzip header and trailer instead
// of a zlib one.
std::string gzip_compress(std::string_view data) { return deflated(data, Z_BEST_SPEED, 15 + 16); }

}  // namespace parvel::test
