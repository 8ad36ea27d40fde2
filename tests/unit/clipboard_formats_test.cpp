// The file-drop block and the placing of an ordered list of formats.
#include <gtest/gtest.h>

#include "clipboard_fixture.hpp"
#include "clipboard/place_formats.hpp"
#include "platform/clipboard_blocks.hpp"

namespace parvel {
namespace {

using platform::ClipboardFormat;
using test::bytes_of;

std::u16string units_after_header(const Bytes& block) {
    std::u16string units;
    // Reads little-endian 16-bit units after the fixed header; an odd trailing byte is ignored.
    for (std::size_t i = platform::kDropFilesHeaderSize; i + 1 < block.size(); i += 2) {
        units += static_cast<char16_t>(block[i] | block[i + 1] << 8);
    }
    return units;
}

TEST(BuildDropfiles, SinglePathGivesHeaderUnitsAndTwoNuls) {
    auto drop = build_dropfiles({"C:\\x"});
    ASSERT_TRUE(drop);
    EXPECT_EQ(drop->count, 1u);
    const Bytes expected = {20, 0, 0, 0, 0,   0, 0,   0, 0,    0, 0,   0, 0, 0, 0, 0,
                            1,  0, 0, 0, 'C', 0, ':', 0, '\\', 0, 'x', 0, 0, 0, 0, 0};
    EXPECT_EQ(drop->block, expected);
}

TEST(BuildDropfiles, BlankEntriesAreDroppedAndOthersTrimmed) {
    auto drop = build_dropfiles({"C:\\a.txt", "   ", " D:\\b.png "});
    ASSERT_TRUE(drop);
    EXPECT_EQ(drop->count, 2u);
    // The explicit length of 19 is needed because the literal holds NULs: 8 units for each path,
    // one NUL after each and one closing the list.
    EXPECT_EQ(units_after_header(drop->block), std::u16string(u"C:\\a.txt\0D:\\b.png\0\0", 19));
}

TEST(BuildDropfiles, CharactersBeyondTheBasicPlaneBecomeSurrogatePairs) {
    auto drop = build_dropfiles({"/m/\xF0\x9F\x98\x80.png"});  // U+1F600
    ASSERT_TRUE(drop);
    // 11 units: "/m/" is 3, the pair is 2, ".png" is 4, plus two NULs; reading the block back
    // gives the same pair.
    EXPECT_EQ(units_after_header(drop->block), std::u16string(u"/m/\xD83D\xDE00.png\0\0", 11));
    EXPECT_EQ(platform::dropfiles_paths(drop->block),
              std::vector<std::u16string>{u"/m/\xD83D\xDE00.png"});
}

TEST(BuildDropfiles, RefusesEmptyAndAllBlankLists) {
    auto empty = build_dropfiles({});
    ASSERT_FALSE(empty);
    EXPECT_EQ(empty.error(), "没有要复制的文件路径");
    // An empty list and a list of blanks give different errors; the ideographic space U+3000
    // counts as blank too.
    auto blank = build_dropfiles({"", " \t", "\u3000"});
    ASSERT_FALSE(blank);
    EXPECT_EQ(blank.error(), "没有有效的文件路径");
}

TEST(DropfilesPaths, ReadsUntilTheEmptyEntryAndStopsAtACutBlock) {
    const Bytes block = platform::dropfiles_block({u"/a", u"/b"});
    EXPECT_EQ(platform::dropfiles_paths(block), (std::vector<std::u16string>{u"/a", u"/b"}));
    // Dropping the last four bytes removes both closing NUL units. The unterminated "/b" is then
    // not returned, while "/a" still is.
    const Bytes cut(block.begin(), block.end() - 4);  // "/b" loses its NUL
    EXPECT_EQ(platform::dropfiles_paths(cut), std::vector<std::u16string>{u"/a"});
    // Ten zero bytes give no paths at all.
    EXPECT_TRUE(platform::dropfiles_paths(Bytes(10, 0)).empty());
}

TEST(Utf16, UnpairedSurrogatesBecomeReplacementCharacters) {
    // A lone high or low surrogate becomes U+FFFD, while a valid pair becomes one 4-byte UTF-8
    // sequence.
    EXPECT_EQ(platform::utf8_of(u"a\xD800z"), "a\uFFFDz");
    EXPECT_EQ(platform::utf8_of(std::u16string(1, u'\xDC00')), "\uFFFD");
    EXPECT_EQ(platform::utf8_of(u"\xD83D\xDE00"), "\xF0\x9F\x98\x80");
}

TEST(UnicodeTextBlock, IsLittleEndianWithOneNulUnit) {
    EXPECT_EQ(platform::unicode_text_block(u" "), (Bytes{0x20, 0, 0, 0}));
    // Even an empty string gets its single NUL unit.
    EXPECT_EQ(platform::unicode_text_block(u""), (Bytes{0, 0}));
    EXPECT_EQ(platform::unicode_text_block(u"\u4E2D"), (Bytes{0x2D, 0x4E, 0, 0}));
}

class SetClipboardFormats : public test::ClipboardTest {};

TEST_F(SetClipboardFormats, AFailingExtraFormatPrintsALineAndTheRestArePlaced) {
    // The first format in the list is the mandatory one. A later one that fails is logged with its
    // id and skipped, and the call still succeeds and closes the clipboard.
    clipboard->fail_placing(200);
    auto placed = set_clipboard_formats(
        *clipboard, {{100, bytes_of("one")}, {200, bytes_of("two")}, {300, bytes_of("three")}});
    ASSERT_TRUE(placed);
    EXPECT_EQ(lines(),
              std::vector<std::string>{"[clipboard] 附加格式 200 挂载失败(保底格式不受影响):"
                                       "SetClipboardData 失败(格式 200)"});
    const auto formats = clipboard->formats();
    ASSERT_EQ(formats.size(), 2u);
    EXPECT_EQ(formats[0].first, 100u);
    EXPECT_EQ(formats[1].first, 300u);
    EXPECT_FALSE(clipboard->is_open());
}

TEST_F(SetClipboardFormats, AZeroByteEntryCannotBeLocked) {
    clipboard->put(7, bytes_of("earlier"));
    // The clipboard is emptied before placing begins, so the earlier format 7 is already gone when
    // format 100 fails. A mandatory failure is returned as the error and prints no line.
    auto first = set_clipboard_formats(*clipboard, {{100, {}}, {200, bytes_of("x")}});
    ASSERT_FALSE(first);
    EXPECT_EQ(first.error(), "GlobalLock 失败(格式 100)");
    EXPECT_TRUE(clipboard->formats().empty()) << "a failed mandatory format leaves it empty";
    EXPECT_TRUE(lines().empty());

    // The same zero-byte entry in an extra slot is only logged, and the call succeeds.
    auto extra = set_clipboard_formats(*clipboard, {{100, bytes_of("x")}, {200, {}}});
    ASSERT_TRUE(extra);
    EXPECT_EQ(lines(),
              std::vector<std::string>{"[clipboard] 附加格式 200 挂载失败(保底格式不受影响):"
                                       "GlobalLock 失败(格式 200)"});
}

TEST_F(SetClipboardFormats, MandatoryFormatFailureStopsBeforeTheExtras) {
    clipboard->fail_placing(100);
    // The mandatory failure ends the call before 200 is tried, and the clipboard still gets
    // closed.
    auto placed = set_clipboard_formats(*clipboard, {{100, bytes_of("a")}, {200, bytes_of("b")}});
    ASSERT_FALSE(placed);
    EXPECT_EQ(placed.error(), "SetClipboardData 失败(格式 100)");
    EXPECT_TRUE(clipboard->formats().empty());
    EXPECT_FALSE(clipboard->is_open());
}

TEST_F(SetClipboardFormats, HeldOrUnemptiableClipboardIsLeftAlone) {
    clipboard->put(7, bytes_of("theirs"));
    // While another holder keeps the clipboard, opening fails and nothing is changed.
    clipboard->hold(true);
    auto held = set_clipboard_formats(*clipboard, {{100, bytes_of("a")}});
    ASSERT_FALSE(held);
    EXPECT_EQ(held.error(), "打开剪贴板失败(可能被其它进程持有)");

    clipboard->hold(false);
    clipboard->fail_empty(true);
    auto unemptied = set_clipboard_formats(*clipboard, {{100, bytes_of("a")}});
    ASSERT_FALSE(unemptied);
    EXPECT_EQ(unemptied.error(), "清空剪贴板失败");
    // After a failed empty the clipboard is closed again, and the earlier data is kept.
    EXPECT_FALSE(clipboard->is_open()) << "closed after a failed empty";
    EXPECT_EQ(clipboard->data(7), bytes_of("theirs"));
}

TEST(MemoryClipboard, OneSessionAtATimeAndStableRegisteredIds) {
    platform::MemoryClipboard clipboard;
    // Registering the same name again returns the same id, and a different name gets a different
    // id.
    const ClipboardFormat id = clipboard.register_format("com.example.a");
    EXPECT_TRUE(platform::is_registered_format(id));
    EXPECT_EQ(clipboard.register_format("com.example.a"), id);
    EXPECT_NE(clipboard.register_format("com.example.b"), id);
    // open returns a session handle; a second open fails while it lives, and resetting the handle
    // lets the next open succeed.
    auto first = clipboard.open();
    ASSERT_TRUE(first);
    EXPECT_FALSE(clipboard.open());
    first.reset();
    EXPECT_TRUE(clipboard.open());
}

}  // namespace
}  // namespace parvel
