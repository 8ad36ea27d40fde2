// Staging handed-over files under display names.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "clipboard_fixture.hpp"
#include "clipboard/staging.hpp"

namespace parvel {
namespace {

namespace fs = std::filesystem;

// The extension always comes from the source path in the source's case, and a given name's own
// last extension is dropped when it matches case-insensitively, so "My Photo.JPG" over .jpg gives
// "My Photo.jpg" while "report.txt" over .md keeps .txt. Characters from :*|?"<>\/ and control
// characters become '_', a trimmed name that equals con, com7 or lpt9 in any case gets a '_'
// prefix, and trailing dots and blanks are cut. A blank or all-dot name falls back to the source
// stem, and a source with no usable stem falls back to "file".
TEST(DisplayName, CleansTheGivenNameOrFallsBackToTheSourceStem) {
    const std::string md5 = "0123456789abcdef0123456789abcdef";
    struct Case {
        std::string path;
        std::optional<std::string> name;
        std::string staged;
    };
    const Case cases[] = {
        {"/s/" + md5 + ".jpg", "My Photo.JPG", "My Photo.jpg"},
        {"/s/" + md5 + ".md", "report.txt", "report.txt.md"},
        {"/s/" + md5 + ".png", std::nullopt, md5 + ".png"},
        {"/s/" + md5 + ".png", "  ", md5 + ".png"},
        {"/s/x.mp4", "a:b*c|d?.mp4", "a_b_c_d_.mp4"},
        {"/s/x.mp4", "q\"<>\\/.mp4", "q_____.mp4"},
        {"/s/x.wav", " con ", "_con.wav"},
        {"/s/x.wav", "Com7", "_Com7.wav"},
        {"/s/x.wav", "lpt9", "_lpt9.wav"},
        {"/s/x.wav", "CON1", "CON1.wav"},
        {"/s/x.wav", "COM0", "COM0.wav"},
        {"/s/x.wav", "con.txt", "con.txt.wav"},
        {"/s/stem.mp4", ". . ..", "stem.mp4"},
        {"/s/x.txt", "tab\there\x01", "tab_here_.txt"},
        {"/s/x.txt", "trailing. . ", "trailing.txt"},
        {"/s/.bashrc", std::nullopt, ".bashrc"},
        {"/s/archive.tar.GZ", "Backup.tar.gz", "Backup.tar.GZ"},
        {"/s/noext", "名字", "名字"},
        {"/s/dir/", std::nullopt, "dir"},
        {"/s/..", std::nullopt, "file"},
        {"", std::nullopt, "file"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(display_name_of({c.path, c.name}).file_name(), c.staged)
            << c.path << " / " << c.name.value_or("(none)");
    }
}

// A 150-character stem keeps 100 characters plus ".mp4"; 120 three-byte CJK characters keep 100
// characters (300 bytes), so the limit counts characters.
TEST(DisplayName, StemIsCutToOneHundredCharactersBeforeTheExtension) {
    const std::string long_name(150, 'a');
    EXPECT_EQ(display_name_of({"/s/x.mp4", long_name}).file_name(), std::string(100, 'a') + ".mp4");
    std::string wide;
    for (int i = 0; i < 120; ++i) wide += "\u5B57";
    const auto name = display_name_of({"/s/x.mp4", wide});
    std::string expected;
    for (int i = 0; i < 100; ++i) expected += "\u5B57";
    EXPECT_EQ(name.stem, expected) << "characters, not bytes";
}

// Clash number 1 adds nothing; a higher number goes as " (n)" between stem and extension, and
// without an extension at the end of the stem.
TEST(DisplayName, ClashNumbersFollowTheStem) {
    const DisplayName name{"clip", "mp4"};
    EXPECT_EQ(name.file_name(1), "clip.mp4");
    EXPECT_EQ(name.file_name(2), "clip (2).mp4");
    EXPECT_EQ((DisplayName{"notes", std::nullopt}.file_name(3)), "notes (3)");
}

class Staging : public test::ClipboardTest {
  protected:
    // Writes a file under the shell's store folder and returns its path, giving the tests a real
    // source to stage.
    fs::path stored(const std::string& name, const std::string& content = "data") {
        const fs::path path = shell.dir / "store" / name;
        test::write_file(path, content);
        return path;
    }
};

// Numbering follows input order: the second "clip" gets (2) and still holds the second source's
// content, and a clean staging prints no line.
TEST_F(Staging, SameDisplayNamesGetClashNumbersInInputOrder) {
    const auto a = stored("aaa.mp4", "first");
    const auto b = stored("bbb.mp4", "second");
    const auto staged = stage_clipboard_files(shell.shell, {{a, "clip"}, {b, "clip"}});
    ASSERT_EQ(staged.size(), 2u);
    EXPECT_EQ(staged[0], (stage_dir() / "clip.mp4").string());
    EXPECT_EQ(staged[1], (stage_dir() / "clip (2).mp4").string());
    EXPECT_EQ(test::read_file(staged[1]), "second");
    EXPECT_TRUE(lines().empty());
}

// fs::equivalent holds only when both paths name the same file, so staging links the stored file
// rather than copying it.
TEST_F(Staging, StagedFileIsAHardLinkToTheStoredFile) {
    const auto source = stored("abc.png");
    const auto staged = stage_clipboard_files(shell.shell, {{source, "Pic"}});
    ASSERT_EQ(staged.size(), 1u);
    EXPECT_TRUE(fs::equivalent(staged[0], source));
}

// Each call empties the staging folder first, so the earlier "old.png" is gone, while the stored
// source survives because only its link is removed.
TEST_F(Staging, EachCallReplacesTheStagingFolder) {
    const auto source = stored("abc.png");
    stage_clipboard_files(shell.shell, {{source, "old"}});
    const auto staged = stage_clipboard_files(shell.shell, {{source, "new"}});
    EXPECT_FALSE(fs::exists(stage_dir() / "old.png"));
    EXPECT_EQ(staged, std::vector<std::string>{(stage_dir() / "new.png").string()});
    EXPECT_TRUE(fs::exists(source)) << "removing the stage keeps the stored file";
}

// When both the hard link and the copy fail, one log line carries both error texts and the source
// path is handed over in place, with nothing left in the staging folder.
TEST_F(Staging, MissingSourceIsHandedOverUnderItsOwnPathWithOneLine) {
    const std::string missing = (shell.dir / "store" / "gone.mp4").string();
    const auto staged = stage_clipboard_files(shell.shell, {{missing, "clip"}});
    EXPECT_EQ(staged, std::vector<std::string>{missing});
    EXPECT_EQ(lines(), std::vector<std::string>{
                           "[clipboard] 暂存失败(硬链接:No such file or directory (os error 2);"
                           "复制:No such file or directory (os error 2)),退回源路径:" +
                           missing});
    EXPECT_FALSE(fs::exists(stage_dir() / "clip.mp4"));
}

// Without a data folder every source is returned unchanged and in order, including the entry with
// no name, and nothing is logged.
TEST_F(Staging, UnresolvableDataFolderHandsOverSourcesSilently) {
    shell.shell.set_app_data_dir(std::nullopt, "no data folder");
    const auto staged = stage_clipboard_files(shell.shell, {{"/s/a.mp4", "x"}, {"/s/b.mp4", {}}});
    EXPECT_EQ(staged, (std::vector<std::string>{"/s/a.mp4", "/s/b.mp4"}));
    EXPECT_TRUE(lines().empty());
}

TEST_F(Staging, UncreatableStagingFolderHandsOverSourcesSilently) {
    // A regular file at data_dir()/clipboard stops the staging folder from being created; the
    // sources are still handed over with no line.
    test::write_file(shell.data_dir() / "clipboard", "a file where the folder belongs");
    const auto staged = stage_clipboard_files(shell.shell, {{"/s/a.mp4", "x"}});
    EXPECT_EQ(staged, std::vector<std::string>{"/s/a.mp4"});
    EXPECT_TRUE(lines().empty());
}

// A store on another file system cannot be linked into the data folder: the file is copied.
TEST_F(Staging, FileOnAnotherFileSystemIsCopied) {
    // The test runs only when /dev/shm sits on a different device than the data folder, compared
    // by st_dev, so the hard link must fail and the copy is exercised.
    struct stat shm {
    }, data{};
    fs::create_directories(shell.data_dir());
    if (::stat("/dev/shm", &shm) != 0 || ::stat(shell.data_dir().c_str(), &data) != 0 ||
        shm.st_dev == data.st_dev) {
        GTEST_SKIP() << "no second file system next to the scratch folder";
    }
    // The process id in the name keeps parallel test processes from sharing the source file.
    const fs::path source = fs::path("/dev/shm") / ("parvel-stage-" + std::to_string(::getpid()));
    test::write_file(source, "far away");
    const auto staged = stage_clipboard_files(shell.shell, {{source.string(), "far"}});
    // Removing the source before the checks shows the staged file is an independent copy; with no
    // extension on the source, the display name stays "far".
    fs::remove(source);
    ASSERT_EQ(staged, std::vector<std::string>{(stage_dir() / "far").string()});
    EXPECT_EQ(test::read_file(staged[0]), "far away");
    EXPECT_TRUE(lines().empty()) << "a link refused and a good copy print nothing";
}

// 1001 entries with one name use clash numbers 1 to 1000, so index 999 is "same (1000).txt"; the
// 1001st has no number left and gets its source path.
TEST_F(Staging, AllClashNumbersTakenHandsOverTheSource) {
    const auto source = stored("abc.txt");
    std::vector<ClipboardFile> files(1001, ClipboardFile{source.string(), "same"});
    const auto staged = stage_clipboard_files(shell.shell, files);
    ASSERT_EQ(staged.size(), 1001u);
    EXPECT_EQ(staged[999], (stage_dir() / "same (1000).txt").string());
    EXPECT_EQ(staged[1000], source.string());
}

}  // namespace
}  // namespace parvel
