// Import by path through the application's dispatcher: `save_image`, `save_video`, `save_audio`.
#include <gtest/gtest.h>
#include <algorithm>
#include <cctype>
#include <sys/stat.h>

#include "kit/digest.hpp"
#include "kit/json_write.hpp"
#include "support/shell_fixture.hpp"
#include "support/test_env.hpp"

namespace parvel {
namespace {
namespace fs = std::filesystem;

// Sources are written under f.dir/src, outside the data folder, so an import always copies from
// elsewhere into the workflow.
class MediaImport : public ::testing::Test {
  protected:
    MediaImport() { fs::create_directories(workflow()); }  // as the project's creation made it

    fs::path workflow() const { return f.data_dir() / "canvases" / "wf-1"; }

    std::string source(const std::string& name, const std::string& content) {
        const fs::path path = f.dir / "src" / name;
        test::write_file(path, content);
        return path.string();
    }

    // On error this records a failure and returns a null Json instead of parsing the error text.
    Json import(const std::string& command, const std::string& source_path) {
        const Answer a = f.call(
            command, to_json_text(Json{{"workflowId", "wf-1"}, {"sourcePath", source_path}}));
        EXPECT_EQ(a.kind, Answer::Kind::Json) << a.text;
        return a.kind == Answer::Kind::Json ? Json::parse(a.text) : Json();
    }

    // Names are sorted so comparisons do not depend on the order the directory lists them in.
    std::vector<std::string> names_in(const fs::path& folder) const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }

    test::ShellFixture f;
};

// The stored name is the digest plus the lower-cased extension, while the record's name keeps the
// source file's name as written.
TEST_F(MediaImport, VideoKeepsItsDisplayNameAndLowerCasesTheExtension) {
    const std::string content = "not really a video";
    const Json answer = import("save_video", source("Intro.MP4", content));
    const std::string md5 = md5_hex(content);
    const fs::path stored = workflow() / "videos" / (md5 + ".mp4");
    EXPECT_EQ(to_json_text(answer), to_json_text(Json{{"md5", md5},
                                                      {"ext", "mp4"},
                                                      {"path", stored.string()},
                                                      {"name", "Intro.MP4"},
                                                      {"size", content.size()}}));
    EXPECT_EQ(names_in(workflow() / "videos"), std::vector<std::string>{md5 + ".mp4"});
    EXPECT_EQ(test::read_file(stored), content);
}

TEST_F(MediaImport, EachKindHasItsFolderAndDefaultExtension) {
    struct Case {
        const char* command;
        const char* file;
        const char* folder;
        const char* ext;
    };
    // Each case's ext comes from the source name. "voice" has no extension and "take." ends in a
    // dot, so both get the kind's default. ".png" gives png, and only the last suffix of
    // backup.tar.GZ counts. A video import keeps png, so the kind does not limit which extensions
    // are accepted.
    const Case cases[] = {
        {"save_audio", "voice", "audio", "mp3"},
        {"save_image", ".png", "images", "png"},
        {"save_video", "take.", "videos", "mp4"},
        {"save_image", "photo.JPEG", "images", "jpeg"},
        {"save_video", "backup.tar.GZ", "videos", "gz"},
        {"save_video", "still.png", "videos", "png"},
    };
    for (const auto& c : cases) {
        // Content includes the command and file name, so every case stores under its own digest.
        const std::string content = std::string("content of ") + c.command + c.file;
        const Json answer = import(c.command, source(c.file, content));
        EXPECT_EQ(answer["ext"], c.ext) << c.file;
        EXPECT_EQ(answer["name"], c.file);
        EXPECT_EQ(answer["path"],
                  (workflow() / c.folder / (md5_hex(content) + "." + c.ext)).string());
        EXPECT_TRUE(fs::is_regular_file(answer["path"].get<std::string>())) << c.file;
    }
}

TEST_F(MediaImport, SecondImportAnswersTheSameRecordAndLeavesTheFileAlone) {
    // A source of 3 << 20 = 3,145,728 bytes.
    const std::string path = source("Song.mp3", std::string(3 << 20, 's'));
    const Json first = import("save_audio", path);
    const fs::path stored = first["path"].get<std::string>();
    const auto stamp = fs::last_write_time(stored);

    // Importing the same path again returns an equal record and leaves the stored file's write
    // time untouched.
    EXPECT_EQ(import("save_audio", path), first);
    EXPECT_EQ(fs::last_write_time(stored), stamp);
    // Importing the stored file itself answers it too, with its own name.
    const Json itself = import("save_audio", stored.string());
    EXPECT_EQ(itself["path"], first["path"]);
    EXPECT_EQ(itself["size"], first["size"]);
    // After both imports the audio folder still holds only one file.
    EXPECT_EQ(names_in(workflow() / "audio"), std::vector<std::string>{stored.filename()});
}

// A copy whose content is not the one the caller expects is dropped before it gets a name: the
// folder may hold a file of that name that something else uses.
TEST_F(MediaImport, ExpectedMd5KeepsOnlyThatContent) {
    const std::string content = "the pasted picture";
    const std::string path = source("shot.png", content);
    // This upper-case copy of the right digest checks that expectedMd5 is compared without regard
    // to case.
    std::string upper = md5_hex(content);
    std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper);
    struct Case {
        std::string expected;
        std::string error;  // empty: stored
    };
    // The first case has the right form but another content's digest, so it fails only after the
    // content is read. The next two fail form checks: 31 characters, and a non-hex letter. Either
    // way, no file is left in images.
    const Case cases[] = {
        {md5_hex("another picture"), "保存图片失败: 内容与所需的 MD5 不符"},
        {"d41d8cd98f00b204e9800998ecf8427", "非法的 md5"},
        {"zz1d8cd98f00b204e9800998ecf8427e", "非法的 md5"},
        {upper, ""},
    };
    for (const auto& c : cases) {
        const Answer a = f.call("save_image", to_json_text(Json{{"workflowId", "wf-1"},
                                                                {"sourcePath", path},
                                                                {"expectedMd5", c.expected}}));
        if (c.error.empty()) {
            ASSERT_EQ(a.kind, Answer::Kind::Json) << a.text;
            EXPECT_EQ(Json::parse(a.text)["md5"], md5_hex(content));
        } else {
            EXPECT_EQ(a.kind, Answer::Kind::Error) << c.expected;
            EXPECT_EQ(a.text, c.error) << c.expected;
            const fs::path images = workflow() / "images";
            EXPECT_TRUE(!fs::exists(images) || names_in(images).empty()) << c.expected;
        }
    }
    // Across all cases, only the upper-case match stored a file.
    EXPECT_EQ(names_in(workflow() / "images"), std::vector<std::string>{md5_hex(content) + ".png"});
}

TEST_F(MediaImport, ReadOnlySourceGivesAWritableStoredFile) {
    const std::string path = source("locked.png", "pixels");
    ::chmod(path.c_str(), 0444);
    const fs::path stored = import("save_image", path)["path"].get<std::string>();
    EXPECT_NE(fs::status(stored).permissions() & fs::perms::owner_write, fs::perms::none);
}

// Only a regular file is read: a FIFO would hold the import forever and /dev/zero would fill
// the disk.
TEST_F(MediaImport, SourceThatIsNoFileLeavesAnEmptyMediaFolder) {
    ASSERT_EQ(::mkfifo((f.dir / "fifo").c_str(), 0600), 0);
    // A missing path and a directory report the OS error text and number, while a FIFO and a
    // device fail the regular-file check. After every case the videos folder exists but holds
    // nothing.
    const std::pair<fs::path, std::string> cases[] = {
        {f.dir / "nope.mp4", "保存视频失败: No such file or directory (os error 2)"},
        {f.dir.path(), "保存视频失败: Is a directory (os error 21)"},
        {f.dir / "fifo", "保存视频失败: not a regular file"},
        {"/dev/zero", "保存视频失败: not a regular file"},
    };
    for (const auto& [path, error] : cases) {
        const Answer a = f.call(
            "save_video", to_json_text(Json{{"workflowId", "wf-1"}, {"sourcePath", path.string()}}));
        EXPECT_EQ(a.kind, Answer::Kind::Error) << path;
        EXPECT_EQ(a.text, error) << path;
        ASSERT_TRUE(fs::is_directory(workflow() / "videos"));
        EXPECT_TRUE(names_in(workflow() / "videos").empty()) << path;
    }
}

// Missing keys and null values fail in argument decoding, workflowId being reported before
// sourcePath. Ids with extra characters after the digits, or with nothing after the prefix, are
// refused. Nothing appears in the workflow folder.
TEST_F(MediaImport, ArgumentsAndWorkflowIdAreCheckedBeforeAnythingIsTouched) {
    const std::string path = source("a.mp4", "x");
    struct Case {
        std::string args;
        std::string error;
    };
    const Case cases[] = {
        {"{}",
         "invalid args `workflowId` for command `save_video`: command save_video missing required "
         "key workflowId"},
        {R"({"workflowId":"wf-1"})",
         "invalid args `sourcePath` for command `save_video`: command save_video missing required "
         "key sourcePath"},
        {R"({"workflowId":"wf-1","sourcePath":null})",
         "invalid args `sourcePath` for command `save_video`: invalid type: null, expected a "
         "string"},
        {to_json_text(Json{{"workflowId", "wf-1a2"}, {"sourcePath", path}}), "非法的 workflow_id"},
        {to_json_text(Json{{"workflowId", "wf-"}, {"sourcePath", path}}), "非法的 workflow_id"},
    };
    for (const auto& c : cases) {
        const Answer a = f.call("save_video", c.args);
        EXPECT_EQ(a.kind, Answer::Kind::Error) << c.args;
        EXPECT_EQ(a.text, c.error) << c.args;
    }
    EXPECT_TRUE(fs::is_empty(workflow()));
}

// A workflow's folder is made by the project's creation, never by an import into it: an import
// landing after the project was deleted is refused.
TEST_F(MediaImport, AWorkflowWithoutItsFolderGetsNone) {
    // The id passes the form check but has no folder. The error carries the OS not-found code, and
    // the folder is not created.
    const Answer a = f.call(
        "save_image",
        to_json_text(Json{{"workflowId", "wf-20240101"}, {"sourcePath", source("p.png", "img")}}));
    EXPECT_EQ(a.kind, Answer::Kind::Error);
    EXPECT_NE(a.text.find("(os error 2)"), std::string::npos) << a.text;
    EXPECT_FALSE(fs::exists(f.data_dir() / "canvases" / "wf-20240101"));
}

}  // namespace
}  // namespace parvel
