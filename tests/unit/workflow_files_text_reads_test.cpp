#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/shell_fixture.hpp"
#include "support/test_env.hpp"
#include "text_index/block_index_builder.hpp"
#include "text_index/block_index_format.hpp"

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

// A text as UTF-16 of either byte order, its mark first unless told otherwise.
std::string utf16_bytes(std::u16string_view text, bool big_endian, bool marked = true) {
    std::string out;
    for (const char16_t unit : std::u16string(marked ? u"\uFEFF" : u"") + std::u16string(text)) {
        const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
        out += big_endian ? std::string{high, low} : std::string{low, high};
    }
    return out;
}

std::vector<BlockIndexEntry> entries_of(const Bytes& bytes) {
    std::vector<BlockIndexEntry> out;
    auto view = read_block_index(bytes);
    for (std::size_t i = 0; view && i < view->entry_count(); ++i) out.push_back(view->entry(i));
    return out;
}

// A UTF-16 text, told by its mark or by the NULs of its ASCII characters, is read whole and by
// ranges as the text it is, and indexed as that text with byte offsets of its units.
TEST_F(TextReads, Utf16TextsAreReadAsText) {
    const std::u16string text = u"# \u6807\u9898\r\n\r\n\u6b63\u6587\U0001F600";
    const std::string mark = "\xEF\xBB\xBF";
    const std::string utf8 = "# \xE6\xA0\x87\xE9\xA2\x98\r\n\r\n\xE6\xAD\xA3\xE6\x96\x87\xF0\x9F\x98\x80";
    for (const bool marked : {true, false}) {
        std::vector<BlockIndexEntry> expected = entries_of(build_block_index(marked ? mark + utf8 : utf8));
        ASSERT_EQ(expected.size(), 2u);
        for (BlockIndexEntry& e : expected) {
            e.byte_start = 2 * e.cu_start;
            e.byte_len = 2 * e.cu_len;
        }
        const std::uint64_t first = marked ? 2 : 0;
        for (const bool big_endian : {false, true}) {
            SCOPED_TRACE(testing::Message() << (marked ? "marked " : "unmarked ") << (big_endian ? "BE" : "LE"));
            const auto p = file("utf16.txt", utf16_bytes(text, big_endian, marked));
            EXPECT_EQ(whole(p).text, json_text(marked ? mark + utf8 : utf8));
            const Answer a = index(p);
            ASSERT_EQ(a.kind, Answer::Kind::Bytes) << a.text;
            EXPECT_EQ(entries_of(a.bytes), expected);
            EXPECT_EQ(range(p, expected[1].byte_start, expected[1].byte_len).text,
                      json_text("\xE6\xAD\xA3\xE6\x96\x87\xF0\x9F\x98\x80"));
            // From inside '#' to inside the space after it: half a unit at either end.
            EXPECT_EQ(range(p, first + 1, 4).text, json_text("\xEF\xBF\xBD \xEF\xBF\xBD"));
        }
    }
}

TEST_F(TextReads, WholeFileRefusesAUtf16TextWithABrokenCharacterThatARangeDecodes) {
    const auto p = file("lone.txt", utf16_bytes(u"a\xD800" u"b", false));
    expect_error_prefix(whole(p), "读取文件失败: ");
    EXPECT_EQ(range(p, 2, 10).text, json_text("a\xEF\xBF\xBD" "b"));
}

// A UTF-8 log under a header whose characters each have a NUL after them looks like UTF-16 at its
// head: it is read by ranges and indexed as the UTF-8 it is, and refused whole, with word why.
TEST_F(TextReads, ATextThatLooksLikeUtf16OnlyInPartIsReadAsItIs) {
    std::string log = utf16_bytes(u"LOG HEADER v2 ", false, false);
    for (int i = 0; i < 8; ++i) log += log;
    std::string lines;
    for (int i = 0; i < 20; ++i) lines += "\n\n\xE7\xAC\xAC " + std::to_string(i) + " \xE8\xA1\x8C";
    lines += "\n";
    log += lines;
    const auto p = file("log.txt", log);
    const Answer a = whole(p);
    expect_error_prefix(a, "读取文件失败: ");
    EXPECT_NE(a.text.find("像 UTF-16"), std::string::npos) << a.text;
    EXPECT_EQ(range(p, log.size() - lines.size(), lines.size()).text, json_text(lines));
    EXPECT_EQ(index(p).bytes, build_block_index(log));
    // The UTF-16 text of CJK paragraphs longer than a line end in 64 characters is UTF-16.
    std::u16string paragraphs;
    for (int i = 0; i < 30; ++i) paragraphs += std::u16string(100, u'\u96E8') + u"\n";
    std::string utf8;
    for (int i = 0; i < 30; ++i) {
        for (int k = 0; k < 100; ++k) utf8 += "\xE9\x9B\xA8";
        utf8 += "\n";
    }
    EXPECT_EQ(whole(file("cjk.txt", utf16_bytes(paragraphs, false, false))).text, json_text(utf8));
}

// A text UTF-16 through the head the encoding is told by, and UTF-8 after it: every read that
// reaches the rest finds it not UTF-16 throughout, so ranges and the index take the bytes as they
// are, as the whole read does, and the UTF-8 part is never read as UTF-16.
TEST_F(TextReads, ATextThatIsUtf16OnlyInItsHeadIsReadAsItIs) {
    std::string text;
    while (text.size() <= 64 * 1024) text += utf16_bytes(u"LOG HEADER v2\n", false, false);
    std::string lines;
    for (int i = 0; i < 200; ++i) lines += "\n\xE7\xAC\xAC " + std::to_string(i) + " \xE8\xA1\x8C\n";
    text += lines;
    const auto p = file("head.txt", text);
    EXPECT_NE(whole(p).text.find("像 UTF-16"), std::string::npos);
    EXPECT_EQ(range(p, text.size() - lines.size(), lines.size()).text, json_text(lines));
    EXPECT_EQ(index(p).bytes, build_block_index(text));
    // Its head alone is UTF-16 still.
    const auto head = file("head_only.txt", text.substr(0, text.size() - lines.size()));
    EXPECT_EQ(range(head, 0, 4).text, json_text("LO"));
}

// A mark opening the text does not hide a definition on its first line, whatever the encoding.
TEST_F(TextReads, LinkDefinitionsOfATextInEachEncoding) {
    const auto definitions = [&](const fs::path& p) {
        return f.call("text_link_definitions", Json{{"path", p.string()}}.dump()).text;
    };
    EXPECT_EQ(definitions(file("marked.txt", "\xEF\xBB\xBF[a]: /a\n\n[a]\n")), json_text("[a]: /a"));
    EXPECT_EQ(definitions(file("utf16.txt", utf16_bytes(u"[a]: /a\r\n\r\n[a]", true))), json_text("[a]: /a"));
    EXPECT_EQ(definitions(file("unmarked.txt", utf16_bytes(u"[a]: /a\r\n\r\n[a]", false, false))), json_text("[a]: /a"));
    EXPECT_EQ(definitions(file("gbk.txt", "[a]: /\xB5\xDA\n")), json_text("[a]: /\xEF\xBF\xBD\xEF\xBF\xBD"));
    expect_error_prefix(f.call("text_link_definitions", Json{{"path", (f.dir / "missing").string()}}.dump()), "读取文件失败: ");
    // Read a buffer at a time: a line longer than one is passed over, lines across two are whole.
    std::string large = "[a]: /a\n\n" + std::string(3 << 20, 'x') + "\n\n[b]: /b\n";
    while (large.size() < (5u << 20)) large += "\n" + std::string(1000, 'y') + "\n";
    large += "\n[c]: /c\n  \"C\"";
    EXPECT_EQ(definitions(file("large.txt", large)), json_text("[a]: /a\n\n[b]: /b\n\n[c]: /c\n  \"C\""));
}

// A definition whose lines run on past the end of a buffer is read whole with the next (each text
// placed so that the first buffer ends with the definition's first line).
TEST_F(TextReads, LinkDefinitionsRunOnPastABuffer) {
    const auto straddling = [](const std::string& first_line, const std::string& rest) {
        std::string text;
        while (text.size() < kTextWindowBytes - 3000) text += std::string(1000, 'y') + "\n\n";
        text += std::string(kTextWindowBytes - text.size() - first_line.size() - 2, 'z') + "\n\n";
        return text + first_line + rest;
    };
    const auto definitions = [&](const std::string& name, const std::string& text) {
        const Json args{{"path", file(name, text).string()}};
        return f.call("text_link_definitions", args.dump()).text;
    };
    EXPECT_EQ(definitions("title.txt", straddling("[d]: /d '\n", "title\n'\n\n[d]\n")),
              json_text("[d]: /d '\ntitle\n'"));
    // A title that never closes is none, and its lines are looked through again: a fence opens in
    // them, and a definition after the fence stands.
    EXPECT_EQ(definitions("none.txt", straddling("[e]: /e 'x\n", "```\n[f]: /f\n```\n[g]: /g\n")),
              json_text("[g]: /g"));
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
