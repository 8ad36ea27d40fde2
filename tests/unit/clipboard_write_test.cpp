// write_clipboard_payload and write_clipboard_file_paths: which tier lands on the clipboard,
// with which formats, and what each tier prints.
#include <gtest/gtest.h>

#include "clipboard_fixture.hpp"
#include "platform/clipboard_blocks.hpp"

namespace parvel {
namespace {

namespace fs = std::filesystem;
using platform::ClipboardFormat;
using platform::kFormatDib;
using platform::kFormatFileDrop;
using platform::kFormatUnicodeText;

constexpr ClipboardFormat kPayload = 0xc000;  // the first name registered on a fresh clipboard
const std::string kJson = R"({"nodes":[1]})";

// Helpers here build write_clipboard_payload arguments from real files and read back which formats
// and paths landed on the fixture's clipboard.
class WriteClipboard : public test::ClipboardTest {
  public:  // the tier table's lambdas call these
    void SetUp() override {
        ClipboardTest::SetUp();
        ASSERT_EQ(clipboard->register_format("com.norvane.parvel2-nodes-v1"), kPayload);
    }

    std::string stored(const std::string& name, const std::string& content = "data") {
        const fs::path path = shell.dir / "store" / name;
        test::write_file(path, content);
        return path.string();
    }
    // Registers the stored file with the fixture's decoder as a 1×1 image whose single pixel bytes
    // are {0, 0, 255, 255}; a stored file not registered this way is treated as undecodable.
    std::string image(const std::string& name) {
        const std::string path = stored(name);
        decoder->add(path, {1, 1, {0, 0, 255, 255}});
        return path;
    }
    // An empty name leaves the "name" key out, so the staged name falls back to the source's stem.
    static std::string file_arg(const std::string& path, const std::string& name = "") {
        Json file = {{"path", path}};
        if (!name.empty()) file["name"] = name;
        return file.dump();
    }

    // Always sends kJson under "json" and appends any extra keys after a comma, so write() with no
    // keys sends the json-only form.
    Answer write(const std::string& extra_keys = "") {
        const std::string json_key = "\"json\":" + Json(kJson).dump();
        return shell.call("write_clipboard_payload",
                          "{" + json_key + (extra_keys.empty() ? "" : "," + extra_keys) + "}");
    }

    // The tier tests compare these lists exactly, so both the set of formats and the order
    // formats() reports them in matter.
    std::vector<ClipboardFormat> ids() const {
        std::vector<ClipboardFormat> ids;
        for (const auto& [id, bytes] : clipboard->formats()) ids.push_back(id);
        return ids;
    }
    // Decodes the file-drop block back to UTF-8 paths; without a file drop on the clipboard the
    // list is empty.
    std::vector<std::string> dropped() const {
        std::vector<std::string> paths;
        auto block = clipboard->data(kFormatFileDrop);
        if (!block) return paths;
        for (const auto& p : platform::dropfiles_paths(*block))
            paths.push_back(platform::utf8_of(p));
        return paths;
    }
    std::string staged(const std::string& name) const { return (stage_dir() / name).string(); }
};

// A successful write command answers JSON null; the answer text is streamed so an error message
// shows up in the failure.
void expect_null(const Answer& answer) {
    EXPECT_EQ(answer.kind, Answer::Kind::Json) << answer.text;
    EXPECT_EQ(answer.text, "null");
}

// With json alone the payload file is written and dropped as the only format, and this fallback
// prints no line.
TEST_F(WriteClipboard, OnlyJsonPutsThePayloadFileOnTheClipboardWithoutALine) {
    expect_null(write());
    EXPECT_EQ(test::read_file(payload_path()), kJson);
    EXPECT_EQ(ids(), std::vector<ClipboardFormat>{kFormatFileDrop});
    EXPECT_EQ(dropped(), std::vector<std::string>{payload_path().string()});
    EXPECT_TRUE(lines().empty());
}

// Each case triggers one tier and expects its formats in placing order, exactly one log line, and
// the staged names in the file drop. The image named "Sunset.PNG" over "f00d.png" stages as
// "Sunset.png" because the extension comes from the source; the audio without a name keeps
// "a.wav". The text file is sent as a two-element [path, name] array, which the argument reader
// accepts as well as the object form.
TEST_F(WriteClipboard, EachTierPlacesItsFormatsAndPrintsItsLine) {
    struct Case {
        const char* what;
        std::function<std::string(WriteClipboard&)> keys;
        std::vector<ClipboardFormat> formats;
        std::string line;
        std::vector<std::string> dropped;  // staged names
    };
    const std::vector<Case> cases = {
        {"payload only",
         [](auto&) { return std::string(R"("payloadOnly":true)"); },
         {kPayload},
         "[clipboard] 空白节点档:仅自定义载荷格式(外部粘不到)",
         {}},
        {"image",
         [](auto& t) { return R"("imageFile":)" + file_arg(t.image("f00d.png"), "Sunset.PNG"); },
         {kFormatDib, kPayload, kFormatFileDrop},
         "[clipboard] 单图片档:CF_DIB + 自定义载荷格式 + CF_HDROP(真图)",
         {"Sunset.png"}},
        {"video",
         [](auto& t) { return R"("videoFile":)" + file_arg(t.stored("v.mp4"), "Clip"); },
         {kFormatFileDrop, kPayload},
         "[clipboard] 单视频档:CF_HDROP(真视频)+ 自定义载荷格式",
         {"Clip.mp4"}},
        {"audio",
         [](auto& t) { return R"("audioFile":)" + file_arg(t.stored("a.wav")); },
         {kFormatFileDrop, kPayload},
         "[clipboard] 单音频档:CF_HDROP(真音频)+ 自定义载荷格式",
         {"a.wav"}},
        {"text file",
         [](auto& t) {
             return R"("textFile":[)" + Json(t.stored("s.txt")).dump() + R"(,"Script"])";
         },
         {kFormatFileDrop, kPayload},
         "[clipboard] 文件态文本档:CF_HDROP(脚本文件)+ 自定义载荷格式",
         {"Script.txt"}},
        {"inline text",
         [](auto&) { return std::string(R"("textValue":"hi")"); },
         {kFormatUnicodeText, kPayload},
         "[clipboard] 内联文本档:CF_UNICODETEXT + 自定义载荷格式",
         {}},
        {"several files",
         [](auto& t) {
             return R"("files":[)" + file_arg(t.stored("1.png"), "one") + "," +
                    file_arg(t.stored("2.mp4"), "two") + "]";
         },
         {kFormatFileDrop, kPayload},
         "[clipboard] 多选档:CF_HDROP(2 个真文件)+ 自定义载荷格式",
         {"one.png", "two.mp4"}},
    };
    // SCOPED_TRACE labels failures with the case, and clearing the clipboard and the lines per
    // case keeps each expected line list to this tier's single line.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        clipboard->clear();
        clear_lines();
        expect_null(write(c.keys(*this)));
        EXPECT_EQ(ids(), c.formats);
        EXPECT_EQ(lines(), std::vector<std::string>{c.line});
        std::vector<std::string> expected_drop;
        for (const auto& name : c.dropped) expected_drop.push_back(staged(name));
        EXPECT_EQ(dropped(), expected_drop);
        // The custom format is checked only where the tier places it, and then it must hold kJson
        // byte for byte.
        if (std::find(c.formats.begin(), c.formats.end(), kPayload) != c.formats.end()) {
            EXPECT_EQ(clipboard->data(kPayload), test::bytes_of(kJson));
        }
    }
}

// 44 bytes are a 40-byte bitmap header plus one 4-byte pixel, so byte 40 is the first byte of the
// only pixel.
TEST_F(WriteClipboard, ImageTierPlacesTheBitmapOfTheImage) {
    expect_null(write(R"("imageFile":)" + file_arg(image("red.png"))));
    EXPECT_EQ(clipboard->data(kFormatDib)->size(), 44u);
    EXPECT_EQ(clipboard->data(kFormatDib)->at(40), 255) << "blue channel of the blue pixel";
}

// payloadOnly takes precedence over the image: the decoder is never asked for the size and no
// staging folder is created.
TEST_F(WriteClipboard, PayloadOnlyWinsOverAnImageWhichIsNeitherDecodedNorStaged) {
    expect_null(write(R"("payloadOnly":true,"imageFile":)" + file_arg(image("i.png"))));
    EXPECT_EQ(ids(), std::vector<ClipboardFormat>{kPayload});
    EXPECT_EQ(decoder->size_reads(), 0);
    EXPECT_FALSE(fs::exists(stage_dir()));
}

// Every key is present but false, empty, blank or null, and blank paths such as "   " or "\t"
// count as absent, so each tier is skipped silently down to the payload file drop.
TEST_F(WriteClipboard, SkippedTiersPrintNothing) {
    const std::string keys = R"("payloadOnly":false,"imageFile":{"path":"   "},"textValue":"",)"
                             R"("files":[],"videoFile":null,"audioFile":{"path":"\t","name":"x"})";
    expect_null(write(keys));
    EXPECT_TRUE(lines().empty());
    EXPECT_EQ(ids(), std::vector<ClipboardFormat>{kFormatFileDrop});
    EXPECT_EQ(decoder->size_reads(), 0);
}

// An image that fails to decode logs one line and falls to the next tier before any staging
// happens. A single blank is a usable textValue, unlike the empty one above, and it is placed as
// UTF-16 with a NUL terminator: 0x20 0x00 then 0x00 0x00.
TEST_F(WriteClipboard, UndecodableImageFallsThroughWithoutStaging) {
    const std::string bad = stored("broken.png");
    expect_null(write(R"("imageFile":)" + file_arg(bad) + R"(,"textValue":" ")"));
    EXPECT_EQ(
        lines(),
        (std::vector<std::string>{
            "[clipboard] CF_DIB 位图构建失败,回退载荷文件档:图片解码失败(not an image):" + bad,
            "[clipboard] 内联文本档:CF_UNICODETEXT + 自定义载荷格式"}));
    EXPECT_FALSE(fs::exists(stage_dir()));
    EXPECT_EQ(clipboard->data(kFormatUnicodeText), (Bytes{0x20, 0, 0, 0})) << "a blank and a NUL";
}

// A failing mandatory format abandons the whole tier with a line naming the format's numeric id,
// and the next tier (video) runs its own staging, which replaces the image's.
TEST_F(WriteClipboard, FailingMandatoryFormatFallsToTheNextTier) {
    clipboard->fail_placing(kFormatDib);
    expect_null(write(R"("imageFile":)" + file_arg(image("i.png")) + R"(,"videoFile":)" +
                      file_arg(stored("v.mp4"))));
    EXPECT_EQ(lines(),
              (std::vector<std::string>{
                  "[clipboard] 图片三格式写入失败,回退载荷文件档:SetClipboardData 失败(格式 8)",
                  "[clipboard] 单视频档:CF_HDROP(真视频)+ 自定义载荷格式"}));
    EXPECT_EQ(dropped(), std::vector<std::string>{staged("v.mp4")})
        << "the video staging replaced the image's";
    EXPECT_FALSE(fs::exists(stage_dir() / "i.png"));
}

// A failing extra format only logs its decimal id (49152 is 0xc000) and leaves the tier standing,
// so only the file drop remains on the clipboard.
TEST_F(WriteClipboard, FailingExtraFormatStillCountsAsTheTier) {
    clipboard->fail_placing(kPayload);
    expect_null(write(R"("videoFile":)" + file_arg(stored("v.mp4"))));
    EXPECT_EQ(lines(), (std::vector<std::string>{
                           "[clipboard] 附加格式 49152 挂载失败(保底格式不受影响):SetClipboardData "
                           "失败(格式 49152)",
                           "[clipboard] 单视频档:CF_HDROP(真视频)+ 自定义载荷格式"}));
    EXPECT_EQ(ids(), std::vector<ClipboardFormat>{kFormatFileDrop});
}

// Per the test name, a zero-length payload cannot be locked, so payloadOnly falls back to the
// payload file tier, and that file is written empty.
TEST_F(WriteClipboard, EmptyPayloadCannotBeLockedSoThePayloadFileIsDropped) {
    expect_null(shell.call("write_clipboard_payload", R"({"json":"","payloadOnly":true})"));
    EXPECT_EQ(lines(),
              std::vector<std::string>{
                  "[clipboard] 仅载荷写入失败,回退载荷文件档:GlobalLock 失败(格式 49152)"});
    EXPECT_EQ(dropped(), std::vector<std::string>{payload_path().string()});
    EXPECT_EQ(test::read_file(payload_path()), "");
}

// The test expects id 0x20 to count as a failed registration, so each tier needing the custom
// format logs that failure without opening the clipboard, and the payload file tier ends up alone.
TEST_F(WriteClipboard, FailedRegistrationFailsEveryPayloadTierBeforeTheClipboardIsTouched) {
    clipboard->override_registration("com.norvane.parvel2-nodes-v1", 0x20);
    expect_null(write(R"("payloadOnly":true,"textValue":"t")"));
    EXPECT_EQ(lines(),
              (std::vector<std::string>{
                  "[clipboard] 仅载荷写入失败,回退载荷文件档:自定义载荷格式注册失败",
                  "[clipboard] 内联文本两格式写入失败,回退载荷文件档:自定义载荷格式注册失败"}));
    EXPECT_EQ(ids(), std::vector<ClipboardFormat>{kFormatFileDrop});
}

// With the clipboard held, each attempted tier logs in order (payload only, video, files), and the
// final payload file tier fails too, so the command answers with an error while the other
// program's text stays.
TEST_F(WriteClipboard, HeldClipboardFailsEveryTierAndTheCommand) {
    clipboard->put(kFormatUnicodeText, platform::unicode_text_block(u"theirs"));
    clipboard->hold(true);
    const Answer answer = write(R"("payloadOnly":true,"videoFile":)" + file_arg(stored("v.mp4")) +
                                R"(,"files":[)" + file_arg(stored("f.txt")) + "]");
    EXPECT_EQ(answer.kind, Answer::Kind::Error);
    EXPECT_EQ(answer.text, "打开剪贴板失败(可能被其它进程持有)");
    EXPECT_EQ(
        lines(),
        (std::vector<std::string>{
            "[clipboard] 仅载荷写入失败,回退载荷文件档:打开剪贴板失败(可能被其它进程持有)",
            "[clipboard] 视频两格式写入失败,回退载荷文件档:打开剪贴板失败(可能被其它进程持有)",
            "[clipboard] 多文件两格式写入失败,回退载荷文件档:打开剪贴板失败(可能被其它进程持有)"}));
    EXPECT_EQ(ids(), std::vector<ClipboardFormat>{kFormatUnicodeText});
    // The payload file exists even though the command failed, because it is written before any
    // tier runs.
    EXPECT_EQ(test::read_file(payload_path()), kJson) << "the payload file is written first";
}

// When data_dir()/clipboard is a file, the payload folder cannot be created and the command errors
// before any tier: no line, and the clipboard is untouched.
TEST_F(WriteClipboard, UncreatablePayloadFolderEndsTheCommandBeforeAnyTier) {
    test::write_file(shell.data_dir() / "clipboard", "a file where the folder belongs");
    clipboard->put(kFormatUnicodeText, platform::unicode_text_block(u"theirs"));
    const Answer answer = write(R"("textValue":"t")");
    EXPECT_EQ(answer.kind, Answer::Kind::Error);
    EXPECT_EQ(answer.text, "创建剪贴板目录失败: Not a directory (os error 20)");
    EXPECT_EQ(ids(), std::vector<ClipboardFormat>{kFormatUnicodeText});
    EXPECT_TRUE(lines().empty());
}

// Without a data folder the payload file cannot be written, so the command errors and nothing is
// placed.
TEST_F(WriteClipboard, UnresolvableDataFolderCannotWriteThePayload) {
    shell.shell.set_app_data_dir(std::nullopt, "no data folder");
    const Answer answer = write();
    EXPECT_EQ(answer.kind, Answer::Kind::Error);
    EXPECT_EQ(answer.text, "写剪贴板载荷失败: No such file or directory (os error 2)");
    EXPECT_TRUE(clipboard->formats().empty());
}

// Each argument error names the offending key, and the length error shows a ClipboardFile may be a
// two-element array; no payload file appears, so arguments are checked before the job starts.
TEST_F(WriteClipboard, ClipboardFileArgumentsNameTheirRecord) {
    struct Case {
        std::string keys;
        std::string error;
    };
    const std::string prefix = "invalid args `imageFile` for command `write_clipboard_payload`: ";
    const Case cases[] = {
        {R"("imageFile":"x.png")",
         prefix + R"(invalid type: string "x.png", expected struct ClipboardFile)"},
        {R"("imageFile":[])",
         prefix + "invalid length 0, expected struct ClipboardFile with 2 elements"},
        {R"("imageFile":{"name":"n"})", prefix + "missing field `path`"},
        {R"("files":[{"path":"a"},7])",
         "invalid args `files` for command `write_clipboard_payload`: invalid type: integer `7`, "
         "expected struct ClipboardFile"},
        {R"("files":{"path":"a"})",
         "invalid args `files` for command `write_clipboard_payload`: invalid type: map, expected "
         "a sequence"},
    };
    for (const auto& c : cases) {
        const Answer answer = write(c.keys);
        EXPECT_EQ(answer.kind, Answer::Kind::Error) << c.keys;
        EXPECT_EQ(answer.text, c.error);
    }
    EXPECT_FALSE(fs::exists(payload_path())) << "arguments are checked before the job";
}

// Keys are read in the command's own order, not the object's: a missing json is reported before
// three bad values, and once json is present imageFile is reported ahead of files and textValue.
TEST_F(WriteClipboard, ArgumentsAreReadInOrderSoTheFirstBadOneIsReported) {
    const Answer answer =
        shell.call("write_clipboard_payload", R"({"files":5,"textValue":3,"imageFile":1})");
    EXPECT_EQ(answer.text,
              "invalid args `json` for command `write_clipboard_payload`: command "
              "write_clipboard_payload missing required key json");
    const Answer second = write(R"("files":5,"textValue":3,"imageFile":1)");
    EXPECT_EQ(second.text,
              "invalid args `imageFile` for command `write_clipboard_payload`: invalid type: "
              "integer `1`, expected struct ClipboardFile");
}

// Reuses WriteClipboard's helpers and its SetUp, which registers the payload format.
class WriteFilePaths : public WriteClipboard {};

// The two entries named "clip" get clash numbers, and the third, a [path, null] array, keeps its
// stem "3.txt"; only a file drop is placed and no payload file is written.
TEST_F(WriteFilePaths, ThreeFilesGoOnTheClipboardAsAFileDropAlone) {
    const std::string files = "[" + file_arg(stored("1.mp4"), "clip") + "," +
                              file_arg(stored("2.mp4"), "clip") + "," + "[" +
                              Json(stored("3.txt")).dump() + ",null]]";
    expect_null(shell.call("write_clipboard_file_paths", R"({"files":)" + files + "}"));
    EXPECT_EQ(lines(), std::vector<std::string>{"[clipboard] 已写入 CF_HDROP:3 个文件路径"});
    EXPECT_EQ(ids(), std::vector<ClipboardFormat>{kFormatFileDrop});
    EXPECT_EQ(dropped(), (std::vector<std::string>{staged("clip.mp4"), staged("clip (2).mp4"),
                                                   staged("3.txt")}));
    EXPECT_FALSE(fs::exists(payload_path())) << "no payload file for plain paths";
}

// An empty list still empties the staging folder, leaving it present but empty, before the command
// fails.
TEST_F(WriteFilePaths, EmptyListEmptiesTheStagingFolderAndFails) {
    test::write_file(stage_dir() / "old.png", "x");
    const Answer answer = shell.call("write_clipboard_file_paths", R"({"files":[]})");
    EXPECT_EQ(answer.kind, Answer::Kind::Error);
    EXPECT_EQ(answer.text, "没有要复制的文件路径");
    EXPECT_TRUE(fs::is_directory(stage_dir()));
    EXPECT_TRUE(fs::is_empty(stage_dir()));
}

// A list of only blank paths, a held clipboard and a missing "files" key each surface as the
// command's error answer.
TEST_F(WriteFilePaths, BlankPathsAndAHeldClipboardAreTheCommandsErrors) {
    const Answer blank = shell.call("write_clipboard_file_paths", R"({"files":[{"path":"  "}]})");
    EXPECT_EQ(blank.text, "没有有效的文件路径");
    clipboard->hold(true);
    const Answer held = shell.call("write_clipboard_file_paths",
                                   R"({"files":[{"path":)" + Json(stored("a.txt")).dump() + "}]}");
    EXPECT_EQ(held.kind, Answer::Kind::Error);
    EXPECT_EQ(held.text, "打开剪贴板失败(可能被其它进程持有)");
    const Answer missing = shell.call("write_clipboard_file_paths", "{}");
    EXPECT_EQ(missing.text,
              "invalid args `files` for command `write_clipboard_file_paths`: command "
              "write_clipboard_file_paths missing required key files");
}

}  // namespace
}  // namespace parvel
