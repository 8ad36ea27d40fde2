// The bytes reader on long arrays, where most elements take its block path.
#include <gtest/gtest.h>

#include <random>

#include "ipc/args.hpp"
#include "kit/error.hpp"

namespace parvel {
namespace {

std::string read_or_error(std::string_view json) {
    try {
        std::string shown = "ok:";
        for (auto v : parse_byte_array(json, "P: ")) shown += " " + std::to_string(v);
        return shown;
    } catch (const CommandError& e) {
        return e.what();
    }
}

// Long arrays are read in blocks of plain elements; every other shape must be met there exactly
// as in a short array. Each tail follows enough plain elements to be reached by the block reader.
TEST(ByteArrayReader, EveryShapeAfterALongRunOfPlainElements) {
    std::string head = "[";
    std::string plain = "ok:";
    for (int i = 0; i < 40; ++i) {
        head += "1,22,133,";
        plain += " 1 22 133";
    }
    struct Case {
        const char* tail;
        const char* expected;  // the elements after the plain run, or the error
    };
    const Case cases[] = {
        {"7]", "ok: 7"},
        {"7]  \n", "ok: 7"},
        {" 7 ]", "ok: 7"},
        {"255 ,\n 3,4]", "ok: 255 3 4"},
        {"0,0,10,100,200]", "ok: 0 0 10 100 200"},
        {"256]", "P: invalid value: integer `256`, expected u8"},
        {"999,1]", "P: invalid value: integer `999`, expected u8"},
        {"1000]", "P: invalid value: integer `1000`, expected u8"},
        {"-1]", "P: invalid value: integer `-1`, expected u8"},
        {"2.5]", "P: invalid type: floating point `2.5`, expected u8"},
        {"1e2]", "P: invalid type: floating point `100.0`, expected u8"},
        {"01]", "P: invalid JSON value"},
        {"00,1]", "P: invalid JSON value"},
        {",1]", "P: invalid JSON in byte array"},
        {"1,]", "P: invalid JSON in byte array"},
        {"1 2]", "P: expected `,` or `]` in byte array"},
        {"2", "P: invalid value: integer `2`, expected u8"},
        {"2]x", "P: trailing characters after byte array"},
        {"2]]", "P: trailing characters after byte array"},
        {"\"a,b\",1]", "P: invalid type: string \"a,b\", expected u8"},
        {"null,1]", "P: invalid type: null, expected u8"},
        {"true]", "P: invalid type: boolean `true`, expected u8"},
        {"[2,3],4]", "P: invalid type: sequence, expected u8"},
    };
    for (const auto& c : cases) {
        const std::string result = read_or_error(head + c.tail);
        if (std::string_view(c.expected).starts_with("ok:")) {
            EXPECT_EQ(result, plain + (c.expected + 3)) << c.tail;
        } else {
            EXPECT_EQ(result, c.expected) << c.tail;
        }
    }
}

TEST(ByteArrayReader, LongArraysWithAnySpacing) {
    std::mt19937 random(7);
    for (const char* spacing : {"", " ", "\n\t", "  \r\n"}) {
        Bytes expected(100'003);
        for (auto& b : expected) b = static_cast<std::uint8_t>(random());
        std::string json = "[";
        for (size_t i = 0; i < expected.size(); ++i) {
            if (i != 0) json += random() % 3 == 0 ? std::string(spacing) + "," + spacing : ",";
            json += std::to_string(expected[i]);
        }
        json += std::string(spacing) + "]";
        EXPECT_EQ(parse_byte_array(json, "P: "), expected) << "spacing [" << spacing << "]";
    }
}

}  // namespace
}  // namespace parvel
