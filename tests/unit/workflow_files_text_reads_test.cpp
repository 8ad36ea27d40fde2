#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "support/shell_fixture.hpp"
#include "support/test_env.hpp"
#include "text_index/block_index_builder.hpp"

namespace parvel {
namespace {

namespace fs = std::filesystem;

struct TextReads : testing::Test {
    test::ShellFixture f;

    fs::path file(std::string_view name, std::string_view content) {
        const fs::path p = f.dir / name;
        test::write_file(p, content);
        return p;
    }
    Answer range(const fs::path& p, std::uint64_t start, std::uint64_t len) {
        return f.call("read_text_range",
                      Json{{"path", p.string()}, {"start", start}, {"len", len}}.dump());
    }
    Answer whole(const fs::path& p) {
        return f.call("read_text_file", Json{{"path", p.string()}}.dump());
    }
    Answer index(const fs::path& p) {
        return f.call("text_block_index", Json{{"path", p.string()}}.dump());
    }
};

std::string json_text(std::string_view s) {
    return Json(std::string(s)).dump();
}

void expect_error_prefix(const Answer& a, std::string_view prefix) {
    EXPECT_EQ(a.kind, Answer::Kind::Error) << a.text;
    EXPECT_TRUE(a.text.starts_with(prefix)) << a.text;
    EXPECT_GT(a.text.size(), prefix.size()) << "the cause is missing";
}

TEST_F(TextReads, RangeAnswersTheRequestedBytes) {
    const auto p = file("ten.txt", "0123456789");
    struct Case {
        std::uint64_t start, len;
        std::string expected;
    };
    const Case cases[] = {{4, 100, "456789"}, {0, 3, "012"},
                          {10, 5, ""},        {11, 5, ""},
                          {3, 0, ""},         {0, 16777216, "0123456789"},
                          {9, 1, "9"},        {UINT64_MAX, 16777216, ""}};
    for (const auto& c : cases) {
        const Answer a = range(p, c.start, c.len);
        ASSERT_EQ(a.kind, Answer::Kind::Json) << a.text;
        EXPECT_EQ(a.text, json_text(c.expected)) << c.start << "+" << c.len;
    }
}

TEST_F(TextReads, RangeRefusesMoreThan16MiBBeforeLookingAtTheFile) {
    for (const auto& p : {file("small.txt", "x"), f.dir / "missing.txt"}) {
        const Answer a = range(p, 0, 16777217);
        EXPECT_EQ(a.kind, Answer::Kind::Error);
        EXPECT_EQ(a.text, "单次读取区间过大");
    }
}

TEST_F(TextReads, RangeReplacesCutCharacters) {
    const auto p = file("cjk.txt",
                        "a\xE4\xB8\xAD"
                        "b\xFF");
    EXPECT_EQ(range(p, 0, 3).text, json_text("a\xEF\xBF\xBD"));
    EXPECT_EQ(range(p, 2, 10).text, json_text("\xEF\xBF\xBD\xEF\xBF\xBD"
                                              "b\xEF\xBF\xBD"));
}

TEST_F(TextReads, RangeOfAMissingFile) {
    expect_error_prefix(range(f.dir / "missing.txt", 0, 10), "打开文件失败: ");
}

TEST_F(TextReads, RangeOfAFifoIsEmptyWithoutWaiting) {
    const fs::path fifo = f.dir / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(range(fifo, 0, 10).text, "\"\"");
}

TEST_F(TextReads, WholeFileKeepsItsBytes) {
    const std::string content = "\xEF\xBB\xBFline one\r\nline two\n\xE4\xB8\xAD";
    const Answer a = whole(file("bom.txt", content));
    ASSERT_EQ(a.kind, Answer::Kind::Json) << a.text;
    EXPECT_EQ(a.text, json_text(content));
    EXPECT_EQ(whole(file("empty.txt", "")).text, "\"\"");
}

TEST_F(TextReads, WholeFileRefusesInvalidUtf8ThatARangeDecodes) {
    const auto p = file("bad.txt", "ok\xFFok");
    expect_error_prefix(whole(p), "读取文件失败: ");
    EXPECT_EQ(range(p, 0, 10).text, json_text("ok\xEF\xBF\xBDok"));
}

TEST_F(TextReads, WholeFileAndIndexRefuseWhatIsNotARegularFile) {
    const fs::path fifo = f.dir / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const fs::path& p : {fifo, fs::path("/dev/zero"), f.dir.path()}) {
        expect_error_prefix(whole(p), "读取文件失败: ");
        expect_error_prefix(index(p), "读取文本失败: ");
    }
    expect_error_prefix(whole(f.dir / "missing.txt"), "读取文件失败: ");
}

TEST_F(TextReads, IndexAnswersTheRawIndex) {
    const std::string content = "hello\n\nworld\n";
    const Answer a = index(file("hello.txt", content));
    ASSERT_EQ(a.kind, Answer::Kind::Bytes) << a.text;
    EXPECT_EQ(a.bytes, build_block_index(content));
    EXPECT_EQ(a.bytes.size(), 24u + 2 * 36);
}

// Large enough for the scan to bring pages in ahead and let those behind go.
TEST_F(TextReads, IndexOfALargeFileMatchesTheTextsIndex) {
    std::string content;
    for (int i = 0; content.size() < (40u << 20); ++i) {
        content += "paragraph " + std::to_string(i) + " \xE4\xB8\xAD\n\n";
        if (i % 5000 == 0) content += std::string(3 << 20, 'w') + "\n";
    }
    const Answer a = index(file("large.txt", content));
    ASSERT_EQ(a.kind, Answer::Kind::Bytes) << a.text;
    EXPECT_TRUE(a.bytes == build_block_index(content));
}

TEST_F(TextReads, IndexOfAMissingFile) {
    expect_error_prefix(index(f.dir / "missing.txt"), "读取文件信息失败: ");
}

TEST_F(TextReads, IndexRefusesFilesOf4GiB) {
    const fs::path big = f.dir / "big.txt";
    test::write_file(big, "");
    std::error_code ec;
    fs::resize_file(big, std::uint64_t{1} << 32, ec);  // sparse: no 4 GiB written
    if (ec) GTEST_SKIP() << "no sparse files here: " << ec.message();
    const Answer a = index(big);
    EXPECT_EQ(a.kind, Answer::Kind::Error);
    EXPECT_EQ(a.text, "文本文件过大,无法建块索引");
}

TEST_F(TextReads, FileSizesInOrderWithZeroForTheUnreadable) {
    const auto five = file("five.txt", "12345");
    const Json args{{"paths", {five.string(), (f.dir / "missing").string(), five.string(), ""}}};
    EXPECT_EQ(f.call("file_sizes", args.dump()).text, "[5,0,5,0]");
    EXPECT_EQ(f.call("file_sizes", R"({"paths":[]})").text, "[]");
    fs::create_symlink(five, f.dir / "link");
    EXPECT_EQ(f.call("file_sizes", Json{{"paths", {(f.dir / "link").string()}}}.dump()).text,
              "[5]");
}

TEST_F(TextReads, ArgumentsAreRequired) {
    EXPECT_EQ(f.call("read_text_range", R"({"path":"x","start":0})").kind, Answer::Kind::Error);
    EXPECT_EQ(f.call("read_text_range", R"({"path":"x","start":-1,"len":1})").kind,
              Answer::Kind::Error);
    EXPECT_EQ(f.call("file_sizes", R"({"paths":[1]})").kind, Answer::Kind::Error);
    EXPECT_EQ(f.call("text_block_index", "{}").kind, Answer::Kind::Error);
}

}  // namespace
}  // namespace parvel
