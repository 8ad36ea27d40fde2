#pragma once
// Compressed forms of test data.
#include <string>
#include <string_view>

namespace parvel::test {

// A raw deflate stream (no header), as a zip entry stores it.
std::string raw_deflate(std::string_view data);
// The gzip form of `data`, for answers sent with "Content-Encoding: gzip".
std::string gzip_compress(std::string_view data);

}  // namespace parvel::test
