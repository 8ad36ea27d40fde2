/*
 * Tests the key-value store. It covers path checking, and StoreRegistry loading, editing, saving
 * and sharing of stores between windows. It also covers automatic saves driven by a manual
 * scheduler, change and save-status events, revisions with conditional writes, the page-facing
 * commands, the timer thread, and whole files after a killed writer. KvStoreTest builds a registry
 * over a data folder inside a temp directory, records every event it sends under a mutex so
 * threaded tests can read them, and keeps the scheduler so tests advance time by hand.
 * StoreCommandsTest runs commands by name the way a page calls them.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <future>
#include <mutex>
#include <thread>

#include "kit/error.hpp"
#include "plugins/store/store_commands.hpp"
#include "plugins/store/store_path.hpp"
#include "plugins/store/store_registry.hpp"
#include "support/command_error.hpp"
#include "support/deep_json.hpp"
#include "support/manual_scheduler.hpp"
#include "support/test_env.hpp"

namespace parvel {
namespace {
namespace fs = std::filesystem;
using namespace std::chrono_literals;
using ::testing::HasSubstr;
using ::testing::Not;

// One event the registry sent: target window label, event name and payload.
struct Sent {
    std::string label;
    std::string event;
    Json payload;
};

class KvStoreTest : public ::testing::Test {
  protected:
    KvStoreTest() {
        auto scheduler = std::make_unique<test::ManualScheduler>();
        // The raw pointer is taken before the move, since the unique_ptr is empty afterwards.
        scheduler_ = scheduler.get();
        registry_ = std::make_unique<StoreRegistry>(
            data_,
            [this](const std::string& label, std::string_view event, const Json& payload) {
                // Saves on several threads can send events, so appends take the same lock that
                // sent() reads under.
                std::lock_guard lock(sent_mutex_);
                sent_.push_back({label, std::string(event), payload});
            },
            std::move(scheduler));
    }

    std::vector<Sent> sent(std::string_view event) {
        std::lock_guard lock(sent_mutex_);
        std::vector<Sent> out;
        for (const auto& s : sent_) {
            if (s.event == event) out.push_back(s);
        }
        return out;
    }

    // Reads the file fresh on each call, so it sees only what has reached disk.
    Json file_json(std::string_view name) { return Json::parse(test::read_file(data_ / name)); }

    static ino_t inode_of(const fs::path& path) {
        struct stat st {};
        // 0 stands for a missing file. A changed inode shows the file was replaced by a new one,
        // which is how these tests tell that a write happened.
        return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
    }

    test::TempDir dir_;
    // The data folder is not made here; some tests make it, and others check that the registry
    // does.
    fs::path data_ = dir_ / "com.norvane.parvel2";
    test::ManualScheduler* scheduler_;
    std::unique_ptr<StoreRegistry> registry_;
    std::mutex sent_mutex_;
    std::vector<Sent> sent_;
};

TEST(StorePath, OneSpellingPerFileBelowTheDataFolder) {
    for (const char* path : {"parvel2-store.json", "canvases/wf-1/canvas.json"}) {
        // An accepted path comes back spelled as it was given.
        auto checked = check_store_path(path);
        ASSERT_TRUE(checked) << path;
        EXPECT_EQ(*checked, path);
    }
    // Refused: empty, absolute, any ".." segment, a "." segment, an empty segment, a trailing
    // slash, a backslash and an embedded NUL. The NUL case needs the explicit length 8, or the
    // string would stop at the NUL.
    const std::string refused[] = {
        "",
        "/etc/passwd",
        "../outside.json",
        "canvases/../../x.json",
        "a/..",
        "./parvel2-store.json",
        "a//b.json",
        "canvases/",
        "a\\b.json",
        std::string("x\0y.json", 8),
    };
    for (const auto& path : refused) {
        auto checked = check_store_path(path);
        ASSERT_FALSE(checked) << path;
        EXPECT_EQ(checked.error(), "非法的存储路径: " + path);
    }
}

TEST_F(KvStoreTest, SymlinksLeadingOutOfTheDataFolderAreRefused) {
    fs::create_directories(data_);
    fs::create_directories(dir_ / "outside");
    test::write_file(dir_ / "outside" / "victim.json", "{}");
    // One symlinked folder and one symlinked file both lead outside the data folder.
    fs::create_directory_symlink(dir_ / "outside", data_ / "linked-dir");
    fs::create_symlink(dir_ / "outside" / "victim.json", data_ / "linked-file.json");

    for (const char* path : {"linked-dir/s.json", "linked-file.json"}) {
        EXPECT_THAT(test::error_of([&] { registry_->load("main", path, true); }),
                    HasSubstr("路径不在数据目录内"))
            << path;
    }
    // The outside file is unchanged, so the refused loads wrote nothing through the links.
    EXPECT_EQ(test::read_file(dir_ / "outside" / "victim.json"), "{}");
}

TEST_F(KvStoreTest, MissingFileOpensEmptyAndIsOnlyCreatedByAChange) {
    const auto rid = registry_->load("main", "parvel2-store.json", true);
    auto store = registry_->store_of("main", rid);
    EXPECT_EQ(store->length(), 0u);
    EXPECT_EQ(store->get("settings"), std::nullopt);

    // A flush with no change writes nothing, so a store that was only read leaves no file.
    registry_->flush_all();
    EXPECT_FALSE(fs::exists(data_ / "parvel2-store.json"));

    registry_->set("main", rid, "last-view", "home");
    registry_->flush_all();
    EXPECT_EQ(file_json("parvel2-store.json"), Json({{"last-view", "home"}}));
}

TEST_F(KvStoreTest, ExplicitSaveOfAStoreWithoutFileCreatesIt) {
    const auto rid = registry_->load("main", "canvases/wf-1/canvas.json", false);
    // An explicit save writes a file that does not exist yet, even with no change, making the
    // nested folders and an empty object.
    registry_->save("main", rid);
    EXPECT_EQ(file_json("canvases/wf-1/canvas.json"), Json::object());
}

TEST_F(KvStoreTest, DamagedFileIsRefusedAndNeverOverwritten) {
    struct Case {
        std::string content;
        std::string cause;
    };
    // Each damaged file must be refused with its cause and without echoing its content, which
    // holds "SECRET". Byte positions count from 1: in {"SECRET": 1e400} the number starts at byte
    // 12. The last case nests 300000 arrays against a 512-level limit.
    const Case cases[] = {
        {R"({"auth-token": "SECRET-TOKEN)", "字节处不是有效的 JSON"},
        {"", "第 1 字节处不是有效的 JSON"},
        {R"(["SECRET-TOKEN"])", "文件内容不是 JSON 对象"},
        {"{\"k\": \"\xff\xfe\"}", "字节处不是有效的 JSON"},
        {R"({"SECRET": 1e400})", "第 12 字节处的数超出了能读的范围"},
        {R"({"SECRET": [-1.5e999]})", "第 13 字节处的数超出了能读的范围"},
        {R"({"SECRET": )" + test::nested_arrays(300000) + "}", "JSON nested deeper than 512 levels"},
    };
    for (const auto& c : cases) {
        test::write_file(data_ / "parvel2-store.json", c.content);
        const std::string error =
            test::error_of([&] { registry_->load("main", "parvel2-store.json", true); });
        EXPECT_THAT(error, HasSubstr("解析存储文件失败: parvel2-store.json: ")) << c.content;
        EXPECT_THAT(error, HasSubstr(c.cause)) << c.content;
        EXPECT_THAT(error, Not(HasSubstr("SECRET"))) << c.content;
        // After a refused load a flush leaves the damaged file byte for byte, and no store stays
        // loaded.
        registry_->flush_all();
        EXPECT_EQ(test::read_file(data_ / "parvel2-store.json"), c.content);
        EXPECT_EQ(registry_->loaded_store_count(), 0u);
    }
}

TEST_F(KvStoreTest, DataFolderIsPrivateAndStoreFilesOwnerOnly) {
    fs::create_directories(data_);
    // Starting from 0755, the save tightens the folder to 0700 and writes the file as 0600.
    fs::permissions(data_, fs::perms(0755), fs::perm_options::replace);
    const auto rid = registry_->load("main", "canvases/wf-1/canvas.json", false);
    registry_->set("main", rid, "data", Json::object());
    registry_->save("main", rid);

    EXPECT_EQ(fs::status(data_).permissions() & fs::perms::all, fs::perms(0700));
    EXPECT_EQ(fs::status(data_ / "canvases/wf-1/canvas.json").permissions() & fs::perms::all,
              fs::perms(0600));
}

TEST_F(KvStoreTest, SavedFileKeepsTheOrderKeysWereFirstSet) {
    const auto rid = registry_->load("main", "s.json", false);
    registry_->set("main", rid, "zeta", 1);
    registry_->set("main", rid, "alpha", 2);
    // Setting zeta again updates its value but keeps its first place.
    registry_->set("main", rid, "zeta", 3);
    registry_->save("main", rid);
    const Json saved = file_json("s.json");
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_EQ(saved.begin().key(), "zeta");
    EXPECT_EQ(saved.dump(), R"({"zeta":3,"alpha":2})");

    // The order survives a round trip through the file.
    registry_->reload("main", rid);
    EXPECT_EQ(registry_->store_of("main", rid)->keys(),
              (std::vector<std::string>{"zeta", "alpha"}));
}

TEST_F(KvStoreTest, ReadsAnswerTheStoreContent) {
    const auto rid = registry_->load("main", "s.json", false);
    registry_->set("main", rid, "a", 1);
    registry_->set("main", rid, "b", Json{{"x", nullptr}});
    auto store = registry_->store_of("main", rid);
    EXPECT_TRUE(store->has("a"));
    EXPECT_FALSE(store->has("c"));
    // values and entries follow the order keys were first set.
    EXPECT_EQ(store->values(), Json::parse(R"([1, {"x": null}])"));
    EXPECT_EQ(store->entries(), Json::parse(R"([["a", 1], ["b", {"x": null}]])"));
    // erase answers whether the key was there.
    EXPECT_TRUE(registry_->erase("main", rid, "a"));
    EXPECT_FALSE(registry_->erase("main", rid, "a"));
    EXPECT_EQ(store->length(), 1u);
    registry_->clear("main", rid);
    EXPECT_EQ(store->length(), 0u);
}

TEST_F(KvStoreTest, HandlesOnOnePathShareOneStore) {
    const auto main_rid = registry_->load("main", "parvel2-store.json", true);
    const auto login_rid = registry_->load("login-window", "parvel2-store.json", true);
    // Each load gets its own handle, yet both point at one loaded store.
    EXPECT_NE(main_rid, login_rid);
    EXPECT_EQ(registry_->loaded_store_count(), 1u);

    registry_->set("login-window", login_rid, "auth-token", "t1");
    EXPECT_EQ(registry_->store_of("main", main_rid)->get("auth-token"), Json("t1"));

    // Closing one handle keeps the store for the other; the last close writes and unloads it.
    registry_->close("login-window", login_rid);
    EXPECT_EQ(registry_->loaded_store_count(), 1u);
    // Closing a handle that is not the last writes nothing.
    EXPECT_FALSE(fs::exists(data_ / "parvel2-store.json"));
    registry_->close("main", main_rid);
    EXPECT_EQ(registry_->loaded_store_count(), 0u);
    EXPECT_EQ(file_json("parvel2-store.json"), Json({{"auth-token", "t1"}}));
}

TEST_F(KvStoreTest, HandlesBelongToTheWindowThatOpenedThem) {
    const auto rid = registry_->load("main", "parvel2-store.json", true);
    // Another window's handle and a handle never issued give the same error.
    EXPECT_EQ(test::error_of([&] { registry_->store_of("wf-wf-1", rid); }),
              "未知的存储句柄: " + std::to_string(rid));
    EXPECT_EQ(test::error_of([&] { registry_->close("wf-wf-1", rid); }),
              "未知的存储句柄: " + std::to_string(rid));
    EXPECT_EQ(test::error_of([&] { registry_->store_of("main", rid + 100); }),
              "未知的存储句柄: " + std::to_string(rid + 100));

    EXPECT_EQ(registry_->loaded("main", "parvel2-store.json"), rid);
    EXPECT_EQ(registry_->loaded("wf-wf-1", "parvel2-store.json"), std::nullopt);

    // release_window closes every handle of that window, here the store's last one.
    registry_->release_window("main");
    EXPECT_EQ(registry_->loaded("main", "parvel2-store.json"), std::nullopt);
    EXPECT_EQ(registry_->loaded_store_count(), 0u);
}

TEST_F(KvStoreTest, AutomaticSavesOfABurstAreMergedIntoOneWrite) {
    const fs::path file = data_ / "parvel2-workflows.json";
    const auto rid = registry_->load("main", "parvel2-workflows.json", true);
    // Each change comes half a delay after the one before, and each restarts the delay, so when
    // the loop ends the last change is half a delay old.
    for (int i = 0; i < 5; ++i) {
        registry_->set("main", rid, "index", Json::array({i}));
        scheduler_->advance(kAutoSaveDelay / 2);
    }
    // Written one delay after the last change of the burst, once.
    EXPECT_FALSE(fs::exists(file));
    // One millisecond short of a full delay after the last change nothing is written; the next
    // millisecond writes the value {4}.
    scheduler_->advance(kAutoSaveDelay / 2 - 1ms);
    EXPECT_FALSE(fs::exists(file));
    scheduler_->advance(1ms);
    EXPECT_EQ(file_json("parvel2-workflows.json"), Json({{"index", {4}}}));
    const ino_t written = inode_of(file);
    // Much later the inode is the same and nothing is pending, so the burst made exactly one
    // write.
    scheduler_->advance(kAutoSaveMaxWait * 2);
    EXPECT_EQ(inode_of(file), written);
    EXPECT_EQ(scheduler_->pending(), 0u);
}

TEST_F(KvStoreTest, AStoreThatKeepsChangingIsStillWritten) {
    fs::create_directories(data_ / "canvases/wf-1");  // made by the project's creation
    const auto rid = registry_->load("main", "canvases/wf-1/canvas.json", true);
    int last_written_at = -1;
    // A change every 50 ms keeps restarting the delay. kAutoSaveMaxWait caps how long the write
    // can be put off, so the file must appear before that much time of changes. last_written_at
    // holds the step at which the file first exists.
    for (int at = 0; at <= 1500; at += 50) {
        registry_->set("main", rid, "data", at);
        scheduler_->advance(50ms);
        if (last_written_at < 0 && fs::exists(data_ / "canvases/wf-1/canvas.json"))
            last_written_at = at;
    }
    EXPECT_GE(last_written_at, 0);
    EXPECT_LT(last_written_at, kAutoSaveMaxWait.count());
}

TEST_F(KvStoreTest, ASaveThatFindsTheFileCurrentDoesNotWriteAgain) {
    const auto rid = registry_->load("main", "parvel2-store.json", true);
    registry_->set("main", rid, "settings", Json::object());
    registry_->save("main", rid);
    const ino_t written = inode_of(data_ / "parvel2-store.json");

    // The automatic save and a second explicit save find nothing new.
    scheduler_->advance(kAutoSaveDelay);
    registry_->save("main", rid);
    EXPECT_EQ(inode_of(data_ / "parvel2-store.json"), written);

    registry_->set("main", rid, "settings", Json::object({{"a", 1}}));
    registry_->save("main", rid);
    // A real change gives a new inode on the next save.
    EXPECT_NE(inode_of(data_ / "parvel2-store.json"), written);
}

TEST_F(KvStoreTest, HandleWithoutAutomaticSavingWritesOnlyWhenAsked) {
    const auto rid = registry_->load("main", "canvases/wf-1/canvas.json", false);
    registry_->set("main", rid, "data", Json::object());
    // With autoSave false, set schedules nothing.
    EXPECT_EQ(scheduler_->scheduled(), 0u);
    EXPECT_FALSE(fs::exists(data_ / "canvases/wf-1/canvas.json"));
}

TEST_F(KvStoreTest, ChangesReachOtherWindowsOnThatStoreButNotTheWriter) {
    const auto main_rid = registry_->load("main", "parvel2-store.json", true);
    const auto wf_rid = registry_->load("wf-wf-1", "parvel2-store.json", true);
    // A second handle of the same window still gets one event per change.
    registry_->load("wf-wf-1", "parvel2-store.json", false);  // a second handle: still one event
    registry_->load("login-window", "parvel2-workflows.json", true);

    registry_->set("main", main_rid, "settings", Json{{"ai", {{"apiKey", "k"}}}});
    registry_->erase("main", main_rid, "settings");
    // Erasing a key that is not there announces nothing.
    registry_->erase("main", main_rid, "never-set");

    const auto changes = sent("store://change");
    // The two events are the set and the erase of "settings". Each goes only to wf-wf-1 with that
    // window's handle id: main made the change, and login-window holds another file.
    ASSERT_EQ(changes.size(), 2u);
    for (const auto& c : changes) {
        EXPECT_EQ(c.label, "wf-wf-1");
        EXPECT_EQ(c.payload["path"], "parvel2-store.json");
        EXPECT_EQ(c.payload["resourceId"], wf_rid);
        EXPECT_EQ(c.payload["key"], "settings");
    }
    EXPECT_EQ(changes[0].payload["exists"], true);
    EXPECT_EQ(changes[0].payload["value"], Json({{"ai", {{"apiKey", "k"}}}}));
    EXPECT_EQ(changes[1].payload["exists"], false);
    EXPECT_EQ(changes[1].payload["value"], nullptr);
}

TEST_F(KvStoreTest, ClearAndReloadAnnounceEachChangedKey) {
    const auto main_rid = registry_->load("main", "s.json", false);
    registry_->load("wf-wf-1", "s.json", false);
    registry_->set("main", main_rid, "a", 1);
    registry_->set("main", main_rid, "b", 2);
    registry_->save("main", main_rid);

    // The file now differs from memory: a gone, b the same, c new.
    test::write_file(data_ / "s.json", R"({"b": 2, "c": 3})");
    registry_->reload("main", main_rid);
    registry_->clear("main", main_rid);

    std::vector<std::string> seen;
    for (const auto& c : sent("store://change")) {
        seen.push_back(c.payload["key"].get<std::string>() + (c.payload["exists"] ? "=" : "-"));
    }
    // a and b are set. The reload reports a removed and c added but not b, whose value is the
    // same. clear then removes b and c.
    EXPECT_EQ(seen, (std::vector<std::string>{"a=", "b=", "a-", "c=", "b-", "c-"}));
}

TEST_F(KvStoreTest, FailedReloadKeepsTheContent) {
    const auto rid = registry_->load("main", "s.json", false);
    registry_->set("main", rid, "a", 1);
    test::write_file(data_ / "s.json", "{broken");
    EXPECT_THAT(test::error_of([&] { registry_->reload("main", rid); }),
                HasSubstr("解析存储文件失败: s.json: "));
    // The reload that cannot parse throws and leaves memory as it was.
    EXPECT_EQ(registry_->store_of("main", rid)->get("a"), Json(1));
}

TEST_F(KvStoreTest, SaveFailuresAreReportedOnceAndTheStoreKeptUntilSaved) {
    const auto main_rid = registry_->load("main", "s.json", true);
    registry_->load("wf-wf-1", "s.json", true);
    registry_->set("main", main_rid, "a", 1);
    // A folder where the file belongs makes every write fail.
    fs::create_directories(data_ / "s.json");

    // The explicit save throws to its caller, and the failure also goes to each window holding the
    // store as a save-status event.
    EXPECT_THAT(test::error_of([&] { registry_->save("main", main_rid); }),
                HasSubstr("保存存储失败: s.json: "));
    // The automatic save fails too, but no further status is sent.
    scheduler_->advance(kAutoSaveDelay);
    auto statuses = sent("store://save-status");
    ASSERT_EQ(statuses.size(), 2u);  // once per window, not once per failed save
    EXPECT_EQ(statuses[0].payload["ok"], false);
    EXPECT_THAT(statuses[0].payload["error"].get<std::string>(),
                HasSubstr("保存存储失败: s.json: "));

    // Closing every handle cannot write it, so the store stays in memory with its change.
    registry_->release_window("main");
    registry_->release_window("wf-wf-1");
    // The store with its unsaved change stays loaded after every handle is gone.
    EXPECT_EQ(registry_->loaded_store_count(), 1u);
    fs::remove(data_ / "s.json");
    const auto rid = registry_->load("main", "s.json", true);
    // Loading the path again finds the kept store and does not read the file, so the change is
    // still there.
    EXPECT_EQ(registry_->store_of("main", rid)->get("a"), Json(1));

    registry_->flush_all();
    EXPECT_EQ(file_json("s.json"), Json({{"a", 1}}));
    statuses = sent("store://save-status");
    ASSERT_EQ(statuses.size(), 3u);
    EXPECT_EQ(statuses[2].label, "main");
    // Success is reported once the write lands. It goes to main only, since wf-wf-1 released its
    // handle.
    EXPECT_EQ(statuses[2].payload, Json({{"path", "s.json"}, {"ok", true}, {"error", nullptr}}));
}

TEST_F(KvStoreTest, AFailedAutomaticSaveIsTriedAgainUntilItLands) {
    const auto rid = registry_->load("main", "s.json", true);
    // A folder where the file belongs makes every write fail, as a full disk does.
    fs::create_directories(data_ / "s.json");
    registry_->set("main", rid, "a", 1);
    scheduler_->advance(kAutoSaveDelay);
    ASSERT_EQ(sent("store://save-status").size(), 1u);
    // The retries every kAutoSaveRetryDelay keep failing without sending another status.
    scheduler_->advance(kAutoSaveRetryDelay * 3);
    EXPECT_EQ(sent("store://save-status").size(), 1u);  // told once, tried all the while

    // Once it can be written, it is, with no further change.
    fs::remove(data_ / "s.json");
    // The next retry writes with no new change, reports ok true, and leaves nothing pending.
    scheduler_->advance(kAutoSaveRetryDelay);
    EXPECT_EQ(file_json("s.json"), Json({{"a", 1}}));
    EXPECT_EQ(sent("store://save-status").back().payload["ok"], true);
    EXPECT_EQ(scheduler_->pending(), 0u);
}

TEST_F(KvStoreTest, AStoreEmptiedBeforeItsFileWasEverWrittenLeavesNothingBehind) {
    const auto rid = registry_->load("main", "canvases/wf-1/canvas.json", true);
    registry_->set("main", rid, "data", Json::object());
    // A folder in place of the file makes the save fail and leaves a retry pending.
    fs::create_directories(data_ / "canvases/wf-1/canvas.json");
    EXPECT_THAT(test::error_of([&] { registry_->save("main", rid); }), HasSubstr("保存存储失败"));

    // The page gives the new file up: it empties the store and closes its handle.
    registry_->clear("main", rid);
    registry_->close("main", rid);
    // An emptied store whose file was never written is dropped on its last close despite the
    // earlier failure.
    EXPECT_EQ(registry_->loaded_store_count(), 0u);
    fs::remove_all(data_ / "canvases/wf-1");
    scheduler_->advance(kAutoSaveRetryDelay * 2);
    registry_->flush_all();
    // Neither the retries nor the flush recreate the removed folder.
    EXPECT_FALSE(fs::exists(data_ / "canvases/wf-1"));
}

// A project deleted while its canvas file could not be written (a full disk): neither the store's
// retries, nor the close of its last handle, nor a save through another window's handle, nor the
// flush at exit brings its folder back.
TEST_F(KvStoreTest, AFolderRemovedWhileItsFileWaitedForAWriteIsNotMadeAgain) {
    const std::string path = "canvases/wf-1/canvas.json";
    const auto rid = registry_->load("main", path, true);
    const auto other_rid = registry_->load("wf-wf-2", path, true);
    registry_->set("main", rid, "data", 1);
    // The explicit first save creates canvases/wf-1.
    registry_->save("main", rid);  // the project's creation makes its folder
    ASSERT_TRUE(fs::is_regular_file(data_ / path));
    // Writes fail from here on, as on a full disk.
    fs::remove(data_ / path);
    fs::create_directories(data_ / path);
    registry_->set("main", rid, "data", 2);
    scheduler_->advance(kAutoSaveDelay);
    // Two statuses: one for each window holding the store.
    ASSERT_EQ(sent("store://save-status").size(), 2u);
    registry_->close("main", rid);

    fs::remove_all(data_ / "canvases/wf-1");  // the project is deleted
    scheduler_->advance(kAutoSaveRetryDelay * 2);
    // A save through the other window's handle still fails and reports it, but does not make the
    // folder.
    EXPECT_THAT(test::error_of([&] { registry_->save("wf-wf-2", other_rid); }),
                HasSubstr("保存存储失败: " + path));
    registry_->release_window("wf-wf-2");
    registry_->flush_all();
    EXPECT_FALSE(fs::exists(data_ / "canvases/wf-1"));
    EXPECT_EQ(scheduler_->pending(), 0u);  // nothing is tried again for it
}

// Only the first save of a file never written makes its folder: a project's creation.
TEST_F(KvStoreTest, OnlyAnExplicitSaveOfANewFileMakesItsFolder) {
    const auto rid = registry_->load("main", "canvases/wf-1/canvas.json", true);
    registry_->set("main", rid, "data", 1);
    // The automatic save of a never-written file in a subfolder waits: nothing is written, nothing
    // fails and nothing stays scheduled.
    scheduler_->advance(kAutoSaveDelay);
    registry_->flush_all();
    EXPECT_FALSE(fs::exists(data_ / "canvases/wf-1"));
    EXPECT_EQ(scheduler_->pending(), 0u);
    EXPECT_TRUE(sent("store://save-status").empty());  // no failure: the file waits for its creation

    registry_->save("main", rid);
    EXPECT_EQ(file_json("canvases/wf-1/canvas.json"), Json({{"data", 1}}));
}

// The application's own files sit at the top of the data folder, which a first start has not made
// yet: their automatic saves make it.
TEST_F(KvStoreTest, AFileAtTheTopOfAMissingDataFolderIsWrittenByItsAutomaticSave) {
    // With the data folder gone, a file at its top level is the case where an automatic save makes
    // the folder.
    fs::remove_all(data_);
    const auto rid = registry_->load("main", "parvel2-store.json", true);
    registry_->set("main", rid, "theme", "dark");
    scheduler_->advance(kAutoSaveDelay);
    EXPECT_EQ(file_json("parvel2-store.json"), Json({{"theme", "dark"}}));
}

// Saves that overlap are merged, yet each caller returns only once its own change is on disk.
TEST_F(KvStoreTest, ConcurrentSetAndSaveLoseNothing) {
    const auto main_rid = registry_->load("main", "s.json", true);
    const auto wf_rid = registry_->load("wf-wf-1", "s.json", true);
    std::vector<std::thread> writers;
    std::atomic<int> missing{0};
    // Four threads, two per window, each set and save 25 keys named "thread-index". After each
    // save the thread's key must already be in the file, even when another thread's save
    // overlapped. In all 4 x 25 = 100 keys.
    for (int t = 0; t < 4; ++t) {
        writers.emplace_back([&, t] {
            const std::string label = t % 2 ? "main" : "wf-wf-1";
            const auto rid = t % 2 ? main_rid : wf_rid;
            for (int i = 0; i < 25; ++i) {
                const std::string key = std::to_string(t) + "-" + std::to_string(i);
                registry_->set(label, rid, key, i);
                registry_->save(label, rid);
                if (!file_json("s.json").contains(key)) ++missing;
            }
        });
    }
    for (auto& w : writers) w.join();
    EXPECT_EQ(missing.load(), 0);
    EXPECT_EQ(file_json("s.json").size(), 100u);
}

TEST(TimerThread, RunsDueTasksInOrderAndDropsTheRestWhenStopped) {
    std::vector<int> ran;
    std::promise<void> done;
    bool late_ran = false;
    {
        TimerThread timer;
        // A task due in an hour is still queued when the timer is destroyed and must not run.
        timer.run_after(std::chrono::hours(1), [&] { late_ran = true; });
        timer.run_after(0ms, [&] { ran.push_back(1); });
        timer.run_after(0ms, [&] { ran.push_back(2); });
        timer.run_after(0ms, [&] { done.set_value(); });
        // Waiting on the third zero-delay task shows that the two before it ran, in the order
        // queued.
        done.get_future().wait();
    }
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
    EXPECT_FALSE(late_ran);
}

// Runs a command the way the page calls it.
class StoreCommandsTest : public KvStoreTest {
  protected:
    Json call(std::string_view name, std::string json, const std::string& label = "main") {
        // Looks the command up by name; an unknown name throws logic_error, so a typo fails the
        // test.
        for (const auto& command : store_commands()) {
            if (command.name != name) continue;
            Args args = Args::from_json(std::move(json));
            // The command name set here is what argument errors quote.
            args.set_command("plugin:store|" + std::string(name));
            return command.run(*registry_, args, label);
        }
        throw std::logic_error("no command " + std::string(name));
    }
    Json call_rid(std::string_view name, std::uint64_t rid, Json extra = Json::object()) {
        // Adds rid to the other arguments, which default to an empty object.
        extra["rid"] = rid;
        return call(name, extra.dump());
    }
};

TEST_F(StoreCommandsTest, AnswersAsThePageExpects) {
    const auto rid =
        call("load", R"({"path": "parvel2-store.json", "autoSave": true})").get<std::uint64_t>();
    EXPECT_EQ(call("get_store", R"({"path": "parvel2-store.json"})"), rid);
    EXPECT_EQ(call("get_store", R"({"path": "parvel2-workflows.json"})"), nullptr);

    // get answers [value, exists]: a missing key is [null, false], and a key set without a value
    // is [null, true].
    EXPECT_EQ(call_rid("get", rid, {{"key", "settings"}}), Json::parse("[null, false]"));
    EXPECT_EQ(call_rid("set", rid, {{"key", "settings"}, {"value", Json::parse(R"({"ai": {}})")}}),
              nullptr);
    EXPECT_EQ(call_rid("set", rid, {{"key", "last-view"}}), nullptr);  // no value: null
    EXPECT_EQ(call_rid("get", rid, {{"key", "settings"}}), Json::parse(R"([{"ai": {}}, true])"));
    EXPECT_EQ(call_rid("get", rid, {{"key", "last-view"}}), Json::parse("[null, true]"));
    EXPECT_EQ(call_rid("has", rid, {{"key", "last-view"}}), true);
    EXPECT_EQ(call_rid("keys", rid), Json::parse(R"(["settings", "last-view"])"));
    EXPECT_EQ(call_rid("values", rid), Json::parse(R"([{"ai": {}}, null])"));
    EXPECT_EQ(call_rid("entries", rid),
              Json::parse(R"([["settings", {"ai": {}}], ["last-view", null]])"));
    EXPECT_EQ(call_rid("length", rid), 2);
    EXPECT_EQ(call_rid("delete", rid, {{"key", "last-view"}}), true);
    EXPECT_EQ(call_rid("delete", rid, {{"key", "last-view"}}), false);
    EXPECT_EQ(call_rid("save", rid), nullptr);
    EXPECT_EQ(file_json("parvel2-store.json"), Json::parse(R"({"settings": {"ai": {}}})"));
    // reset empties the store in memory; reload then reads back the saved file with its one key.
    EXPECT_EQ(call_rid("reset", rid), nullptr);
    EXPECT_EQ(call_rid("length", rid), 0);
    EXPECT_EQ(call_rid("reload", rid), nullptr);
    EXPECT_EQ(call_rid("length", rid), 1);
    EXPECT_EQ(call_rid("close", rid), nullptr);
    EXPECT_EQ(test::error_of([&] { call_rid("length", rid); }), "未知的存储句柄: " + std::to_string(rid));
}

// Every change of a key through any window counts one up; what changes nothing counts nothing.
TEST_F(StoreCommandsTest, RevisionsCountEveryChangeOfAKey) {
    test::write_file(data_ / "s.json", R"({"kept": 1, "index": []})");
    const auto main_rid = call("load", R"({"path": "s.json", "autoSave": false})").get<std::uint64_t>();
    const auto wf_rid =
        call("load", R"({"path": "s.json", "autoSave": false})", "wf-wf-1").get<std::uint64_t>();
    // Revisions are read through main's handle, so changes made through wf-wf-1 must show there.
    auto revision = [&](const char* key) {
        return call_rid("get_with_revision", main_rid, {{"key", key}})["revision"].get<int>();
    };
    auto in_wf = [&](std::string_view name, Json args) {
        args["rid"] = wf_rid;
        call(name, args.dump(), "wf-wf-1");
    };

    EXPECT_EQ(call_rid("get_with_revision", main_rid, {{"key", "kept"}}),
              Json({{"value", 1}, {"exists", true}, {"revision", 0}}));
    EXPECT_EQ(call_rid("get_with_revision", main_rid, {{"key", "never-set"}}),
              Json({{"value", nullptr}, {"exists", false}, {"revision", 0}}));

    struct Step {
        std::function<void()> change;
        std::map<std::string, int> revisions;
    };
    // Each step lists the revisions expected afterwards. Setting an equal value still counts, but
    // a delete or clear that removes nothing does not. After reset, reload brings both keys back
    // and counts both. The second reload finds the same content and counts nothing.
    // set_if_revision at the current revision 2 writes and moves kept to 3.
    const Step steps[] = {
        {[&] { in_wf("set", {{"key", "index"}, {"value", Json::array()}}); },  // an equal value too
         {{"index", 1}, {"kept", 0}}},
        {[&] { call_rid("delete", main_rid, {{"key", "index"}}); }, {{"index", 2}}},
        {[&] { in_wf("delete", {{"key", "index"}}); }, {{"index", 2}}},  // nothing to delete
        {[&] { call_rid("set", main_rid, {{"key", "index"}, {"value", 5}}); }, {{"index", 3}}},
        {[&] { in_wf("clear", Json::object()); }, {{"index", 4}, {"kept", 1}}},
        {[&] { in_wf("clear", Json::object()); }, {{"index", 4}, {"kept", 1}}},  // already empty
        {[&] { call_rid("set", main_rid, {{"key", "index"}, {"value", 6}}); }, {{"index", 5}}},
        {[&] { in_wf("reset", Json::object()); }, {{"index", 6}, {"kept", 1}}},
        // The file holds {"kept": 1, "index": []}: both keys come back.
        {[&] { call_rid("reload", main_rid); }, {{"index", 7}, {"kept", 2}}},
        {[&] { in_wf("reload", Json::object()); }, {{"index", 7}, {"kept", 2}}},  // same content
        {[&] {
             in_wf("set_if_revision", {{"key", "kept"}, {"value", 2}, {"expectedRevision", 2}});
         },
         {{"kept", 3}, {"index", 7}}},
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        steps[i].change();
        for (const auto& [key, expected] : steps[i].revisions) {
            EXPECT_EQ(revision(key.c_str()), expected) << "step " << i << ", key " << key;
        }
    }
    // The file keeps its plain form.
    call_rid("save", main_rid);
    // Revisions are not part of the saved content; the file holds only key values.
    EXPECT_EQ(file_json("s.json"), Json({{"kept", 2}, {"index", Json::array()}}));
}

TEST_F(StoreCommandsTest, SetIfRevisionWritesOnlyAtTheExpectedRevision) {
    const auto main_rid =
        call("load", R"({"path": "s.json", "autoSave": true})").get<std::uint64_t>();
    call("load", R"({"path": "s.json", "autoSave": true})", "wf-wf-1");

    // A key never set is at revision 0, so the first conditional write creates it.
    EXPECT_EQ(call_rid("set_if_revision", main_rid,
                       {{"key", "index"}, {"value", Json::array({"a"})}, {"expectedRevision", 0}}),
              Json({{"ok", true}, {"revision", 1}}));
    // The successful write sends one change event, to wf-wf-1.
    EXPECT_EQ(sent("store://change").size(), 1u);
    scheduler_->advance(kAutoSaveDelay);
    EXPECT_EQ(file_json("s.json"), Json({{"index", Json::array({"a"})}}));

    // A writer that read before that change loses: nothing changes, nothing is announced or saved.
    const auto scheduled = scheduler_->scheduled();
    EXPECT_EQ(call_rid("set_if_revision", main_rid,
                       {{"key", "index"}, {"value", Json::array({"b"})}, {"expectedRevision", 0}}),
              Json({{"ok", false}, {"revision", 1}}));
    EXPECT_EQ(call_rid("get", main_rid, {{"key", "index"}}), Json::parse(R"([["a"], true])"));
    EXPECT_EQ(sent("store://change").size(), 1u);
    EXPECT_EQ(scheduler_->scheduled(), scheduled);

    // Leaving out expectedRevision throws an error naming the key and the command.
    EXPECT_EQ(test::error_of([&] { call_rid("set_if_revision", main_rid, {{"key", "index"}}); }),
              "invalid args `expectedRevision` for command `plugin:store|set_if_revision`: command "
              "plugin:store|set_if_revision missing required key expectedRevision");
}

// Windows that read, add their entry and write back conditionally, retrying on a conflict, lose
// no entry however their calls interleave.
TEST_F(KvStoreTest, ConditionalWritesOfManyWindowsLoseNoEntry) {
    constexpr int kWindows = 4;
    constexpr int kEntries = 50;
    std::vector<std::thread> windows;
    for (int w = 0; w < kWindows; ++w) {
        const std::string label = "wf-wf-" + std::to_string(w);
        const auto rid = registry_->load(label, "parvel2-workflows.json", false);
        // Each thread reads the value and revision, appends its entry, and writes only if the
        // revision is unchanged; otherwise it reads again.
        windows.emplace_back([&, label, rid, w] {
            for (int i = 0; i < kEntries; ++i) {
                for (;;) {
                    auto read = registry_->store_of(label, rid)->get_with_revision("index");
                    Json list = read.value.value_or(Json::array());
                    list.push_back(std::to_string(w) + "-" + std::to_string(i));
                    if (registry_->set_if_revision(label, rid, "index", list, read.revision).ok)
                        break;
                }
            }
        });
    }
    for (auto& w : windows) w.join();
    const auto any_rid = registry_->loaded("wf-wf-0", "parvel2-workflows.json");
    const auto final = registry_->store_of("wf-wf-0", *any_rid)->get_with_revision("index");
    // Each successful write added one entry and one revision, so both equal 4 x 50 = 200.
    EXPECT_EQ(final.value->size(), size_t{kWindows * kEntries});
    EXPECT_EQ(final.revision, std::uint64_t{kWindows * kEntries});
}

TEST_F(StoreCommandsTest, MissingArgumentsAreNamed) {
    // autoSave has no default, so a load without it fails and names the key.
    EXPECT_EQ(test::error_of([&] { call("load", R"({"path": "s.json"})"); }),
              "invalid args `autoSave` for command `plugin:store|load`: command plugin:store|load "
              "missing required key autoSave");
}

// True while a save is under way: a temporary file beside the store, or the store file shorter
// than a whole one (what a writer that writes in place would show).
bool save_in_progress(const fs::path& dir, const fs::path& file, size_t whole_size) {
    // Errors go into ec, so a missing folder or file counts as no save seen.
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        // A name containing ".tmp-" is taken as a writer's temporary file.
        if (entry.path().filename().string().find(".tmp-") != std::string::npos) return true;
    }
    const auto size = fs::file_size(file, ec);
    return !ec && size < whole_size;
}

// A writer killed in the middle of a save leaves the file it replaces whole: the old content or
// the new, never a part.
TEST(KvStoreCrash, WriterKilledDuringASaveLeavesAWholeFile) {
    test::TempDir dir;
    const fs::path data = dir / "data";
    // A 2 MiB value makes each save take long enough for the parent to catch one under way.
    const std::string blob(2 * 1024 * 1024, 'x');

    for (int round = 0; round < 8; ++round) {
        int pipe_fds[2];
        ASSERT_EQ(::pipe(pipe_fds), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The child saves forever with a growing n. After its first save it writes one byte to the
        // pipe, so the parent knows a whole file exists.
        if (child == 0) {
            ::close(pipe_fds[0]);
            StoreRegistry registry(
                data, [](auto&&...) {}, std::make_unique<test::ManualScheduler>());
            const auto rid = registry.load("main", "s.json", false);
            for (int n = 0;; ++n) {
                registry.set("main", rid, "n", n);
                registry.set("main", rid, "blob", blob + std::to_string(n));
                registry.save("main", rid);
                if (n == 0 && ::write(pipe_fds[1], "s", 1) != 1) ::_exit(1);
            }
        }
        ::close(pipe_fds[1]);
        char byte;
        ASSERT_EQ(::read(pipe_fds[0], &byte, 1), 1);  // a first whole file exists
        ::close(pipe_fds[0]);
        // Kill it as soon as a save is seen under way (or after a while, whatever it does).
        for (int polls = 0; polls < 200000; ++polls) {
            // Polls up to 200000 times for a save under way, then kills the child whether or not
            // one was seen.
            if (save_in_progress(data, data / "s.json", blob.size())) break;
        }
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);

        const Json saved = Json::parse(test::read_file(data / "s.json"));
        const int n = saved.at("n").get<int>();
        // Wherever the kill struck, the file must parse and its blob must match its n, so both
        // came from one save.
        EXPECT_EQ(saved.at("blob"), blob + std::to_string(n));
    }
}

}  // namespace
}  // namespace parvel
