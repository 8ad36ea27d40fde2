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
    for (const std::size_t new_size : {std::size_t{0}, std::size_t{100}, std::size_t{300000}}) {
        test::write_file(path, std::string(1 << 20, 'x'));
        auto file = platform::MappedFile::open(path);
        ASSERT_TRUE(file.has_value()) << file.error();
        fs::resize_file(path, new_size);
        EXPECT_EQ(sum_of(file->bytes()), new_size * 'x');
        EXPECT_TRUE(file->truncated()) << new_size;
    }
}

TEST(MappedFile, PagesLetGoReadAgain) {
    test::TempDir dir;
    const std::string content(3 << 20, 'r');
    test::write_file(dir / "r.txt", content);
    auto file = platform::MappedFile::open(dir / "r.txt");
    ASSERT_TRUE(file.has_value());
    sum_of(file->bytes());
    file->follow_scan(2 << 20);
    EXPECT_EQ(file->bytes(), content);
}

// Following a scan through a large file brings pages in ahead and lets them go behind, also
// when the file is shortened meanwhile.
TEST(MappedFile, ScanOfALargeFileFollowedAndShortened) {
    test::TempDir dir;
    const fs::path path = dir / "large.txt";
    const std::size_t size = 40 << 20;
    test::write_file(path, std::string(size, 'y'));
    {
        auto file = platform::MappedFile::open(path);
        ASSERT_TRUE(file.has_value());
        for (std::size_t at = 0; at < size; at += 4 << 20) {
            file->follow_scan(at);
            EXPECT_EQ(sum_of(file->bytes().substr(at, 4 << 20)), (4u << 20) * 'y');
        }
        file->follow_scan(0);  // back to the start, as a long line read twice
        EXPECT_EQ(sum_of(file->bytes().substr(0, 1 << 20)), (1u << 20) * 'y');
        EXPECT_FALSE(file->truncated());
    }
    auto file = platform::MappedFile::open(path);
    ASSERT_TRUE(file.has_value());
    file->follow_scan(0);
    fs::resize_file(path, 1 << 20);
    for (std::size_t at = 0; at < size; at += 4 << 20) file->follow_scan(at);
    EXPECT_EQ(sum_of(file->bytes()), (1u << 20) * 'y');
    EXPECT_TRUE(file->truncated());
}

}  // namespace
}  // namespace parvel
