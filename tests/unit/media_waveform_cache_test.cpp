/*
 * Tests the write_audio_waveform and read_audio_waveform commands, which keep one JSON record per
 * audio digest in the workflow's audio folder, along with audio_waveform_to_json, which fixes the
 * record's text form. A write parses the record into typed fields and stores it again in a fixed
 * key order (md5, duration, sampleRate, peaks). Reads of files written by hand are parsed and
 * written out the same way. The fixture builds raw JSON argument strings, so malformed and
 * mistyped values reach the commands unchanged.
 */
#include "media/audio/waveform_cache.hpp"

#include <gtest/gtest.h>

#include "support/shell_fixture.hpp"
#include "support/test_env.hpp"

namespace parvel {
namespace {

namespace fs = std::filesystem;

// Thirty-two lowercase hex digits, which the commands accept as a digest; the cache file is named
// after it.
const std::string kMd5 = "0123456789abcdef0123456789abcdef";

struct Waveforms : ::testing::Test {
    test::ShellFixture f;
    fs::path workflow = f.data_dir() / "canvases" / "wf-7";
    fs::path audio = workflow / "audio";
    fs::path cache = audio / (kMd5 + ".json");

    // Creates the workflow folder but not its audio folder, so the tests can see which calls
    // create the latter.
    Waveforms() { fs::create_directories(workflow); }  // as the project's creation made it

    Answer write(const std::string& waveform, const std::string& id = "wf-7") {
        // The waveform is spliced in unquoted, so the argument can be any JSON value, wrong types
        // included.
        return f.call("write_audio_waveform",
                      R"({"workflowId":")" + id + R"(","waveform":)" + waveform + "}");
    }
    Answer read(const std::string& md5 = kMd5, const std::string& id = "wf-7") {
        return f.call("read_audio_waveform",
                      R"({"workflowId":")" + id + R"(","md5":")" + md5 + R"("})");
    }
};

// Puts md5 first, followed by the given fields, which matches the order in which records are
// stored.
std::string record(const std::string& md5, const std::string& rest) {
    return R"({"md5":")" + md5 + R"(",)" + rest + "}";
}

void expect_json(const Answer& a, const std::string& text) {
    ASSERT_EQ(a.kind, Answer::Kind::Json) << a.text;
    EXPECT_EQ(a.text, text);
}

void expect_error(const Answer& a, const std::string& text) {
    ASSERT_EQ(a.kind, Answer::Kind::Error) << a.text;
    EXPECT_EQ(a.text, text);
}

// A write answers "null" and stores the canonical text, which a read returns byte for byte. The
// values include the u32 maximum 4294967295 for the rate and the float maximum for a peak.
TEST_F(Waveforms, RoundTripsByteForByte) {
    const std::string cases[] = {
        record(kMd5,
               R"("duration":3.5,"sampleRate":44100,"peaks":[0.5,0.1,0,1,-0.25,1e-07,0.123456])"),
        record(kMd5, R"("duration":0,"sampleRate":0,"peaks":[])"),
        record(kMd5, R"("duration":1234.5678,"sampleRate":4294967295,"peaks":[3.4028235e+38])"),
    };
    for (const auto& text : cases) {
        SCOPED_TRACE(text);
        expect_json(write(text), "null");
        EXPECT_EQ(test::read_file(cache), text);
        expect_json(read(), text);
    }
    EXPECT_EQ(fs::directory_iterator(audio)->path(), cache);  // nothing else left behind
}

// Reading a digest that was never written gives "null", and the read creates no folder.
TEST_F(Waveforms, NothingStoredReadsAsNullAndCreatesNothing) {
    expect_json(read(), "null");
    EXPECT_FALSE(fs::exists(audio));
}

// The workflow's folder is made by the project's creation only: a waveform written after the
// project was deleted does not bring it back.
TEST_F(Waveforms, WriteCreatesTheAudioFolderOfAWorkflowThatHasOne) {
    // The first write creates the audio folder inside the existing workflow folder.
    const std::string waveform = record(kMd5, R"("duration":1,"sampleRate":8000,"peaks":[0.5])");
    expect_json(write(waveform), "null");
    EXPECT_TRUE(fs::is_regular_file(cache));

    fs::remove_all(workflow);
    const Answer refused = write(waveform);
    EXPECT_EQ(refused.kind, Answer::Kind::Error);
    // Once the workflow folder is gone, the write fails with the OS error for a missing path
    // instead of recreating it.
    EXPECT_NE(refused.text.find("(os error 2)"), std::string::npos) << refused.text;
    EXPECT_FALSE(fs::exists(workflow));
}

TEST_F(Waveforms, ReadsTheRecordAsAnArrayOrAnObjectInAnyOrder) {
    const std::string canonical =
        record(kMd5, R"("duration":2.5,"sampleRate":44100,"peaks":[0.5])");
    // The array form lists the fields in record order, while the object form below takes any order
    // and ignores unknown keys. Both store the same canonical text.
    expect_json(write(R"([")" + kMd5 + R"(",2.5,44100,[0.5]])"), "null");
    EXPECT_EQ(test::read_file(cache), canonical);
    expect_json(write(R"({"peaks":[0.5],"extra":true,"sampleRate":44100,"duration":2.5,"md5":")" +
                      kMd5 + R"("})"),
                "null");
    EXPECT_EQ(test::read_file(cache), canonical);
}

TEST_F(Waveforms, RefusesMistypedFields) {
    // Each reason names the offending value and the expected type. 4.41e4 is refused as a float
    // even though its value is whole, and 4294967296 is one past the u32 maximum.
    const std::string prefix = "invalid args `waveform` for command `write_audio_waveform`: ";
    struct Case {
        std::string rest, reason;
    } cases[] = {
        {R"("duration":1,"sampleRate":44100.5,"peaks":[])",
         "invalid type: floating point `44100.5`, expected u32"},
        {R"("duration":1,"sampleRate":-1,"peaks":[])", "invalid value: integer `-1`, expected u32"},
        {R"("duration":1,"sampleRate":4294967296,"peaks":[])",
         "invalid value: integer `4294967296`, expected u32"},
        {R"("duration":1,"sampleRate":4.41e4,"peaks":[])",
         "invalid type: floating point `44100.0`, expected u32"},
        {R"("duration":null,"sampleRate":1,"peaks":[])", "invalid type: null, expected f64"},
        {R"("duration":1,"sampleRate":1,"peaks":[0.5,null])", "invalid type: null, expected f32"},
        {R"("duration":1,"sampleRate":1,"peaks":"x")",
         "invalid type: string \"x\", expected a sequence"},
        {R"("duration":1,"sampleRate":1)", "missing field `peaks`"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rest);
        expect_error(write(record(kMd5, c.rest)), prefix + c.reason);
    }
    // None of the refused writes created the audio folder.
    EXPECT_FALSE(fs::exists(audio));
}

// Magnitudes beyond the float range, even -1e300, are clamped to ±3.4028235e+38 rather than
// refused.
TEST_F(Waveforms, PeaksBeyondAFloatAreHeldAtItsLimit) {
    expect_json(write(record(kMd5, R"("duration":1,"sampleRate":1,"peaks":[1e39,-1e300,0.5])")),
                "null");
    expect_json(
        read(),
        record(kMd5, R"("duration":1,"sampleRate":1,"peaks":[3.4028235e+38,-3.4028235e+38,0.5])"));
}

// The workflow id is checked first, and then the digest. Path-like text, 31 characters, a non-hex
// letter and the empty string are all refused, and no folder is created for any of them.
TEST_F(Waveforms, ChecksIdAndDigestBeforeTouchingFiles) {
    const std::string good = record(kMd5, R"("duration":1,"sampleRate":1,"peaks":[])");
    expect_error(write(good, "wf-x"), "非法的 workflow_id");
    expect_error(read(kMd5, "wf-x"), "非法的 workflow_id");
    for (const std::string& bad :
         {std::string("../../escape"), std::string(31, 'a'), std::string(32, 'g'), std::string()}) {
        SCOPED_TRACE(bad);
        expect_error(write(record(bad, R"("duration":1,"sampleRate":1,"peaks":[])")), "非法的 md5");
        expect_error(read(bad), "非法的 md5");
    }
    EXPECT_FALSE(fs::exists(audio));
}

// An uppercase digest writes to the same lowercase file name, and reads with either case find it,
// but the stored record keeps md5 as it was written.
TEST_F(Waveforms, DigestCaseDoesNotSplitTheCache) {
    std::string upper = kMd5;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const std::string text = record(upper, R"("duration":1,"sampleRate":1,"peaks":[])");
    expect_json(write(text), "null");
    EXPECT_EQ(test::read_file(cache), text);
    expect_json(read(upper), text);
    expect_json(read(kMd5), text);
}

// Hand-written files are re-serialised. Whitespace, key order and an "md5" nested in another
// object do not matter, but a second top-level md5 is refused.
TEST_F(Waveforms, ReadsCacheFilesWrittenByHand) {
    struct Case {
        std::string content;
        Answer::Kind kind;
        std::string answer;
    } cases[] = {
        {" {\n \"peaks\" : [ 1 , 0.25 ] , \"other\" : {\"md5\": 1},\"sampleRate\":44100, "
         "\"duration\": 3,\n"
         "\"md5\":\"" +
             kMd5 + "\" }\n",
         Answer::Kind::Json, record(kMd5, R"("duration":3,"sampleRate":44100,"peaks":[1,0.25])")},
        {record(kMd5, R"("duration":1,"sampleRate":1,"peaks":["x"])"), Answer::Kind::Error,
         "解析音波文件失败: invalid type: string \"x\", expected f32"},
        {record(kMd5, R"("md5":"again","duration":1,"sampleRate":1,"peaks":[])"),
         Answer::Kind::Error, "解析音波文件失败: duplicate field `md5`"},
        {record(kMd5, R"("duration":1,"sampleRate":1,"peaks":[]} x)"), Answer::Kind::Error, ""},
        {"", Answer::Kind::Error, ""},
        {"\xff\xfe", Answer::Kind::Error, "读取音波文件失败: stream did not contain valid UTF-8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content);
        test::write_file(cache, c.content);
        const Answer a = read();
        ASSERT_EQ(a.kind, c.kind) << a.text;
        // An empty expected answer means a parse error whose wording varies, so only the prefix
        // and the position in the message are checked.
        if (!c.answer.empty()) {
            EXPECT_EQ(a.text, c.answer);
        } else {
            EXPECT_TRUE(a.text.starts_with("解析音波文件失败: ")) << a.text;
            EXPECT_NE(a.text.find("line 1, column"), std::string::npos) << a.text;
        }
    }
    fs::remove(cache);
    fs::create_directories(cache);
    // A directory at the cache path fails at the read step with the OS error for a directory, not
    // at parsing.
    expect_error(read(), "读取音波文件失败: Is a directory (os error 21)");
}

// Peaks print in their shortest single-precision form, so 1/3f is 0.33333334, and -0.0f keeps its
// sign as -0, while duration prints as a double.
TEST(WaveformJson, WritesPeaksInTheirShortestFloatForm) {
    AudioWaveform w{"m", 0.1, 48000, {0.1f, 1.0f / 3.0f, -0.0f}};
    EXPECT_EQ(audio_waveform_to_json(w),
              R"({"md5":"m","duration":0.1,"sampleRate":48000,"peaks":[0.1,0.33333334,-0]})");
}

}  // namespace
}  // namespace parvel
