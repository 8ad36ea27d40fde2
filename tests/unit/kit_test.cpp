/*
 * Small kit helpers are tested against fixed expected text. These are OS error messages, message
 * joining, compact JSON output, the JSON depth check, UTF-8 repair and checking, Unicode trimming
 * and lower-casing, and MD5/SHA-256 digests with hex helpers. Each test compares output directly,
 * with no files or processes involved.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <limits>
#include <optional>
#include <set>

#include "kit/clock.hpp"
#include "kit/digest.hpp"
#include "kit/error.hpp"
#include "kit/json_depth.hpp"
#include "kit/json_reader.hpp"
#include "kit/json_write.hpp"
#include "kit/os_error.hpp"
#include "kit/text.hpp"
#include "support/deep_json.hpp"
#include "support/test_env.hpp"

namespace parvel {
namespace {

// The system message comes first and then "(os error N)". Either an errno value or a
// std::error_code is accepted, and the numbers are the Linux errno values.
TEST(OsError, SystemMessageThenCode) {
    EXPECT_EQ(os_error_text(ENOENT), "No such file or directory (os error 2)");
    EXPECT_EQ(os_error_text(EACCES), "Permission denied (os error 13)");
    EXPECT_EQ(os_error_text(std::make_error_code(std::errc::file_exists)), "File exists (os error 17)");
}

// with_cause joins with ": ", while task_failed appends its suffix straight onto the task name
// with no space.
TEST(Messages, Shapes) {
    EXPECT_EQ(with_cause("保存视频失败", "disk full"), "保存视频失败: disk full");
    EXPECT_EQ(task_failed("视频保存", "boom"), "视频保存任务失败: boom");
}

TEST(JsonWrite, CompactOrderedRawUtf8) {
    Json v = Json::object();
    v["zeta"] = 1;
    v["alpha"] = "中文";
    v["list"] = Json::array({true, nullptr, -3});
    EXPECT_EQ(to_json_text(v), R"({"zeta":1,"alpha":"中文","list":[true,null,-3]})");
}

// Doubles use the shortest digits that read back the same. A whole number drops ".0" (40),
// negative zero keeps its sign, and large values use the "1e+21" form. NaN and infinity become
// null.
TEST(JsonWrite, Floats) {
    struct Case {
        double value;
        const char* text;
    } cases[] = {
        {0.1, "0.1"},           {40.0, "40"},        {12.5, "12.5"},
        {1e21, "1e+21"},        {-0.0, "-0"},        {1.0 / 3.0, "0.3333333333333333"},
        {5e-324, "5e-324"},     {std::nan(""), "null"}, {std::numeric_limits<double>::infinity(), "null"},
    };
    for (const auto& c : cases) EXPECT_EQ(to_json_text(Json(c.value)), c.text) << c.text;
}

TEST(JsonWrite, StringEscapes) {
    EXPECT_EQ(json_string_literal("a\"b\\c\n\t\x01"), R"("a\"b\\c\n\t\u0001")");
    EXPECT_EQ(json_string_literal("/</"), R"("/</")");
    // Invalid UTF-8 (a path from the file system) is repaired, never emitted raw.
    EXPECT_EQ(json_string_literal("a\xFF" "b"), "\"a\xEF\xBF\xBD" "b\"");
}

// Only real nesting counts: brackets inside strings, escaped quotes included, do not.
TEST(JsonDepth, CountsStructureOutsideStrings) {
    // nested_arrays(kMaxJsonDepth) is exactly at the limit and passes. Wrapping it in an object
    // adds one level, which is too deep.
    const std::string at_bound = test::nested_arrays(kMaxJsonDepth);
    const std::string past_bound = test::nested_arrays(kMaxJsonDepth + 1);
    const std::string brackets(5000, '[');
    const struct {
        std::string text;
        bool too_deep;
    } cases[] = {
        {at_bound, false},
        {past_bound, true},
        {"{\"a\":" + at_bound + "}", true},
        {"[\"" + brackets + "\"]", false},
        {"[\"\\\"" + brackets + "\"]", false},  // an escaped quote inside the string
        {"[\"\\\\\"," + brackets, true},         // an escaped backslash ends it
        {"]]]]" + past_bound, true},  // stray closers do not buy depth
        {test::nested_arrays(100000), true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(json_too_deep(c.text), c.too_deep) << c.text.substr(0, 40);
    }
    // read_json reports the same limit through its error text, and converts to true on success.
    EXPECT_EQ(read_json(past_bound).error(), "JSON nested deeper than 512 levels");
    EXPECT_TRUE(read_json(at_bound));
}

TEST(Text, Utf8Lossy) {
    const std::string fffd = "\xEF\xBF\xBD";
    // `cut`: valid as the first bytes of a text, whose end cuts a character short.
    struct Case {
        std::string in, out;
        bool cut = false;
    } cases[] = {
        {"plain", "plain"},
        {"中文", "中文"},
        {"\xFF", fffd},
        {"a\xC3", "a" + fffd, true},                  // truncated two-byte sequence
        {"\xE4\xB8", fffd, true},                     // truncated three-byte sequence: one replacement
        {"\xF0\x9F\x98", fffd, true},                 // truncated four-byte sequence
        {"\xE4\xB8" "a", fffd + "a"},                 // broken before the end
        {"\xE0\x80\x80", fffd + fffd + fffd},         // overlong: each byte replaced
        {"\xE0\x80", fffd + fffd},                    // overlong however it goes on
        {"\xED\xA0\x80", fffd + fffd + fffd},         // surrogate
        {"\xF4\x90\x80\x80", fffd + fffd + fffd + fffd},  // above U+10FFFF
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},     // emoji
    };
    // A truncated but valid start becomes a single U+FFFD. Overlong forms, surrogates and code
    // points above U+10FFFF have each byte replaced. is_valid_utf8_head also accepts text whose
    // only fault is a cut at the end.
    for (const auto& c : cases) {
        EXPECT_EQ(utf8_lossy(c.in), c.out);
        EXPECT_EQ(is_valid_utf8(c.in), c.in == c.out);
        EXPECT_EQ(is_valid_utf8_head(c.in), c.in == c.out || c.cut) << c.in;
    }
}

// Trimming uses the Unicode White_Space property, so the ideographic space, the no-break space and
// the paragraph separator are removed. Inner spaces are kept.
TEST(Text, TrimUnicodeWhiteSpace) {
    EXPECT_EQ(trim_unicode_ws("  \t mp4 \n"), "mp4");
    EXPECT_EQ(trim_unicode_ws("\u3000\u00A0x\u2029"), "x");
    EXPECT_EQ(trim_unicode_ws("\u200Bx"), "\u200Bx");  // zero-width space is not White_Space
    EXPECT_EQ(trim_unicode_ws("   "), "");
    EXPECT_EQ(trim_unicode_ws("中 文"), "中 文");
}

// Lower-casing applies the final-sigma rule, so the last Σ of a word becomes ς. It never uses
// Turkish rules. ascii_lower changes only ASCII letters.
TEST(Text, LowerCaseIgnoresLocale) {
    EXPECT_EQ(to_lower_unicode("MP4"), "mp4");
    EXPECT_EQ(to_lower_unicode("ÀÉÎ"), "àéî");
    EXPECT_EQ(to_lower_unicode("ΣΑΣ"), "σας");  // final sigma
    EXPECT_EQ(to_lower_unicode("I"), "i");      // no Turkish dotless i
    EXPECT_EQ(ascii_lower("ÀB"), "Àb");
}

// These are the standard MD5 and SHA-256 test values. Feeding "a" and then "bc" into one Digest
// must equal hashing "abc" at once.
TEST(Digest, KnownVectors) {
    EXPECT_EQ(md5_hex(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(md5_hex("abc"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(sha256_hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    Digest streamed(Digest::Kind::Md5);
    streamed.update("a");
    streamed.update("bc");
    EXPECT_EQ(streamed.final_hex(), md5_hex("abc"));
}

// hex_lower writes two lower-case digits per byte. is_md5_hex needs exactly 32 hex digits of
// either case, so 31 digits, a "g" or a path-like string of the same length all fail.
TEST(Digest, HexAndMd5Text) {
    const std::uint8_t bytes[] = {0x00, 0x0f, 0xa0, 0xff};
    EXPECT_EQ(hex_lower(bytes), "000fa0ff");
    EXPECT_EQ(hex_lower({}), "");
    EXPECT_TRUE(is_md5_hex("d41d8cd98f00b204e9800998ecf8427e"));
    EXPECT_TRUE(is_md5_hex("D41D8CD98F00B204E9800998ECF8427E"));
    EXPECT_FALSE(is_md5_hex("d41d8cd98f00b204e9800998ecf8427"));
    EXPECT_FALSE(is_md5_hex("g41d8cd98f00b204e9800998ecf8427e"));
    EXPECT_FALSE(is_md5_hex("../../../../../../../../etc/pass"));
}

}  // namespace
}  // namespace parvel
