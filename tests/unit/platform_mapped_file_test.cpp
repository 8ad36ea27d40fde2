/*
 * Checks platform::MappedFile: open gives either the file's bytes or an error text, an empty file
 * maps to empty bytes, and truncated() reports whether the file shrank under its mapping. sum_of
 * reads every byte, so reading past the new end of the file is actually attempted.
 */
#include "platform/mapped_file.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <numeric>
#include <string>

#include "support/test_env.hpp"

namespace parvel {
namespace {

namespace fs = std::filesystem;

// Touches every byte, as a scan would.
unsigned sum_of(std::string_view bytes) {
    // Starts at 0u and widens each byte as unsigned char, so bytes above 127 add their value
    // instead of a negative one.
    return std::accumulate(bytes.begin(), bytes.end(), 0u,
                           [](unsigned s, char c) { return s + static_cast<unsigned char>(c); });
}

TEST(MappedFile, MapsTheBytes) {
    test::TempDir dir;
    test::write_file(dir / "a.txt", "abc");
    auto file = platform::MappedFile::open(dir / "a.txt");
    ASSERT_TRUE(file.has_value()) << file.error();
    EXPECT_EQ(file->bytes(), "abc");
    EXPECT_FALSE(file->truncated());
    test::write_file(dir / "empty.txt", "");
    auto empty = platform::MappedFile::open(dir / "empty.txt");
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->bytes().empty());
}

// A file shortened under the mapping must not end the process; the reader learns of it.
TEST(MappedFile, FileShortenedWhileMappedReadsAsZerosAndIsReported) {
    test::TempDir dir;
    const fs::path path = dir / "shrinking.txt";
    // Every new size is smaller than the 1 MiB that was mapped.
    for (const std::size_t new_size : {std::size_t{0}, std::size_t{100}, std::size_t{300000}}) {
        test::write_file(path, std::string(1 << 20, 'x'));
        auto file = platform::MappedFile::open(path);
        ASSERT_TRUE(file.has_value()) << file.error();
        fs::resize_file(path, new_size);
        // Bytes past the new end read as zero, so only the remaining 'x' bytes count; at 100 that
        // is 100 × 120 = 12000.
        EXPECT_EQ(sum_of(file->bytes()), new_size * 'x');
        // Checked after the scan, so it reflects the reads that went past the end.
        EXPECT_TRUE(file->truncated()) << new_size;
    }
}

}  // namespace
}  // namespace parvel
