/*
 * Checks text_encoding_of against a JSON table of cases shared with the page, and against a rule
 * that separates the head from the whole. The table's cases decide between UTF-8, UTF-16 little-
 * or big-endian, and other. Small helpers build each case's bytes. code_points decodes UTF-8 into
 * code points, and utf16_bytes re-encodes them as UTF-16 units in either byte order. hex_bytes
 * reads hex pairs, and case_bytes joins a case's parts, each repeated its "times".
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "kit/json_write.hpp"
#include "kit/utf16.hpp"
#include "support/test_env.hpp"

namespace parvel {
namespace {

// The code points of well-formed UTF-8.
std::u32string code_points(std::string_view utf8) {
    std::u32string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        // The lead byte alone gives the sequence length: below 0x80 one byte, below 0xE0 two,
        // below 0xF0 three, else four. Continuation bytes are not validated, since the input is
        // taken as well-formed.
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        // Masks off the length marker. For a two-byte lead, 0x7F >> 2 is 0x1F and keeps five
        // payload bits; for a four-byte lead, 0x7F >> 4 is 0x07 and keeps three.
        char32_t cp = length == 1 ? lead : lead & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        out += cp;
        i += length;
    }
    return out;
}

std::string utf16_bytes(std::string_view utf8, bool big_endian) {
    std::string out;
    const auto unit = [&](char32_t u) {
        // Each unit is split into its high and low byte, written high-first for big-endian and
        // low-first otherwise.
        const char high = static_cast<char>(u >> 8), low = static_cast<char>(u & 0xFF);
        out += big_endian ? std::string{high, low} : std::string{low, high};
    };
    for (const char32_t cp : code_points(utf8)) {
        if (cp < 0x10000) {
            unit(cp);
        } else {
            // Code points past 0xFFFF become a surrogate pair. For U+1F600, minus 0x10000 is
            // 0xF600, giving 0xD800 + 0x3D = 0xD83D and 0xDC00 + 0x200 = 0xDE00.
            unit(0xD800 + ((cp - 0x10000) >> 10));
            unit(0xDC00 + ((cp - 0x10000) & 0x3FF));
        }
    }
    return out;
}

std::string hex_bytes(std::string_view hex) {
    std::string out;
    // Reads two hex digits at a time. A trailing odd digit is ignored because the loop needs i + 1
    // inside the string.
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
    return out;
}

// A case's bytes from its parts (see the table's "about").
std::string case_bytes(const Json& parts) {
    std::string out;
    for (const Json& part : parts) {
        std::string piece;
        // When a part has several keys, later checks win: hex over utf16be, over utf16le, over
        // utf8. A part with none adds an empty piece.
        if (part.contains("utf8")) piece = part["utf8"].get<std::string>();
        if (part.contains("utf16le"))
            piece = utf16_bytes(part["utf16le"].get<std::string>(), false);
        if (part.contains("utf16be")) piece = utf16_bytes(part["utf16be"].get<std::string>(), true);
        if (part.contains("hex")) piece = hex_bytes(part["hex"].get<std::string>());
        // The piece is appended "times" times, or once when the key is absent; zero or a negative
        // count adds nothing.
        for (int i = part.value("times", 1); i > 0; --i) out += piece;
    }
    return out;
}

std::string name_of(TextEncoding encoding) {
    switch (encoding) {
        case TextEncoding::Utf8:
            return "utf-8";
        case TextEncoding::Utf16Little:
            return "utf-16le";
        case TextEncoding::Utf16Big:
            return "utf-16be";
        case TextEncoding::Other:
            return "other";
    }
    // Reached only for a value outside the four named enumerators.
    return "?";
}

// The page judges by the same table (ui/nodes/largeText/model/textEncoding.test.ts).
TEST(Utf16, TextsAreJudgedAsThePageJudgesThem) {
    const Json table = Json::parse(test::read_file(std::filesystem::path(PARVEL_SOURCE_DIR) /
                                                   "tests/support/text_encodings.json"));
    // Keeps an empty or truncated table from passing with no checks run.
    ASSERT_GT(table["cases"].size(), 10u);
    for (const Json& c : table["cases"]) {
        const std::string bytes = case_bytes(c["parts"]);
        // The case's "whole" flag says whether the bytes are the entire text. The case name is
        // printed on a mismatch.
        EXPECT_EQ(name_of(text_encoding_of(bytes, c["whole"].get<bool>())),
                  c["encoding"].get<std::string>())
            << c["name"].get<std::string>();
    }
}

// Only the head tells whether a text without a mark looks like UTF-16; the whole of a text read
// whole must be UTF-16 too.
TEST(Utf16, TheHeadLooksAndTheWholeIsChecked) {
    std::string head;
    while (head.size() < kEncodingHeadBytes) head += utf16_bytes("# Scene\n", false);
    EXPECT_EQ(text_encoding_of(head + utf16_bytes("Rain.\n", false), true),
              TextEncoding::Utf16Little);
    // Plain ASCII after a UTF-16 head turns a text read whole into Other, because the whole is
    // checked as UTF-16.
    EXPECT_EQ(text_encoding_of(head + std::string(200, 'x') + "\n", true), TextEncoding::Other);
    // UTF-16 bytes placed after an ASCII head do not make the text UTF-16; the head decides UTF-8.
    EXPECT_EQ(text_encoding_of(
                  std::string(kEncodingHeadBytes, 'a') + utf16_bytes("# Scene\n", false), true),
              TextEncoding::Utf8);
}

}  // namespace
}  // namespace parvel
