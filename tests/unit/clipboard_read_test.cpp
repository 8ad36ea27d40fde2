// read_clipboard_payload, read_clipboard_file_paths and read_clipboard_text against what a copy,
// an earlier version or another program left on the clipboard.
#include <gtest/gtest.h>

#include "clipboard_fixture.hpp"
#include "platform/clipboard_blocks.hpp"

namespace parvel {
namespace {

namespace fs = std::filesystem;
using platform::ClipboardBytes;
using test::bytes_of;

// SetUp asserts that the fixture's clipboard hands out these two ids to the first and second names
// it registers, so the constants hold only while the registrations run in exactly that order.
constexpr platform::ClipboardFormat kCurrent = 0xc000;
constexpr platform::ClipboardFormat kLegacy = 0xc001;

// Each helper goes through shell.call with an empty JSON object, so the tests exercise the command
// as the shell dispatches it and compare the answer's JSON text, not a return value of the reader
// itself.
class ReadClipboard : public test::ClipboardTest {
  protected:
    void SetUp() override {
        ClipboardTest::SetUp();
        ASSERT_EQ(clipboard->register_format("com.norvane.parvel2-nodes-v1"), kCurrent);
        ASSERT_EQ(clipboard->register_format("com.norvane.aiparvel-nodes-v1"), kLegacy);
    }

    // drop takes raw UTF-16 units rather than paths so a test can put ill-formed input on the
    // clipboard, such as the lone surrogate used further down; drop_files converts real paths
    // through utf16_of of their narrow string.
    void drop(const std::vector<std::u16string>& paths) {
        clipboard->put(platform::kFormatFileDrop, platform::dropfiles_block(paths));
    }
    void drop_files(const std::vector<fs::path>& paths) {
        std::vector<std::u16string> units;
        for (const auto& p : paths) units.push_back(platform::utf16_of(p.string()));
        drop(units);
    }

    Answer payload() { return shell.call("read_clipboard_payload", "{}"); }
    Answer paths() { return shell.call("read_clipboard_file_paths", "{}"); }
    Answer text() { return shell.call("read_clipboard_text", "{}"); }
};

// The table fixes the lookup order: the current format first, then the legacy one, skipping a
// format that is empty or not valid UTF-8, and answering with a JSON string of the bytes or null;
// for example current "\xff\xfe" is not UTF-8, so the legacy {"v":1} comes back, and in the last
// case current is empty and legacy "\xc3" is a cut-off UTF-8 sequence, so nothing is usable.
TEST_F(ReadClipboard, PayloadComesFromTheFirstUsableCustomFormat) {
    struct Case {
        const char* what;
        std::optional<std::string> current;
        std::optional<std::string> legacy;
        std::string answer;
    };
    const Case cases[] = {
        {"both: the current one", "{\"v\":2}", "{\"v\":1}", "\"{\\\"v\\\":2}\""},
        {"current not UTF-8: the legacy one", "\xff\xfe", "{\"v\":1}", "\"{\\\"v\\\":1}\""},
        {"current empty: skipped", "", "{\"v\":1}", "\"{\\\"v\\\":1}\""},
        {"legacy alone", std::nullopt, "old", "\"old\""},
        {"trailing NUL kept", std::string("{}\0", 3), std::nullopt, "\"{}\\u0000\""},
        {"neither usable", "", "\xc3", "null"},
    };
    // Clearing per case keeps a format placed by an earlier case from being read by a later one.
    for (const auto& c : cases) {
        clipboard->clear();
        // An absent optional means the format is never placed, which differs from an empty string
        // that places a zero-length block.
        if (c.current) clipboard->put(kCurrent, bytes_of(*c.current));
        if (c.legacy) clipboard->put(kLegacy, bytes_of(*c.legacy));
        const Answer answer = payload();
        EXPECT_EQ(answer.kind, Answer::Kind::Json) << c.what;
        EXPECT_EQ(answer.text, c.answer) << c.what;
    }
}

// With no custom format on the clipboard, a file drop holding the payload file is read from disk
// and its content answered as a JSON string.
TEST_F(ReadClipboard, PayloadFileInAFileDropIsTheLastResort) {
    test::write_file(payload_path(), "{\"from\":\"file\"}");
    drop_files({payload_path()});
    EXPECT_EQ(payload().text, R"("{\"from\":\"file\"}")");
}

// Matching is by file name alone, from any folder and case-sensitive: the non-matching a.png first
// entry is passed over, and the same drop with the capitalised name gives null.
TEST_F(ReadClipboard, PayloadFileIsFoundByItsNameInAnyFolderExactCase) {
    const test::TempDir elsewhere;
    test::write_file(elsewhere / "clipboard-nodes.json", "elsewhere");
    test::write_file(elsewhere / "Clipboard-Nodes.json", "wrong case");
    test::write_file(elsewhere / "a.png", "png");

    drop_files({elsewhere / "a.png", elsewhere / "clipboard-nodes.json"});
    EXPECT_EQ(payload().text, "\"elsewhere\"");
    drop_files({elsewhere / "a.png", elsewhere / "Clipboard-Nodes.json"});
    EXPECT_EQ(payload().text, "null");
}

// Only the first dropped entry with the matching name is tried: when it is missing or holds
// non-UTF-8 bytes the answer is null, and the second file with "second" is never read.
TEST_F(ReadClipboard, OnlyTheFirstMatchingPayloadFileIsTried) {
    const test::TempDir elsewhere;
    test::write_file(elsewhere / "b" / "clipboard-nodes.json", "second");
    test::write_file(elsewhere / "a" / "clipboard-nodes.json", "first");
    drop_files(
        {elsewhere / "a" / "clipboard-nodes.json", elsewhere / "b" / "clipboard-nodes.json"});
    EXPECT_EQ(payload().text, "\"first\"");

    fs::remove(elsewhere / "a" / "clipboard-nodes.json");
    EXPECT_EQ(payload().text, "null") << "a missing first file is not passed over";
    test::write_file(elsewhere / "a" / "clipboard-nodes.json", "\xff not text");
    EXPECT_EQ(payload().text, "null");
}

// The test expects both overridden ids, 0 and 0x10000, to count as failed registrations, so the
// bytes put under kCurrent are never looked at and the dropped payload file supplies the answer.
TEST_F(ReadClipboard, FailedRegistrationsGoStraightToTheFileDrop) {
    clipboard->override_registration("com.norvane.parvel2-nodes-v1", 0);
    clipboard->override_registration("com.norvane.aiparvel-nodes-v1", 0x10000);
    clipboard->put(kCurrent, bytes_of("unreachable"));
    test::write_file(payload_path(), "from file");
    drop_files({payload_path()});
    EXPECT_EQ(payload().text, "\"from file\"");
}

// The same drop that is read in the earlier tests gives null once the data folder cannot be
// resolved.
TEST_F(ReadClipboard, UnresolvableDataFolderMatchesNoDroppedFile) {
    test::write_file(payload_path(), "from file");
    drop_files({payload_path()});
    shell.shell.set_app_data_dir(std::nullopt, "no data folder");
    EXPECT_EQ(payload().text, "null");
}

// An empty clipboard answers null and an empty list; a clipboard held by someone else answers the
// same even with a payload and a drop on it, and the reads print no line.
TEST_F(ReadClipboard, EmptyOrHeldClipboardGivesNullAndNoPaths) {
    EXPECT_EQ(payload().text, "null");
    EXPECT_EQ(paths().text, "[]");

    clipboard->put(kCurrent, bytes_of("{}"));
    drop({u"/a"});
    clipboard->hold(true);
    EXPECT_EQ(payload().text, "null");
    EXPECT_EQ(paths().text, "[]");
    EXPECT_TRUE(lines().empty());
}

// Paths come back in drop order, converted to UTF-8, with the unpaired surrogate 0xD800 replaced
// by U+FFFD rather than failing the whole list.
TEST_F(ReadClipboard, FileDropPathsComeBackInOrder) {
    drop({u"/m/one.png", u"/m/\u4E8C.mp4", std::u16string(u"/m/bad\xD800.txt")});
    const Answer answer = paths();
    EXPECT_EQ(answer.kind, Answer::Kind::Json);
    EXPECT_EQ(Json::parse(answer.text), (Json{"/m/one.png", "/m/\u4E8C.mp4", "/m/bad\uFFFD.txt"}));
}

// A write with json alone leaves only the payload file's drop, so both readers see that file;
// adding textValue places the custom format instead and no file drop, so the path list is empty.
TEST_F(ReadClipboard, WhatAWriteLeavesIsReadBack) {
    const std::string json = R"({"nodes":["\u00e9"]})";
    ASSERT_EQ(shell.call("write_clipboard_payload", R"({"json":)" + Json(json).dump() + "}").text,
              "null");
    EXPECT_EQ(Json::parse(payload().text), json) << "through the payload file's drop";
    EXPECT_EQ(Json::parse(paths().text), Json{payload_path().string()});

    ASSERT_EQ(shell
                  .call("write_clipboard_payload",
                        R"({"json":)" + Json(json).dump() + R"(,"textValue":"t"})")
                  .text,
              "null");
    EXPECT_EQ(Json::parse(payload().text), json) << "through the custom format";
    EXPECT_EQ(paths().text, "[]");
}

// Only the Unicode text format counts as text: a payload alone gives null, CRLF and a character
// outside the BMP survive the round trip, and surrounding blanks of a written textValue are kept.
TEST_F(ReadClipboard, PlainTextComesBackAsUtf8OrNull) {
    EXPECT_EQ(text().text, "null") << "nothing on the clipboard";
    clipboard->put(kCurrent, bytes_of("{}"));
    EXPECT_EQ(text().text, "null") << "a payload is no text";

    clipboard->put(platform::kFormatUnicodeText,
                   platform::unicode_text_block(u"\u6587\u5B57 \U0001F600\r\nnext"));
    EXPECT_EQ(Json::parse(text().text), "\u6587\u5B57 \U0001F600\r\nnext");
    // hold(false) must follow, or the write below would fail to open the clipboard.
    clipboard->hold(true);
    EXPECT_EQ(text().text, "null") << "held by another program";
    clipboard->hold(false);

    ASSERT_EQ(shell.call("write_clipboard_payload", R"({"json":"{}","textValue":" copied "})").text,
              "null");
    EXPECT_EQ(Json::parse(text().text), " copied ");
}

}  // namespace
}  // namespace parvel
