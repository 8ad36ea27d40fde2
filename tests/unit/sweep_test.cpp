/*
 * Tests sweep_workflow_aux, which tidies one workflow's media folders. Old scripts named by an MD5
 * digest and not in the keep list move to a trash folder named by the current second. Thumbnails
 * and waveform caches whose media is gone are deleted, old temporary files are removed, and trash
 * folders past seven days expire. The Sweep fixture pins the process clock at kNow so ages and
 * trash names are exact, writes files with back-dated modification times, and reads the JSON tally
 * the command answers. Each call names a caller window, because a workflow open in another window
 * is skipped.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "sweep/md5_names.hpp"
#include "sweep/trash.hpp"
#include "file_mtime_util.hpp"
#include "kit/clock.hpp"
#include "support/shell_fixture.hpp"
#include "support/test_env.hpp"

namespace parvel {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono;

// Three well-formed 32-hex digests used as file names.
const std::string M1 = "0123456789abcdef0123456789abcdef";
const std::string M2 = "fedcba9876543210fedcba9876543210";
const std::string M3 = "00000000000000000000000000000003";
// The fixed current time in seconds since the epoch; it also names this sweep's trash folder.
constexpr std::int64_t kNow = 1'900'000'000;

std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

struct Sweep : testing::Test {
    test::ShellFixture f;
    fs::path workflow = f.data_dir() / "canvases" / "wf-1";
    fs::path trash = f.data_dir() / "trash";
    // Ages are measured against this clock, so modification times set from it give exact ages.
    std::shared_ptr<ManualClock> clock =
        std::make_shared<ManualClock>(system_clock::time_point(seconds(kNow)));

    // The clock is removed again in TearDown so later tests see real time.
    void SetUp() override { set_process_clock(clock); }
    void TearDown() override { set_process_clock(nullptr); }

    // A file written `age` before now.
    fs::path file(const fs::path& path, system_clock::duration age,
                  std::string_view content = "x") {
        test::write_file(path, content);
        test::set_mtime(path, clock->now() - age);
        return path;
    }
    Answer sweep(const Json& keep = Json::array(), std::string caller = "main",
                 std::string_view id = "wf-1") {
        return f.call("sweep_workflow_aux", Json{{"workflowId", id}, {"keepMd5s", keep}}.dump(),
                      std::move(caller));
    }
    Json result(const Json& keep = Json::array(), std::string caller = "main") {
        const Answer a = sweep(keep, std::move(caller));
        EXPECT_EQ(a.kind, Answer::Kind::Json) << a.text;
        return Json::parse(a.text);
    }
    fs::path trashed(std::string_view name) {
        // Where a script moved by this sweep lands: the folder named by the current second, then
        // the workflow and its scripts folder.
        return trash / std::to_string(kNow) / "wf-1" / "scripts" / name;
    }
};

TEST_F(Sweep, OldUnkeptScriptMovesToTheTrash) {
    // "twelve bytes" is 12 bytes, the total the tally reports.
    file(workflow / "scripts" / (M1 + ".txt"), hours(2), "twelve bytes");
    const Answer a = sweep();
    EXPECT_EQ(
        a.text,
        R"({"skippedOpen":false,"scriptsMoved":1,"thumbsDeleted":0,"waveformsDeleted":0,"bytes":12})");
    EXPECT_FALSE(fs::exists(workflow / "scripts" / (M1 + ".txt")));
    EXPECT_EQ(test::read_file(trashed(M1 + ".txt")), "twelve bytes");
}

TEST_F(Sweep, ScriptsThatStay) {
    const fs::path scripts = workflow / "scripts";
    const fs::path fresh = file(scripts / (M1 + ".txt"), minutes(5));
    // 599999 ms is one millisecond short of ten minutes, so this script is still young.
    const fs::path just_young = file(scripts / (M2 + ".md"), milliseconds(599999));
    const fs::path kept = file(scripts / (M3 + ".txt"), hours(2));
    const fs::path plain = file(scripts / "notes.txt", hours(48));
    const fs::path temp = file(scripts / (".tmp-1-2." + M1), minutes(30));  // old ones: below
    // A negative age puts the modification time an hour ahead, which does not count as old.
    const fs::path future = file(scripts / ("ffffffffffffffffffffffffffffffff.txt"), -hours(1));
    fs::create_directories(scripts / "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa");
    // The keep entry is M3 in capitals wrapped in spaces, a tab and an ideographic space, and it
    // still protects M3, so entries are trimmed and compared without regard to case.
    const Json r = result(Json{" \t" + upper(M3) + " \u3000"});
    EXPECT_EQ(r["scriptsMoved"], 0);
    for (const auto& p : {fresh, just_young, kept, plain, temp, future})
        EXPECT_TRUE(fs::exists(p)) << p;
    EXPECT_TRUE(fs::is_directory(scripts / "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"));
    // Nothing moved, so no trash folder is created at all.
    EXPECT_FALSE(fs::exists(trash));
}

TEST_F(Sweep, ExactlyTenMinutesIsOldEnough) {
    // Exactly 600 s: the age test includes its bound.
    file(workflow / "scripts" / (M1 + ".txt"), seconds(600));
    EXPECT_EQ(result()["scriptsMoved"], 1);
}

TEST_F(Sweep, OnlyTheKeepSetProtectsScripts) {
    file(workflow / "images" / (M1 + ".png"), hours(2));
    file(workflow / "scripts" / (M1 + ".txt"), hours(2));
    // An image with the same digest does not protect the script; only keepMd5s does.
    EXPECT_EQ(result()["scriptsMoved"], 1);
    EXPECT_TRUE(fs::exists(workflow / "images" / (M1 + ".png")));
}

TEST_F(Sweep, MalformedKeepEntriesProtectNothing) {
    file(workflow / "scripts" / (M1 + ".txt"), hours(2));
    // A 31-character digest, a 33-character one, one with a non-hex letter and an empty string are
    // each ignored, not refused.
    const Json keep{M1.substr(1), M1 + "0", "g" + M1.substr(1), ""};
    EXPECT_EQ(result(keep)["scriptsMoved"], 1);
}

TEST_F(Sweep, TakenTrashNamesGetASecondName) {
    const fs::path scripts = workflow / "scripts";
    file(scripts / (M1 + ".a.txt"), hours(2), "new a");
    file(scripts / M2, hours(2), "new b");
    file(scripts / (M3 + ".txt"), hours(2), "new c");
    // Files already in this second's trash hold the plain names, so moved files get -1 before the
    // last extension: M1.a.txt becomes M1.a-1.txt, and M2, with none, becomes M2-1.
    file(trashed(M1 + ".a.txt"), hours(1), "old a");
    file(trashed(M2), hours(1), "old b");
    file(trashed(M3 + ".txt"), hours(1), "old c");
    file(trashed(M3 + "-1.txt"), hours(1), "old c-1");
    // Two moved, since both of M3's names are taken and no further name is used.
    EXPECT_EQ(result()["scriptsMoved"], 2);
    EXPECT_EQ(test::read_file(trashed(M1 + ".a-1.txt")), "new a");
    EXPECT_EQ(test::read_file(trashed(M2 + "-1")), "new b");
    // Both names taken: nothing in the trash is replaced, the script waits for a later sweep.
    EXPECT_EQ(test::read_file(trashed(M3 + ".txt")), "old c");
    EXPECT_EQ(test::read_file(trashed(M3 + "-1.txt")), "old c-1");
    EXPECT_EQ(test::read_file(scripts / (M3 + ".txt")), "new c");
}

TEST_F(Sweep, OrphanThumbnailsAndPosters) {
    const fs::path thumbs = workflow / "thumbs";
    // M1's thumbnail and poster have no media and weigh 4 + 6 bytes, the 10 in the tally; M2 is
    // kept by an image named in capitals and M3 by a video.
    file(thumbs / (M1 + ".jpg"), hours(1), "1234");
    file(thumbs / (M1 + ".poster.jpg"), hours(1), "123456");
    file(thumbs / (M2 + ".png"), hours(1));
    file(workflow / "images" / (upper(M2) + ".PNG"), hours(1));
    file(thumbs / (M3 + ".jpg"), hours(1));
    file(workflow / "videos" / (M3 + ".mp4"), hours(1));
    // A name without a digest and a folder named like one are never deleted.
    file(thumbs / "not-a-digest.jpg", hours(1));
    fs::create_directories(thumbs / "dddddddddddddddddddddddddddddddd.jpg");
    const Json r = result();
    EXPECT_EQ(r["thumbsDeleted"], 2);
    EXPECT_EQ(r["bytes"], 10);
    EXPECT_FALSE(fs::exists(thumbs / (M1 + ".jpg")));
    EXPECT_FALSE(fs::exists(thumbs / (M1 + ".poster.jpg")));
    for (const auto& name : {M2 + ".png", M3 + ".jpg", std::string("not-a-digest.jpg"),
                             std::string("dddddddddddddddddddddddddddddddd.jpg")}) {
        EXPECT_TRUE(fs::exists(thumbs / name)) << name;
    }
}

TEST_F(Sweep, OrphanWaveformCaches) {
    const fs::path audio = workflow / "audio";
    // M1's cache is kept by its mp3 and M2's by the keep list. M3's cache with the capitalized
    // extension and the all-f cache have neither and go. The cache with 31 digits plus F is only
    // nine minutes old and stays, which gives 2.
    file(audio / (M1 + ".json"), hours(1));
    file(audio / (M1 + ".mp3"), hours(1));
    file(audio / (M2 + ".json"), hours(1));
    file(audio / (M3 + ".JSON"), hours(1));
    file(audio / (upper(M3).substr(0, 31) + "F.json"), minutes(9));
    file(audio / "ffffffffffffffffffffffffffffffff.json", hours(1));
    const Json r = result(Json{M2});
    EXPECT_EQ(r["waveformsDeleted"], 2);
    EXPECT_TRUE(fs::exists(audio / (M1 + ".json")));
    EXPECT_TRUE(fs::exists(audio / (M2 + ".json")));
    EXPECT_FALSE(fs::exists(audio / (M3 + ".JSON")));
    EXPECT_FALSE(fs::exists(audio / "ffffffffffffffffffffffffffffffff.json"));
    EXPECT_TRUE(fs::exists(audio / (M1 + ".mp3")));
}

// A write cut short leaves a temporary file: it is no stored audio that would keep its waveform
// cache, and it goes itself once it is old, in every media folder.
TEST_F(Sweep, LeftoverTemporaryFiles) {
    const fs::path audio = workflow / "audio";
    file(audio / (M1 + ".json"), hours(2));
    // A temporary file starting with M1's digest is not stored audio, so M1's cache counts as
    // orphaned.
    const fs::path earlier_form = file(audio / (M1 + ".json.tmp-1-2"), hours(2));
    const fs::path old_temps[] = {
        earlier_form,
        file(audio / ".tmp-1-3", hours(2)),
        file(workflow / "images" / ".tmp-1-4.png", hours(2)),
        file(workflow / "videos" / ".tmp-1-5.mp4", hours(2)),
        file(workflow / "thumbs" / (M2 + ".poster.tmp-1-6.jpg"), hours(2)),
    };
    // Thirty minutes is still too young for a temporary file, though ten minutes already make a
    // script old.
    const fs::path young = file(audio / ".tmp-1-7", minutes(30));
    file(workflow / "images" / (M2 + ".png"), hours(2));

    // Only the cache is tallied; the temporary files removed do not count toward waveformsDeleted.
    EXPECT_EQ(result()["waveformsDeleted"], 1);
    EXPECT_FALSE(fs::exists(audio / (M1 + ".json")));
    for (const auto& temp : old_temps) EXPECT_FALSE(fs::exists(temp)) << temp;
    EXPECT_TRUE(fs::exists(young));
    EXPECT_TRUE(fs::exists(workflow / "images" / (M2 + ".png")));
}

TEST_F(Sweep, WorkflowWithoutFoldersOrDataFolder) {
    // With no media folders the sweep succeeds with every count zero.
    EXPECT_EQ(
        sweep().text,
        R"({"skippedOpen":false,"scriptsMoved":0,"thumbsDeleted":0,"waveformsDeleted":0,"bytes":0})");
    // Without a data folder the commands fall back to a folder under the temporary folder; there
    // is no trash to move its scripts to, so an old unkept one stays.
    test::TempDir tmp;
    test::ScopedEnv tmpdir("TMPDIR", tmp.path().string());
    const fs::path script =
        file(tmp / "parvel2-data" / "canvases" / "wf-1" / "scripts" / (M1 + ".txt"), hours(2));
    // A missing data folder, given with its reason, makes the commands use TMPDIR/parvel2-data.
    f.shell.set_app_data_dir(std::nullopt, "no data folder");
    EXPECT_EQ(result()["scriptsMoved"], 0);
    EXPECT_TRUE(fs::exists(script));
}

TEST_F(Sweep, AnotherWindowsWorkflowIsLeftAlone) {
    const fs::path script = file(workflow / "scripts" / (M1 + ".txt"), hours(2));
    const fs::path old_trash = trash / std::to_string(kNow - 30 * 86400);
    fs::create_directories(old_trash);
    // Registering wf-1 to another window makes main's sweep skip everything, trash expiry
    // included.
    f.shell.state().register_window("wf-1", "wf-window-1");
    EXPECT_EQ(
        sweep().text,
        R"({"skippedOpen":true,"scriptsMoved":0,"thumbsDeleted":0,"waveformsDeleted":0,"bytes":0})");
    EXPECT_TRUE(fs::exists(script));
    EXPECT_TRUE(fs::exists(old_trash));
    // The workflow's own window sweeps it.
    EXPECT_EQ(result(Json::array(), "wf-window-1")["scriptsMoved"], 1);
    EXPECT_FALSE(fs::exists(old_trash));
}

TEST_F(Sweep, InvalidIdTouchesNothing) {
    const fs::path old_trash = trash / std::to_string(kNow - 30 * 86400);
    fs::create_directories(old_trash);
    // wf-abc fails the id check and the answer is that error text; the old trash shows no expiry
    // ran first.
    EXPECT_EQ(sweep(Json::array(), "main", "wf-abc").text, "非法的 workflow_id");
    EXPECT_TRUE(fs::exists(old_trash));
    // A keep list holding a number is an error, unlike malformed strings, which are skipped.
    EXPECT_EQ(f.call("sweep_workflow_aux", R"({"workflowId":"wf-1","keepMd5s":[1]})").kind,
              Answer::Kind::Error);
}

TEST_F(Sweep, TrashExpiresAfterSevenDays) {
    struct Entry {
        std::string name;
        bool folder;
        bool removed;
    };
    // 604800 is 7 * 86400 seconds.
    const std::int64_t week = 604800;
    const auto at = [](std::int64_t s) { return std::to_string(s); };
    // Stamp folders more than a week old go and exactly a week stays. A leading + parses but -
    // does not. Names with spaces or letters, future stamps, values past 64 bits and plain files
    // all stay.
    const Entry entries[] = {
        {at(kNow - 8 * 86400), true, true},
        {at(kNow - 6 * 86400), true, false},
        {at(kNow - week), true, false},
        {at(kNow - week - 1), true, true},
        {"+" + at(kNow - week - 1), true, true},
        {"-" + at(kNow - week - 1), true, false},
        {"17 00000000", true, false},
        {"12a", true, false},
        {at(kNow + 5), true, false},
        {"99999999999999999999", true, false},
        {"0", false, false},
        {"", false, false},
    };
    for (const auto& e : entries) {
        // The empty name marks the end of the table and is never created.
        if (e.name.empty()) continue;
        if (e.folder) {
            test::write_file(trash / e.name / "wf-77" / "scripts" / (M1 + ".txt"), "other");
        } else {
            test::write_file(trash / e.name, "plain file");
        }
    }
    // A link named 1 would be an ancient stamp pointing at the workflow, yet it is left as a link.
    fs::create_directory_symlink(workflow, trash / "1");
    result();
    for (const auto& e : entries) {
        if (e.name.empty()) continue;
        EXPECT_EQ(fs::exists(trash / e.name), !e.removed) << e.name;
    }
    EXPECT_TRUE(fs::is_symlink(trash / "1"));
}

TEST(TrashStamp, ParsesDecimalSecondsOnly) {
    // Accepts an optional leading + and decimal digits that fit in 64 bits, and nothing else.
    EXPECT_EQ(parse_trash_stamp("1700000000"), 1700000000u);
    EXPECT_EQ(parse_trash_stamp("+5"), 5u);
    EXPECT_EQ(parse_trash_stamp("18446744073709551615"), 18446744073709551615u);
    for (const char* bad : {"", "+", "-", "-5", "++5", "5 ", " 5", "5a", "18446744073709551616"}) {
        EXPECT_FALSE(parse_trash_stamp(bad).has_value()) << bad;
    }
}

TEST(Md5Names, NameAndKeepRules) {
    // The digest is read from the leading 32 hex characters and returned in lower case; a leading
    // dot or a 33rd hex digit gives none.
    EXPECT_EQ(md5_from_file_name(upper(M1) + ".poster.jpg"), M1);
    EXPECT_EQ(md5_from_file_name(M1), M1);
    EXPECT_FALSE(md5_from_file_name("." + M1).has_value());
    EXPECT_FALSE(md5_from_file_name(M1 + "0.txt").has_value());
    // Entries are trimmed of whitespace, including a trailing no-break space, lower-cased and
    // deduplicated, and entries that are not digests are dropped.
    const Md5Set keep = build_keep_set({" " + upper(M1) + "\n", M2, M2, "nope", M3 + "\xC2\xA0"});
    EXPECT_EQ(keep, (Md5Set{M1, M2, M3}));
}

}  // namespace
}  // namespace parvel
