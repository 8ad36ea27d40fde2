/*
 * Exercises the save_script and save_script_bytes commands through a ShellFixture, which answers
 * each call with JSON or an error text. The fixture pins the process clock to a fixed ManualClock,
 * so the age of leftover temporary files can be set exactly. It creates only the workflow folder,
 * so tests can see when the scripts folder gets made. A stored script is named by the MD5 of its
 * content plus a lowercased extension, and the answer carries md5, ext, path, display name and
 * size.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "file_mtime_util.hpp"
#include "kit/clock.hpp"
#include "kit/digest.hpp"
#include "support/shell_fixture.hpp"
#include "support/test_env.hpp"

namespace parvel {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono;

struct ScriptStore : testing::Test {
    test::ShellFixture f;
    fs::path scripts = f.data_dir() / "canvases" / "wf-1" / "scripts";
    // A fixed instant 1,900,000,000 seconds after the epoch, handed to the process in SetUp, so
    // file ages are measured from a known "now".
    std::shared_ptr<ManualClock> clock =
        std::make_shared<ManualClock>(system_clock::time_point(seconds(1'900'000'000)));

    void SetUp() override {
        set_process_clock(clock);
        // The scripts folder itself is not created here; the tests check which commands create it.
        fs::create_directories(scripts.parent_path());  // as the project's creation made it
    }
    // Clears the process clock again, so the fixed time does not reach tests run later.
    void TearDown() override { set_process_clock(nullptr); }

    // On an error answer it records the failure and returns an empty Json, so the caller's
    // comparisons fail instead of parse() throwing on an error text.
    Json save(const fs::path& source) {
        const Answer a =
            f.call("save_script", Json{{"workflowId", "wf-1"}, {"sourcePath", source}}.dump());
        EXPECT_EQ(a.kind, Answer::Kind::Json) << a.text;
        return a.kind == Answer::Kind::Json ? Json::parse(a.text) : Json();
    }
    Answer save_bytes(std::string_view content, std::string_view ext, std::string_view name,
                      std::string_view id = "wf-1") {
        Json bytes = Json::array();
        // Iterating as unsigned char sends bytes above 127 as values 128–255 rather than as
        // negatives.
        for (unsigned char c : content) bytes.push_back(c);
        return f.call(
            "save_script_bytes",
            Json{{"workflowId", id}, {"bytes", bytes}, {"ext", ext}, {"name", name}}.dump());
    }
    std::vector<std::string> names_in(const fs::path& dir) {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename());
        // Sorted so comparisons do not depend on the order in which the directory lists its
        // entries.
        std::sort(out.begin(), out.end());
        return out;
    }
};

// The same content saved twice gives the same answer and a single file. A size of 10 is the length
// of "some notes", and the display name keeps the source's case.
TEST_F(ScriptStore, SameFileTwiceIsStoredOnce) {
    test::write_file(f.dir / "Notes.TXT", "some notes");
    const Json first = save(f.dir / "Notes.TXT");
    const Json second = save(f.dir / "Notes.TXT");
    const std::string md5 = md5_hex("some notes");
    EXPECT_EQ(first, second);
    EXPECT_EQ(first.dump(), Json({{"md5", md5},
                                  {"ext", "txt"},
                                  {"path", (scripts / (md5 + ".txt")).string()},
                                  {"name", "Notes.TXT"},
                                  {"size", 10}})
                                .dump());
    EXPECT_EQ(names_in(scripts), std::vector<std::string>{md5 + ".txt"});
}

TEST_F(ScriptStore, ExtensionOfTheSourceName) {
    struct Case {
        std::string file, ext;
    };
    // With no extension, a leading-dot name or a trailing dot the extension falls back to txt.
    // Otherwise the last dot wins and the result is lowercased, non-ASCII letters included.
    const Case cases[] = {{"README", "txt"},  {".profile", "txt"},  {"notes.", "txt"},
                          {"a.tar.GZ", "gz"}, {"Outline.Md", "md"}, {"ÜBER.ÄÖ", "äö"}};
    for (const auto& c : cases) {
        test::write_file(f.dir / c.file, "content of " + c.file);
        const Json saved = save(f.dir / c.file);
        EXPECT_EQ(saved["ext"], c.ext) << c.file;
        EXPECT_EQ(saved["name"], c.file);
        EXPECT_TRUE(fs::exists(scripts / (saved["md5"].get<std::string>() + "." + c.ext)));
    }
}

TEST_F(ScriptStore, ReadOnlySourceGivesAWritableScript) {
    test::write_file(f.dir / "ro.txt", "read only");
    fs::permissions(f.dir / "ro.txt", fs::perms::owner_read);
    const Json saved = save(f.dir / "ro.txt");
    const auto perms = fs::status(saved["path"].get<std::string>()).permissions();
    // The stored copy has the owner-write bit even though the source had only owner-read.
    EXPECT_NE(perms & fs::perms::owner_write, fs::perms::none);
}

// Only names with the lowercase ".tmp-" prefix whose mtime is more than an hour before the clock
// are removed. At 3601 s a file goes, while at 3600.9 s or in the future it stays, and ".TMP-x"
// and a bare ".tmp" are never touched.
TEST_F(ScriptStore, StaleTemporaryFilesGoBeforeAnImport) {
    const auto now = clock->now();
    struct Leftover {
        std::string name;
        system_clock::time_point written;
        bool removed;
    };
    const Leftover leftovers[] = {
        {".tmp-1-1.txt", now - seconds(3601), true},
        {".tmp-1-2.txt", now - hours(30), true},
        {".tmp-1-3.txt", now - milliseconds(3600900), false},
        {".tmp-1-4.txt", now + seconds(10), false},
        {".TMP-x", now - hours(30), false},
        {".tmp", now - hours(30), false},
    };
    // The leftovers are planted again before the failing import, because the first import removed
    // some of them.
    auto plant = [&] {
        for (const auto& l : leftovers) {
            test::write_file(scripts / l.name, "x");
            test::set_mtime(scripts / l.name, l.written);
        }
    };
    plant();
    // Storing bytes never cleans up.
    ASSERT_EQ(save_bytes("abc", "txt", "").kind, Answer::Kind::Json);
    // After a bytes save, every leftover is still present.
    for (const auto& l : leftovers) EXPECT_TRUE(fs::exists(scripts / l.name)) << l.name;

    test::write_file(f.dir / "s.txt", "script");
    save(f.dir / "s.txt");
    for (const auto& l : leftovers) EXPECT_EQ(fs::exists(scripts / l.name), !l.removed) << l.name;

    // A failing import has cleaned up all the same.
    plant();
    // An empty sourcePath makes the import fail, yet the same removals are expected, so cleanup
    // runs before the source is checked.
    const Answer a = f.call("save_script", R"({"workflowId":"wf-1","sourcePath":""})");
    EXPECT_TRUE(a.text.starts_with("保存文本失败: ")) << a.text;
    for (const auto& l : leftovers) EXPECT_EQ(fs::exists(scripts / l.name), !l.removed) << l.name;
}

// A failing import still leaves the scripts folder in place, though with nothing in it.
TEST_F(ScriptStore, EmptySourcePathCreatesTheFolderThenFails) {
    const Answer a = f.call("save_script", R"({"workflowId":"wf-1","sourcePath":""})");
    EXPECT_EQ(a.kind, Answer::Kind::Error);
    EXPECT_TRUE(a.text.starts_with("保存文本失败: ")) << a.text;
    EXPECT_TRUE(fs::is_directory(scripts));
    EXPECT_TRUE(names_in(scripts).empty());
}

// Opening a FIFO for reading would block while no writer exists, so the call returning at all
// shows that the source's type is checked before it is read.
TEST_F(ScriptStore, SourceThatIsNoRegularFileIsRefusedWithoutWaiting) {
    ASSERT_EQ(::mkfifo((f.dir / "fifo").c_str(), 0600), 0);
    const Answer a =
        f.call("save_script", Json{{"workflowId", "wf-1"}, {"sourcePath", f.dir / "fifo"}}.dump());
    EXPECT_TRUE(a.text.starts_with("保存文本失败: ")) << a.text;
    EXPECT_TRUE(names_in(scripts).empty());
}

TEST_F(ScriptStore, EmptyBytesAreRefusedBeforeAnythingIsCreated) {
    EXPECT_EQ(save_bytes("", "txt", "").text, "文本数据为空");
    // Empty bytes with a bad workflow id report the id, so the id is checked before the emptiness
    // of the data.
    EXPECT_EQ(save_bytes("", "txt", "", "wf-x").text, "非法的 workflow_id");
    // Neither refusal creates anything, not even the scripts folder.
    EXPECT_TRUE(fs::is_empty(scripts.parent_path()));
}

TEST_F(ScriptStore, ExtensionOfStoredBytes) {
    struct Case {
        std::string ext, stored;  // stored empty: refused
    };
    // Blanks and leading dots are stripped and case is folded. An empty or blank extension becomes
    // txt, while "..." leaves an empty extension, so the path ends in a bare dot. Separators,
    // inner dots, inner blanks and non-ASCII are refused, which the "!" marker stands for.
    const Case cases[] = {{" .MD ", "md"},   {"", "txt"},   {" \t ", "txt"}, {"...", ""},
                          {"Txt", "txt"},    {"a/b", "!"},  {"tar.gz", "!"}, {"t t", "!"},
                          {"\xC3\xBC", "!"}, {"..\\x", "!"}};
    // The counter gives each case different content, so every accepted case adds its own file.
    int i = 0;
    for (const auto& c : cases) {
        const std::string content = "content " + std::to_string(i++);
        const Answer a = save_bytes(content, c.ext, "");
        if (c.stored == "!") {
            EXPECT_EQ(a.text, "非法的扩展名") << c.ext;
            continue;
        }
        ASSERT_EQ(a.kind, Answer::Kind::Json) << c.ext << ": " << a.text;
        const Json saved = Json::parse(a.text);
        EXPECT_EQ(saved["ext"], c.stored) << c.ext;
        EXPECT_EQ(saved["path"], (scripts / (md5_hex(content) + "." + c.stored)).string());
        EXPECT_EQ(saved["name"], "script." + c.stored);
    }
    // Nothing was written for the refused ones, not even a temporary file.
    EXPECT_EQ(names_in(scripts).size(), 5u);
}

TEST_F(ScriptStore, DisplayNameOfStoredBytes) {
    struct Case {
        std::string name, display;
    };
    // The content stays the same, so only the name rule changes between cases: an empty name
    // becomes "script." plus the extension, and otherwise the extension is appended unless it is
    // already there.
    const Case cases[] = {{"", "script.txt"},
                          {"Chapter.TXT", "Chapter.TXT"},
                          {"notes", "notes.txt"},
                          {"a.md", "a.md.txt"},
                          {" ", " .txt"}};
    for (const auto& c : cases) {
        const Answer a = save_bytes("same text", "txt", c.name);
        ASSERT_EQ(a.kind, Answer::Kind::Json) << a.text;
        EXPECT_EQ(Json::parse(a.text)["name"], c.display) << c.name;
    }
}

// A file already named by the digest is not rewritten. The answer reports 10, the length of "fresh
// text", not the 14 bytes actually on disk.
TEST_F(ScriptStore, ContentAlreadyStoredIsLeftAlone) {
    const std::string md5 = md5_hex("fresh text");
    test::write_file(scripts / (md5 + ".txt"), "what was there");
    const Answer a = save_bytes("fresh text", "txt", "");
    ASSERT_EQ(a.kind, Answer::Kind::Json) << a.text;
    EXPECT_EQ(Json::parse(a.text)["size"], 10);
    EXPECT_EQ(test::read_file(scripts / (md5 + ".txt")), "what was there");
    EXPECT_EQ(names_in(scripts).size(), 1u);
}

TEST_F(ScriptStore, KeysAreRequired) {
    // A missing ext, a missing name, or a byte value of 256 fails as an argument error before the
    // emptiness check is reached, and save_script without sourcePath fails too.
    for (const char* args : {R"({"workflowId":"wf-1","bytes":[1],"name":""})",
                             R"({"workflowId":"wf-1","bytes":[1],"ext":""})",
                             R"({"workflowId":"wf-1","bytes":[256],"ext":"","name":""})"}) {
        const Answer a = f.call("save_script_bytes", args);
        EXPECT_EQ(a.kind, Answer::Kind::Error);
        EXPECT_NE(a.text, "文本数据为空");
    }
    EXPECT_EQ(f.call("save_script", R"({"workflowId":"wf-1"})").kind, Answer::Kind::Error);
}

}  // namespace
}  // namespace parvel
