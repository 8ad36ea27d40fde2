/*
 * Command arguments are read from JSON text, from a raw byte body, or from an attached binary
 * segment. They are read by key as text, numbers, booleans, lists, records and byte arrays.
 * args_of parses the text and then sets the command name. That name is used only in error messages
 * of the form "invalid args `key` for command `name`: detail", so the parse can fail without one.
 * Errors surface only when a key is read, never at parse time.
 */
#include <gtest/gtest.h>

#include <random>

#include "ipc/args.hpp"
#include "kit/digest.hpp"
#include "kit/error.hpp"
#include "support/command_error.hpp"
#include "support/deep_json.hpp"

namespace parvel {
namespace {

// The default name "cmd" is the one the expected messages in later tests quote.
Args args_of(std::string json, std::string command = "cmd") {
    Args a = Args::from_json(std::move(json));
    a.set_command(std::move(command));
    return a;
}

// The value 18446744073709551615 is 2^64-1 and comes back exact, so unsigned_integer does not pass
// through a double. A null value and an absent key both give nullopt for the optional readers.
TEST(Args, ReadsEachKind) {
    Args a = args_of(R"({"s":"x","n":1.5,"u":7,"b":true,"l":["a","b"],"o":null,"big":18446744073709551615})");
    EXPECT_EQ(a.text("s"), "x");
    EXPECT_EQ(a.number("n"), 1.5);
    EXPECT_EQ(a.number("u"), 7.0);
    EXPECT_EQ(a.unsigned_integer("u"), 7u);
    EXPECT_EQ(a.unsigned_integer("big"), 18446744073709551615ull);
    EXPECT_TRUE(a.boolean("b"));
    EXPECT_EQ(a.text_list("l"), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(a.optional_text("o"), std::nullopt);
    EXPECT_EQ(a.optional_text("absent"), std::nullopt);
    EXPECT_EQ(a.optional_boolean("absent"), std::nullopt);
}

// A missing key and a null value give different messages. A string "1" is never turned into a
// number. For u64, -1 is a value error while 1.5 is a type error. Integer 0 is not a boolean, and
// an object is called a map.
TEST(Args, ErrorsNameKeyAndCommand) {
    Args a = args_of(R"({"workflowId":null,"n":"1","u":-1,"f":1.5,"l":[1],"b":0,"x":{}})", "save_audio_bytes");
    const std::string p = "invalid args `";
    struct Case {
        std::function<void()> read;
        std::string message;
    } cases[] = {
        {[&] { a.text("sourcePath"); },
         p + "sourcePath` for command `save_audio_bytes`: command save_audio_bytes missing required key sourcePath"},
        {[&] { a.text("workflowId"); },
         p + "workflowId` for command `save_audio_bytes`: invalid type: null, expected a string"},
        {[&] { a.number("n"); }, p + "n` for command `save_audio_bytes`: invalid type: string \"1\", expected f64"},
        {[&] { a.unsigned_integer("u"); }, p + "u` for command `save_audio_bytes`: invalid value: integer `-1`, expected u64"},
        {[&] { a.unsigned_integer("f"); }, p + "f` for command `save_audio_bytes`: invalid type: floating point `1.5`, expected u64"},
        {[&] { a.text_list("l"); }, p + "l` for command `save_audio_bytes`: invalid type: integer `1`, expected a string"},
        {[&] { a.boolean("b"); }, p + "b` for command `save_audio_bytes`: invalid type: integer `0`, expected a boolean"},
        {[&] { a.text("x"); }, p + "x` for command `save_audio_bytes`: invalid type: map, expected a string"},
    };
    for (const auto& c : cases) EXPECT_EQ(test::error_of(c.read), c.message);
}

// An empty string counts as a present value. The unknown key's nested arrays, including a "]"
// inside a string, are skipped without upsetting the key scan, and the escaped quote is decoded.
TEST(Args, EmptyTextAcceptedExtraKeysIgnored) {
    Args a = args_of(R"({"ext":"","unknown":{"deep":[1,2,{"x":"]"}]},"name":"n\"ame"})");
    EXPECT_EQ(a.text("ext"), "");
    EXPECT_EQ(a.text("name"), "n\"ame");
}

// Empty text and any value other than an object read as having no keys. Each read reports a
// missing key, not invalid JSON.
TEST(Args, NonObjectHasNoKeys) {
    for (const char* json : {"", "null", "[1,2]", "\"text\""}) {
        Args a = args_of(json, "greet");
        EXPECT_EQ(test::error_of([&] { a.text("name"); }),
                  "invalid args `name` for command `greet`: command greet missing required key name")
            << json;
    }
}

// One JSON value and blanks: anything after it makes the whole argument text invalid.
TEST(Args, NothingButBlanksAfterTheValue) {
    // Anything but blanks after the first complete value makes the whole text invalid, whichever
    // key is asked for. This includes a second value, a stray closer or a trailing comma.
    for (const char* json : {R"({"name":"a"} x)", R"({"name":"a"}})", R"({"name":"a"}{"name":"b"})",
                             R"({"name":"a"},)", "{} x", "{}{}", "null x", "[1] [2]", "\"t\" 1"}) {
        Args a = args_of(json, "greet");
        EXPECT_EQ(test::error_of([&] { a.text("name"); }),
                  "invalid args `name` for command `greet`: invalid JSON arguments")
            << json;
    }
    // Blanks before and after the value, tabs and CR LF included, are allowed.
    EXPECT_EQ(args_of("\t{\"name\":\"a\"} \r\n").text("name"), "a");
}

// Copying or writing a value recurses once per level, so deep values never get that far.
TEST(Args, ValuesNestedTooDeeplyAreRefused) {
    // The depth limit is 512. A deep payload makes even the shallow key "event" fail, so the depth
    // check covers the whole text and not just the key being read. Deep text without the key still
    // gives the depth error rather than a missing-key error. Yet 512 arrays under a key are
    // accepted, so the wrapping object does not push that value over the limit.
    const std::string refused =
        "invalid args `payload` for command `cmd`: JSON nested deeper than 512 levels";
    Args deep = args_of(R"({"event":"e","payload":)" + test::nested_arrays(100000) + "}");
    EXPECT_EQ(test::error_of([&] { deep.json("payload"); }), refused);
    EXPECT_EQ(test::error_of([&] { deep.text("event"); }),
              "invalid args `event` for command `cmd`: JSON nested deeper than 512 levels");
    Args top = args_of(test::nested_arrays(100000));
    EXPECT_EQ(test::error_of([&] { top.json("payload"); }), refused);

    Args at_bound = args_of(R"({"payload":)" + test::nested_arrays(512) + "}");
    EXPECT_TRUE(at_bound.json("payload").is_array());
}

// Built from a raw body, the arguments have no JSON at all. Every key read fails with the
// bytes-payload message.
TEST(Args, RawBodyFailsEveryKey) {
    Args a = Args::from_raw_body({1, 2, 3});
    a.set_command("save_video_bytes");
    EXPECT_EQ(test::error_of([&] { a.text("workflowId"); }),
              "invalid args `workflowId` for command `save_video_bytes`: command save_video_bytes expected a "
              "value for key workflowId but the IPC call used a bytes payload");
}

struct Pair {
    std::string name, value;
};
// The reader for one record. The field list passed beside it gives the order that the array form
// of a record maps to these names.
Pair read_pair(const RecordReader& r) { return {r.text("name"), r.text("value")}; }

// A record may be an object with named fields or an array read in field order, and one list may
// mix both forms. An array record with a missing field reports that field by name.
TEST(Args, RecordsAsObjectsOrArrays) {
    Args a = args_of(R"({"env":[{"name":"A","value":"1"},["B","2"]],"one":["C","3"],"bad":[{"name":"D"}]})");
    const std::vector<std::string_view> fields{"name", "value"};
    auto list = a.record_list<Pair>("env", fields, read_pair);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1].name, "B");
    EXPECT_EQ(list[1].value, "2");
    EXPECT_EQ(a.record<Pair>("one", fields, read_pair).value, "3");
    EXPECT_EQ(a.optional_record<Pair>("absent", fields, read_pair).has_value(), false);
    EXPECT_EQ(test::error_of([&] { a.record_list<Pair>("bad", fields, read_pair); }),
              "invalid args `bad` for command `cmd`: missing field `value`");
}

TEST(Bytes, ParsesIntoBuffer) {
    // Blanks, a tab included, are allowed around elements. An empty array gives an empty buffer.
    Args a = args_of(R"({"bytes":[0, 1,255 ,	10],"empty":[ ]})");
    EXPECT_EQ(a.bytes("bytes"), (Bytes{0, 1, 255, 10}));
    EXPECT_EQ(a.bytes("empty"), Bytes{});
}

// 256, 1000 and -1 are value errors. 1.5 and 1e2 are type errors, and 1e2 is shown as the float
// 100.0. A string, a null or a nested array is a type error per element. A value that is not an
// array is reported as not a sequence.
TEST(Bytes, RejectsAnythingButIntegersUpTo255) {
    const std::string p = "invalid args `bytes` for command `cmd`: ";
    struct Case {
        const char* json;
        std::string message;
    } cases[] = {
        {"[256]", p + "invalid value: integer `256`, expected u8"},
        {"[1,-1]", p + "invalid value: integer `-1`, expected u8"},
        {"[1.5]", p + "invalid type: floating point `1.5`, expected u8"},
        {"[1e2]", p + "invalid type: floating point `100.0`, expected u8"},
        {"[\"1\"]", p + "invalid type: string \"1\", expected u8"},
        {"[null]", p + "invalid type: null, expected u8"},
        {"[[1]]", p + "invalid type: sequence, expected u8"},
        {"[1000]", p + "invalid value: integer `1000`, expected u8"},
        {"\"abc\"", p + "invalid type: string \"abc\", expected a sequence"},
        {"null", p + "invalid type: null, expected a sequence"},
    };
    for (const auto& c : cases) {
        Args a = args_of(std::string(R"({"bytes":)") + c.json + "}");
        EXPECT_EQ(test::error_of([&] { a.bytes("bytes"); }), c.message) << c.json;
    }
    // A leading zero, a trailing comma and a plus sign are not valid JSON numbers or arrays. Only
    // the presence of an error is checked, against the kNoError sentinel.
    for (const char* bad : {"[01]", "[1,]", "[+1]"}) {
        Args a = args_of(std::string(R"({"bytes":)") + bad + "}");
        EXPECT_NE(test::error_of([&] { a.bytes("bytes"); }), test::kNoError) << bad;
    }
}

TEST(Bytes, BinarySegmentReadLikeJson) {
    Args a = args_of(R"({"workflowId":"wf-1"})");
    // A binary segment set under a key is read by bytes() as if it were a JSON array there. The
    // other keys still come from the JSON text.
    a.set_binary("bytes", {9, 8, 7});
    EXPECT_EQ(a.bytes("bytes"), (Bytes{9, 8, 7}));
    EXPECT_EQ(a.text("workflowId"), "wf-1");
}

// After 100000 elements the buffer's capacity equals its size, with no spare room left by growth.
// The last element checks that the whole array was read.
TEST(Bytes, LargeArrayReservesExactly) {
    std::string json = R"({"bytes":[)";
    for (int i = 0; i < 100000; ++i) json += std::to_string(i % 256) + (i + 1 < 100000 ? "," : "");
    json += "]}";
    Args a = args_of(json);
    Bytes b = a.bytes("bytes");
    ASSERT_EQ(b.size(), 100000u);
    EXPECT_EQ(b.capacity(), b.size());
    EXPECT_EQ(b[99999], 99999 % 256);
}

}  // namespace
}  // namespace parvel

namespace parvel {
namespace {

// Values of every shape around long plain stretches: the key scan must find each key's value
// exactly as a full JSON parse does.
TEST(Args, KeyScanAgreesWithAFullParse) {
    // The fixed seed keeps all 200 rounds reproducible. The alphabet holds JSON delimiters, a
    // quote and a backslash, so after dump() escapes them the texts are full of characters a
    // scanner could take for structure.
    std::mt19937 random(7);
    auto word = [&](size_t length) {
        std::string w;
        const std::string alphabet = "ab1 ,:[]{}\\\"x";
        for (size_t i = 0; i < length; ++i) w += alphabet[random() % alphabet.size()];
        return w;
    };
    for (int round = 0; round < 200; ++round) {
        Json doc = Json::object();
        Json bytes = Json::array();
        for (int i = 0; i < static_cast<int>(random() % 100); ++i) bytes.push_back(random() % 256);
        doc["bytes"] = bytes;
        doc["text"] = word(random() % 60);
        doc["nested"] = Json::array({Json::object({{"k", word(random() % 40)}}), Json::array({1, Json::array()})});
        doc["last"] = word(random() % 20);
        Args a = args_of(doc.dump());
        EXPECT_EQ(a.text("text"), doc["text"].get<std::string>());
        EXPECT_EQ(a.json("nested"), doc["nested"]);
        EXPECT_EQ(a.text("last"), doc["last"].get<std::string>());
        EXPECT_EQ(a.bytes("bytes").size(), bytes.size());
    }
}

}  // namespace
}  // namespace parvel

namespace parvel {
namespace {

// The sizes are 0 bytes, 3 bytes and 5 MiB. Every thousandth separator is " , ", which breaks up
// the runs of plain elements. The MD5 returned with the bytes must equal the MD5 of the same bytes
// gathered here.
TEST(Bytes, HashedWhileParsedSmallAndLarge) {
    for (size_t size : {size_t{0}, size_t{3}, size_t{5} << 20}) {
        std::string json = "[";
        std::string raw;
        for (size_t i = 0; i < size; ++i) {
            const unsigned v = (i * 7919) % 256;
            json += std::to_string(v);
            if (i + 1 < size) json += i % 1000 == 0 ? " , " : ",";
            raw += static_cast<char>(v);
        }
        json += "]";
        Args a = args_of(R"({"bytes":)" + json + "}");
        const auto [data, md5] = a.bytes_with_md5("bytes");
        EXPECT_EQ(data.size(), size);
        EXPECT_EQ(md5, md5_hex(raw)) << size;
    }
}

// After over six million valid elements, the error still quotes the offending value 300 exactly.
TEST(Bytes, FaultFarIntoALargeArrayStillNamesTheValue) {
    std::string json = R"({"bytes":[)";
    for (int i = 0; i < (6 << 20); ++i) json += "7,";
    json += "300]}";
    Args a = args_of(json);
    EXPECT_EQ(test::error_of([&] { a.bytes_with_md5("bytes"); }),
              "invalid args `bytes` for command `cmd`: invalid value: integer `300`, expected u8");
}

}  // namespace
}  // namespace parvel
