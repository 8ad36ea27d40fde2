// The bytes reader behind every `bytes` argument: results and error texts for each shape of
// input, and long arrays that cross every path of the reader.
#include <gtest/gtest.h>

#include <random>

#include "ipc/args.hpp"
#include "kit/error.hpp"

namespace parvel {
namespace {

// Folds success and failure into one string, "ok:" followed by each byte or the CommandError text,
// so a single comparison checks either outcome; the "P: " prefix given to parse_byte_array starts
// every error text.
std::string read_or_error(std::string_view json) {
    try {
        std::string shown = "ok:";
        for (auto v : parse_byte_array(json, "P: ")) shown += " " + std::to_string(v);
        return shown;
    } catch (const CommandError& e) {
        return e.what();
    }
}

TEST(ByteArrayReader, ResultsAndErrorsForEachShape) {
    struct Case {
        const char* json;
        const char* expected;
    };
    // From the table: integers outside 0..255 are named in the error, and "-0" is reported as `0`.
    // Any number with a fraction or an exponent counts as floating point even when whole, with 1e2
    // shown as `100.0`. A leading zero is an invalid JSON value. An empty slot or a trailing comma
    // is invalid JSON in the array. A non-array top level, or a non-number element, is named by
    // its type.
    const Case cases[] = {
        {"[]", "ok:"},
        {" [ ] ", "ok:"},
        {"[0]", "ok: 0"},
        {"[255]", "ok: 255"},
        {"[1,2,3]", "ok: 1 2 3"},
        {"[ 1 , 2 ,3 ]", "ok: 1 2 3"},
        {"[\n1,\t2]\n", "ok: 1 2"},
        {"[0,0]", "ok: 0 0"},
        {"[7]  ", "ok: 7"},
        {"[10,200,99,5,0,255]", "ok: 10 200 99 5 0 255"},
        {"[256]", "P: invalid value: integer `256`, expected u8"},
        {"[1,2,300]", "P: invalid value: integer `300`, expected u8"},
        {"[999]", "P: invalid value: integer `999`, expected u8"},
        {"[1000]", "P: invalid value: integer `1000`, expected u8"},
        {"[-1]", "P: invalid value: integer `-1`, expected u8"},
        {"[1, -0]", "P: invalid value: integer `0`, expected u8"},
        {"[2.5]", "P: invalid type: floating point `2.5`, expected u8"},
        {"[1,2.0]", "P: invalid type: floating point `2.0`, expected u8"},
        {"[1e2]", "P: invalid type: floating point `100.0`, expected u8"},
        {"[01]", "P: invalid JSON value"},
        {"[00]", "P: invalid JSON value"},
        {"[1,]", "P: invalid JSON in byte array"},
        {"[12,34,]", "P: invalid JSON in byte array"},
        {"[,1]", "P: invalid JSON in byte array"},
        {"[1,,2]", "P: invalid JSON in byte array"},
        {"[", "P: invalid JSON in byte array"},
        {"[1 2]", "P: expected `,` or `]` in byte array"},
        {"[1,2", "P: invalid value: integer `2`, expected u8"},
        {"[1,2,3", "P: invalid value: integer `3`, expected u8"},
        {"[1,2]x", "P: trailing characters after byte array"},
        {"[1,2]]", "P: trailing characters after byte array"},
        {"{}", "P: invalid type: map, expected a sequence"},
        {"null", "P: invalid type: null, expected a sequence"},
        {"\"x\"", "P: invalid type: string \"x\", expected a sequence"},
        {"x", "P: invalid JSON value"},
        {"", "P: invalid JSON value"},
        {"[\"a\"]", "P: invalid type: string \"a\", expected u8"},
        {"[1,\"2\"]", "P: invalid type: string \"2\", expected u8"},
        {"[null]", "P: invalid type: null, expected u8"},
        {"[true]", "P: invalid type: boolean `true`, expected u8"},
        {"[1,[2]]", "P: invalid type: sequence, expected u8"},
    };
    // Each failing case prints its JSON input.
    for (const auto& c : cases) EXPECT_EQ(read_or_error(c.json), c.expected) << c.json;
}

TEST(ByteArrayReader, LongArraysWithAnySpacing) {
    // A fixed seed makes the bytes and the placement of spacing the same on every run.
    std::mt19937 random(7);
    // The spacings include nothing at all, a plain space and mixes of tab, carriage return and
    // newline.
    for (const char* spacing : {"", " ", "\n\t", "  \r\n"}) {
        // 100,003 bytes: long arrays that cross every path of the reader.
        Bytes expected(100'003);
        for (auto& b : expected) b = static_cast<std::uint8_t>(random());
        std::string json = "[";
        for (size_t i = 0; i < expected.size(); ++i) {
            // About one comma in three gets the spacing on both sides, so spaced and tight
            // separators mix within one array.
            if (i != 0) json += random() % 3 == 0 ? std::string(spacing) + "," + spacing : ",";
            json += std::to_string(expected[i]);
        }
        json += std::string(spacing) + "]";
        EXPECT_EQ(parse_byte_array(json, "P: "), expected) << "spacing [" << spacing << "]";
    }
}

TEST(ByteArrayReader, AnErrorDeepInALongArrayIsFound) {
    std::string json = "[";
    // 30,000 valid values come first, so each error below sits at the very end of a long input.
    for (int i = 0; i < 10'000; ++i) json += "1,22,133,";
    EXPECT_EQ(read_or_error(json + "256]"), "P: invalid value: integer `256`, expected u8");
    EXPECT_EQ(read_or_error(json + "07]"), "P: invalid JSON value");
    // An array with no closing bracket reports its last number as an out-of-range integer, the
    // same text as the short "[1,2" case.
    EXPECT_EQ(read_or_error(json + "5"), "P: invalid value: integer `5`, expected u8");
}

}  // namespace
}  // namespace parvel
