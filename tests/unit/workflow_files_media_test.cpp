/*
 * Tests three file commands run through a ShellFixture with its own temporary folder.
 * delete_media_file removes a medium stored as digest plus extension in the folder of its kind,
 * together with thumbnails and a JSON sidecar sharing the digest. delete_script_file removes one
 * script file and nothing else sharing its digest. copy_media_file replaces a destination with a
 * copy of a source. Each fixture builds the JSON arguments for its command; the tests cover
 * argument checks and their order, case-insensitive digests and extensions, missing files
 * answering null, failures reported with a prefixed message that leave files untouched, and no
 * ".tmp-" files left behind.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <tuple>

#include "kit/clock.hpp"
#include "support/shell_fixture.hpp"
#include "support/test_env.hpp"

namespace parvel {
namespace {

namespace fs = std::filesystem;

// Thirty-two lower-case hex characters, the shape of an MD5 digest.
const std::string kMd5 = "0123456789abcdef0123456789abcdef";

struct DeleteMedia : testing::Test {
    test::ShellFixture f;
    fs::path workflow = f.data_dir() / "canvases" / "wf-1";

    Answer remove(std::string_view kind, std::string_view md5, std::string_view ext,
                  std::string_view id = "wf-1") {
        return f.call("delete_media_file",
                      Json{{"workflowId", id}, {"kind", kind}, {"md5", md5}, {"ext", ext}}.dump());
    }
    // The medium and everything the library derives from one.
    std::vector<fs::path> family(std::string_view folder, std::string_view ext) {
        // Element 0 is the medium itself; tests rely on that position to skip or replace it.
        return {workflow / folder / (kMd5 + "." + std::string(ext)),
                workflow / "thumbs" / (kMd5 + ".jpg"), workflow / "thumbs" / (kMd5 + ".png"),
                workflow / "thumbs" / (kMd5 + ".poster.jpg"), workflow / folder / (kMd5 + ".json")};
    }
};

TEST_F(DeleteMedia, RemovesTheMediumAndWhatWasDerivedFromIt) {
    // Kind names map to folders: image to images, video to videos, audio to audio.
    for (const auto& [kind, folder] : {std::pair{"image", "images"}, std::pair{"video", "videos"},
                                       std::pair{"audio", "audio"}}) {
        const auto files = family(folder, "png");
        for (const auto& p : files) test::write_file(p, "x");
        // Another digest in the same folder must survive.
        const fs::path other = workflow / folder / "ffffffffffffffffffffffffffffffff.png";
        test::write_file(other, "keep");
        // The extension is given as "PNG" but must match the file stored with "png".
        const Answer a = remove(kind, kMd5, "PNG");
        EXPECT_EQ(a.text, "null") << kind;
        for (const auto& p : files) EXPECT_FALSE(fs::exists(p)) << p;
        EXPECT_TRUE(fs::exists(other));
    }
}

TEST_F(DeleteMedia, GoneMediumStillTakesItsThumbnails) {
    auto files = family("images", "jpg");
    // Starting at 1 skips the medium, so only derived files exist.
    for (std::size_t i = 1; i < files.size(); ++i) test::write_file(files[i], "x");
    EXPECT_EQ(remove("image", kMd5, "jpg").text, "null");
    for (const auto& p : files) EXPECT_FALSE(fs::exists(p)) << p;
    // No workflow folder at all.
    EXPECT_EQ(remove("audio", kMd5, "mp3", "wf-2").text, "null");
}

TEST_F(DeleteMedia, UpperCaseDigestFindsTheStoredFiles) {
    const auto files = family("videos", "mp4");
    for (const auto& p : files) test::write_file(p, "x");
    std::string upper = kMd5;
    // The digest is upper-cased but must still find the lower-case stored files.
    for (char& c : upper) c = static_cast<char>(std::toupper(c));
    EXPECT_EQ(remove("video", upper, "mp4").text, "null");
    for (const auto& p : files) EXPECT_FALSE(fs::exists(p)) << p;
}

// The checks run as id, digest, extension, kind: "script" with a bad digest reports the digest.
// Extension rules shown: six-character "tiff2x", empty, a leading dot, spaces and a slash are
// refused, while five-character "mpeg4" passes. Kind is case-sensitive.
TEST_F(DeleteMedia, ChecksArgumentsInOrder) {
    struct Case {
        std::string id, kind, md5, ext, error;
    };
    const std::string bad_md5 = "g123456789abcdef0123456789abcdef";
    const Case cases[] = {
        {"wf-x", "image", kMd5, "png", "非法的 workflow_id"},
        {"wf-1", "image", kMd5.substr(1), "png", "非法的 md5"},
        {"wf-1", "image", kMd5 + "0", "png", "非法的 md5"},
        {"wf-1", "image", bad_md5, "png", "非法的 md5"},
        {"wf-1", "script", bad_md5, "png", "非法的 md5"},
        {"wf-1", "image", kMd5, "tiff2x", "非法的扩展名"},
        {"wf-1", "image", kMd5, "", "非法的扩展名"},
        {"wf-1", "image", kMd5, ".png", "非法的扩展名"},
        {"wf-1", "image", kMd5, " png", "非法的扩展名"},
        {"wf-1", "image", kMd5, "jp g", "非法的扩展名"},
        {"wf-1", "image", kMd5, "p/g", "非法的扩展名"},
        {"wf-1", "Image", kMd5, "png", "非法的媒体类别"},
        {"wf-1", "script", kMd5, "txt", "非法的媒体类别"},
    };
    for (const auto& c : cases) {
        const Answer a = remove(c.kind, c.md5, c.ext, c.id);
        EXPECT_EQ(a.kind, Answer::Kind::Error);
        EXPECT_EQ(a.text, c.error) << c.kind << " " << c.md5 << " " << c.ext;
    }
    // A valid request for files that do not exist answers null.
    EXPECT_EQ(remove("video", kMd5, "mpeg4").text, "null");
}

TEST_F(DeleteMedia, MediumThatCannotBeRemovedKeepsItsThumbnails) {
    // A folder standing under the medium's name cannot be removed as a file, even by root.
    const auto files = family("images", "png");
    // A folder with content stands at the medium's path so removing it as a file fails.
    fs::create_directories(files[0] / "inside");
    for (std::size_t i = 1; i < files.size(); ++i) test::write_file(files[i], "x");
    const Answer a = remove("image", kMd5, "png");
    EXPECT_EQ(a.kind, Answer::Kind::Error);
    EXPECT_TRUE(a.text.starts_with("删除素材失败: ")) << a.text;
    // Every derived file is expected to remain, so they are removed only after the medium itself
    // is gone.
    for (const auto& p : files) EXPECT_TRUE(fs::exists(p)) << p;
}

struct DeleteScript : DeleteMedia {
    Answer remove_script(std::string_view md5, std::string_view ext, std::string_view id = "wf-1") {
        return f.call("delete_script_file", Json{{"workflowId", id}, {"md5", md5}, {"ext", ext}}.dump());
    }
};

TEST_F(DeleteScript, RemovesThatFileAlone) {
    const fs::path scripts = workflow / "scripts";
    // Scripts live under "scripts", named digest plus extension.
    const fs::path draft = scripts / (kMd5 + ".txt");
    // Files that share its digest are other files: another extension, a waveform-like name, media.
    const fs::path others[] = {scripts / (kMd5 + ".md"), scripts / (kMd5 + ".json"),
                               workflow / "images" / (kMd5 + ".png"), workflow / "thumbs" / (kMd5 + ".jpg")};
    test::write_file(draft, "草稿");
    for (const auto& p : others) test::write_file(p, "x");
    std::string upper = kMd5;
    for (char& c : upper) c = static_cast<char>(std::toupper(c));
    // Both digest and extension in upper case still find the stored lower-case file.
    EXPECT_EQ(remove_script(upper, "TXT").text, "null");
    EXPECT_FALSE(fs::exists(draft));
    for (const auto& p : others) EXPECT_TRUE(fs::exists(p)) << p;
    // Gone already, or never there.
    EXPECT_EQ(remove_script(kMd5, "txt").text, "null");
    // A workflow with no folder at all also answers null.
    EXPECT_EQ(remove_script(kMd5, "txt", "wf-2").text, "null");
}

TEST_F(DeleteScript, ChecksArgumentsAndTellsAFailure) {
    for (const auto& [id, md5, ext, error] :
         {std::tuple{"wf-x", kMd5, "txt", "非法的 workflow_id"}, std::tuple{"wf-1", kMd5.substr(1), "txt", "非法的 md5"},
          std::tuple{"wf-1", kMd5, "../a", "非法的扩展名"}, std::tuple{"wf-1", kMd5, "", "非法的扩展名"}}) {
        const Answer a = remove_script(md5, ext, id);
        EXPECT_EQ(a.kind, Answer::Kind::Error);
        EXPECT_EQ(a.text, error) << md5 << " " << ext;
    }
    // A folder standing under the file's name cannot be removed as a file.
    fs::create_directories(workflow / "scripts" / (kMd5 + ".txt") / "inside");
    const Answer a = remove_script(kMd5, "txt");
    EXPECT_EQ(a.kind, Answer::Kind::Error);
    EXPECT_TRUE(a.text.starts_with("删除文本失败: ")) << a.text;
}

struct CopyMedia : testing::Test {
    test::ShellFixture f;
    Answer copy(const fs::path& source, const fs::path& dest) {
        return f.call("copy_media_file",
                      Json{{"source", source.string()}, {"dest", dest.string()}}.dump());
    }
    // Collects names containing ".tmp-", the temporary files a copy must never leave behind.
    std::vector<fs::path> leftovers(const fs::path& dir) {
        std::vector<fs::path> out;
        for (const auto& e : fs::directory_iterator(dir)) {
            if (e.path().filename().string().find(".tmp-") != std::string::npos) {
                out.push_back(e.path());
            }
        }
        return out;
    }
};

// Any name the folder allows, up to the longest (85 CJK characters are 255 bytes).
TEST_F(CopyMedia, ReplacesTheDestination) {
    std::string longest;
    // Each of these characters is three bytes in UTF-8, so the name reaches 255 bytes; the copy
    // must still succeed at that length.
    for (int i = 0; i < 85; ++i) longest += "视";
    test::write_file(f.dir / "src.bin", "new content");
    for (const std::string& name : {std::string("dest.bin"), longest}) {
        test::write_file(f.dir / "out" / name, "old");
        EXPECT_EQ(copy(f.dir / "src.bin", f.dir / "out" / name).text, "null") << name;
        EXPECT_EQ(test::read_file(f.dir / "out" / name), "new content") << name;
        EXPECT_TRUE(leftovers(f.dir / "out").empty()) << name;
    }
}

TEST_F(CopyMedia, FailedCopyLeavesTheDestinationAlone) {
    test::write_file(f.dir / "out" / "dest.bin", "old");
    // A missing source fails with the prefix and leaves the old destination and no temporary file.
    const Answer a = copy(f.dir / "missing.bin", f.dir / "out" / "dest.bin");
    EXPECT_TRUE(a.text.starts_with("下载文件失败: ")) << a.text;
    EXPECT_EQ(test::read_file(f.dir / "out" / "dest.bin"), "old");
    EXPECT_TRUE(leftovers(f.dir / "out").empty());
}

TEST_F(CopyMedia, MissingDestinationFolderFails) {
    test::write_file(f.dir / "src.bin", "x");
    // The destination folder is not created on demand.
    const Answer a = copy(f.dir / "src.bin", f.dir / "nowhere" / "dest.bin");
    EXPECT_TRUE(a.text.starts_with("下载文件失败: ")) << a.text;
}

TEST_F(CopyMedia, EmptyPathsAreRefused) {
    test::write_file(f.dir / "src.bin", "x");
    for (const auto& [s, d] :
         {std::pair<std::string, std::string>{(f.dir / "src.bin").string(), ""},
          {"", (f.dir / "d").string()}}) {
        // An empty source or destination gets this exact message, and the source is not touched.
        const Answer a = copy(s, d);
        EXPECT_EQ(a.text, "源或目标路径为空");
    }
    EXPECT_EQ(test::read_file(f.dir / "src.bin"), "x");
}

TEST_F(CopyMedia, NonRegularSourceIsRefusedWithoutWaiting) {
    // Opening a FIFO for reading blocks until a writer appears, so the copy must refuse a
    // non-regular source before reading it.
    ASSERT_EQ(::mkfifo((f.dir / "fifo").c_str(), 0600), 0);
    const Answer a = copy(f.dir / "fifo", f.dir / "dest.bin");
    EXPECT_TRUE(a.text.starts_with("下载文件失败: ")) << a.text;
    EXPECT_FALSE(fs::exists(f.dir / "dest.bin"));
}

TEST_F(CopyMedia, CopyCarriesTheTimeOfTheCopy) {
    using namespace std::chrono;
    const auto now = system_clock::time_point(seconds(1'900'000'000));
    // The source mtime is set five hours back; the copy must carry the manual clock's time instead
    // of the source's or the real time.
    set_process_clock(std::make_shared<ManualClock>(now));
    test::write_file(f.dir / "src.bin", "x");
    fs::last_write_time(f.dir / "src.bin", fs::file_time_type::clock::now() - hours(5));
    const Answer a = copy(f.dir / "src.bin", f.dir / "dest.bin");
    // Reset before any ASSERT could return early, so later tests see the real clock.
    set_process_clock(nullptr);
    EXPECT_EQ(a.text, "null");
    struct stat st {};
    ASSERT_EQ(::stat((f.dir / "dest.bin").c_str(), &st), 0);
    EXPECT_EQ(st.st_mtim.tv_sec, 1'900'000'000);
}

TEST_F(CopyMedia, LinkAtTheDestinationIsReplacedNotWrittenThrough) {
    test::write_file(f.dir / "src.bin", "new");
    test::write_file(f.dir / "target.bin", "target");
    // The destination is a symlink; the link itself must be replaced, leaving its target
    // unchanged.
    fs::create_symlink(f.dir / "target.bin", f.dir / "dest.bin");
    EXPECT_EQ(copy(f.dir / "src.bin", f.dir / "dest.bin").text, "null");
    EXPECT_FALSE(fs::is_symlink(f.dir / "dest.bin"));
    EXPECT_EQ(test::read_file(f.dir / "dest.bin"), "new");
    EXPECT_EQ(test::read_file(f.dir / "target.bin"), "target");
}

}  // namespace
}  // namespace parvel
