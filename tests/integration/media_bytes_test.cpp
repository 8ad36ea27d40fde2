// Store from bytes through the application's dispatcher: `save_*_bytes`.
#include <gtest/gtest.h>

#include "kit/digest.hpp"
#include "kit/json_write.hpp"
#include "support/shell_fixture.hpp"
#include "support/test_env.hpp"

namespace parvel {
namespace {
namespace fs = std::filesystem;

// This is the digest the zero-byte video in the empty-data test is expected to get.
constexpr const char* kEmptyMd5 = "d41d8cd98f00b204e9800998ecf8427e";

// The wf-1 folder is made up front because every store command refuses a workflow whose folder is
// missing, as the last test shows.
class MediaBytes : public ::testing::Test {
  protected:
    MediaBytes() { fs::create_directories(workflow()); }  // as the project's creation made it

    fs::path workflow() const { return f.data_dir() / "canvases" / "wf-1"; }

    // Sends the content as a JSON array of byte values. Each char passes through unsigned char, so
    // bytes above 0x7F stay in 0..255 instead of turning negative, which the command would refuse
    // as not u8.
    Answer store(const std::string& command, const std::string& content, const std::string& ext,
                 const std::string& name, const std::string& workflow_id = "wf-1") {
        Json bytes = Json::array();
        for (unsigned char c : content) bytes.push_back(c);
        return f.call(
            command,
            to_json_text(
                Json{{"workflowId", workflow_id}, {"bytes", bytes}, {"ext", ext}, {"name", name}}));
    }

    // Returns the parsed record on success. On an error it records a failure and returns a null
    // Json, so the caller's field checks fail instead of Json::parse throwing on the error text.
    Json stored(const std::string& command, const std::string& content, const std::string& ext,
                const std::string& name) {
        const Answer a = store(command, content, ext, name);
        EXPECT_EQ(a.kind, Answer::Kind::Json) << a.text;
        return a.kind == Answer::Kind::Json ? Json::parse(a.text) : Json();
    }

    test::ShellFixture f;
};

TEST_F(MediaBytes, StoresTheBytesAndAnswersTheRecord) {
    const std::string content = "\x89PNG image bytes";
    // The extension is given with a leading dot and in upper case. The record's ext comes back as
    // png and the file is stored as digest.png, while name keeps the caller's text unchanged.
    const Json answer = stored("save_image_bytes", content, ".PNG", "Cover.PNG");
    const std::string md5 = md5_hex(content);
    const fs::path path = workflow() / "images" / (md5 + ".png");
    EXPECT_EQ(to_json_text(answer), to_json_text(Json{{"md5", md5},
                                                      {"ext", "png"},
                                                      {"path", path.string()},
                                                      {"name", "Cover.PNG"},
                                                      {"size", content.size()}}));
    EXPECT_EQ(test::read_file(path), content);
}

TEST_F(MediaBytes, EmptyDataIsRefusedForImagesAndAudioButStoredForVideo) {
    // Empty image or audio data is refused before anything is written, leaving the workflow folder
    // empty. Video has no such check and stores a zero-byte file.
    EXPECT_EQ(store("save_image_bytes", "", "", "").text, "图片数据为空");
    EXPECT_EQ(store("save_audio_bytes", "", "", "").text, "音频数据为空");
    EXPECT_TRUE(fs::is_empty(workflow()));

    const Json video = stored("save_video_bytes", "", "", "");
    EXPECT_EQ(video["md5"], kEmptyMd5);
    EXPECT_EQ(video["ext"], "mp4");
    // With ext and name both empty, video falls back to mp4 and clip.mp4.
    EXPECT_EQ(video["name"], "clip.mp4");
    EXPECT_EQ(video["size"], 0);
    EXPECT_EQ(fs::file_size(workflow() / "videos" / (std::string(kEmptyMd5) + ".mp4")), 0u);
}

// With ext and name empty, each kind gets its own folder, default extension and default name.
TEST_F(MediaBytes, DefaultsPerKind) {
    struct Case {
        const char* command;
        const char* folder;
        const char* ext;
        const char* name;
    };
    const Case cases[] = {
        {"save_image_bytes", "images", "png", "generated.png"},
        {"save_audio_bytes", "audio", "m4a", "generated.m4a"},
        {"save_video_bytes", "videos", "mp4", "clip.mp4"},
    };
    for (const auto& c : cases) {
        const Json answer = stored(c.command, "data", "", "");
        EXPECT_EQ(answer["ext"], c.ext);
        EXPECT_EQ(answer["name"], c.name);
        EXPECT_TRUE(fs::is_regular_file(workflow() / c.folder / (md5_hex("data") + "." + c.ext)));
    }
    // A dot alone leaves no extension for images and audio; the name keeps its dot.
    const Json dotted = stored("save_audio_bytes", "dot", ".", "");
    EXPECT_EQ(dotted["ext"], "");
    EXPECT_EQ(dotted["name"], "generated.");
    EXPECT_TRUE(fs::is_regular_file(workflow() / "audio" / (md5_hex("dot") + ".")));
    // For video a lone dot falls back to mp4 instead of leaving the extension empty.
    EXPECT_EQ(stored("save_video_bytes", "dot", ".", "")["ext"], "mp4");
}

TEST_F(MediaBytes, UnsafeExtensionsAreRefusedAndNothingIsWritten) {
    // Refused extensions include ones with parent segments, a slash, an inner space, and spaces
    // around an otherwise valid mp4. Image refuses them too; no media folder is made and nothing
    // lands outside the workflow.
    for (const char* ext : {"../x", "../../x", "a/b", "x y", " mp4 "}) {
        const Answer a = store("save_video_bytes", "payload", ext, "");
        EXPECT_EQ(a.kind, Answer::Kind::Error) << ext;
        EXPECT_EQ(a.text, "非法的扩展名") << ext;
    }
    EXPECT_EQ(store("save_image_bytes", "payload", "../x", "").text, "非法的扩展名");
    EXPECT_TRUE(fs::is_empty(workflow()));
    EXPECT_FALSE(fs::exists(f.data_dir() / "x"));
}

// Storing the same bytes again leaves the file unwritten, since its write time is unchanged, but
// the answered name follows each call. A name given without an extension gets the stored extension
// appended, so one becomes one.png.
TEST_F(MediaBytes, SameBytesTwiceWriteOnceAndTheNameFollowsEachCall) {
    const Json first = stored("save_image_bytes", "same", "png", "one");
    const fs::path path = first["path"].get<std::string>();
    const auto stamp = fs::last_write_time(path);
    const Json second = stored("save_image_bytes", "same", "png", "two");
    EXPECT_EQ(second["md5"], first["md5"]);
    EXPECT_EQ(second["path"], first["path"]);
    EXPECT_EQ(second["size"], first["size"]);
    EXPECT_EQ(first["name"], "one.png");
    EXPECT_EQ(second["name"], "two.png");
    EXPECT_EQ(fs::last_write_time(path), stamp);

    // Another extension is another file under the same digest.
    const Json jpg = stored("save_image_bytes", "same", "jpg", "");
    // Same digest but a different extension gives a second file, so the images folder holds two
    // entries.
    EXPECT_EQ(jpg["md5"], first["md5"]);
    size_t files = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(workflow() / "images")) ++files;
    EXPECT_EQ(files, 2u);
}

// A folder already at the target path counts as the stored file. Nothing is written, the folder
// stays, and size reports the length of the data sent: 4 for "clip".
TEST_F(MediaBytes, FolderAtTheTargetNameCountsAsPresent) {
    const fs::path target = workflow() / "videos" / (md5_hex("clip") + ".mp4");
    fs::create_directories(target);
    const Json answer = stored("save_video_bytes", "clip", "mp4", "");
    EXPECT_EQ(answer["path"], target.string());
    EXPECT_EQ(answer["size"], 4);
    EXPECT_TRUE(fs::is_directory(target));
}

// Decoding errors on name, ext and bytes come first, even when workflowId is "bad". Each byte must
// fit u8, so 256, -1 and 2.5 are all refused. Only once the arguments decode is wf-x checked and
// refused.
TEST_F(MediaBytes, ArgumentErrorsComeBeforeTheWorkflowId) {
    struct Case {
        const char* args;
        const char* error;
    };
    const Case cases[] = {
        {R"({"workflowId":"bad","bytes":[1],"ext":""})",
         "invalid args `name` for command `save_audio_bytes`: command save_audio_bytes missing "
         "required key name"},
        {R"({"workflowId":"bad","bytes":[1],"name":""})",
         "invalid args `ext` for command `save_audio_bytes`: command save_audio_bytes missing "
         "required key ext"},
        {R"({"workflowId":"wf-1","bytes":[1],"ext":null,"name":""})",
         "invalid args `ext` for command `save_audio_bytes`: invalid type: null, expected a "
         "string"},
        {R"({"workflowId":"wf-1","bytes":[256],"ext":"","name":""})",
         "invalid args `bytes` for command `save_audio_bytes`: invalid value: integer `256`, "
         "expected u8"},
        {R"({"workflowId":"wf-1","bytes":[-1],"ext":"","name":""})",
         "invalid args `bytes` for command `save_audio_bytes`: invalid value: integer `-1`, "
         "expected u8"},
        {R"({"workflowId":"wf-1","bytes":[2.5],"ext":"","name":""})",
         "invalid args `bytes` for command `save_audio_bytes`: invalid type: floating point `2.5`, "
         "expected u8"},
        {R"({"workflowId":"wf-x","bytes":[],"ext":"","name":""})", "非法的 workflow_id"},
    };
    for (const auto& c : cases) {
        const Answer a = f.call("save_audio_bytes", c.args);
        EXPECT_EQ(a.kind, Answer::Kind::Error) << c.args;
        EXPECT_EQ(a.text, c.error) << c.args;
    }
    // None of the failing calls leaves anything in the workflow folder.
    EXPECT_TRUE(fs::is_empty(workflow()));
}

// A file landing after its project was deleted (a generation result still downloading) is
// refused and does not bring the project's folder back.
TEST_F(MediaBytes, AWorkflowWhoseFolderIsGoneGetsNoFile) {
    // All four store commands report the OS not-found error, and none of them recreates the
    // removed folder.
    fs::remove_all(workflow());
    for (const char* command :
         {"save_image_bytes", "save_video_bytes", "save_audio_bytes", "save_script_bytes"}) {
        const Answer a = store(command, "payload", "", "");
        EXPECT_EQ(a.kind, Answer::Kind::Error) << command;
        EXPECT_NE(a.text.find("(os error 2)"), std::string::npos) << a.text;
    }
    EXPECT_FALSE(fs::exists(workflow()));
}

}  // namespace
}  // namespace parvel
