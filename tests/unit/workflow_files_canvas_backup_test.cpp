/*
 * Tests back_up_canvas_file, which copies a workflow's canvas.json to a file named with the local
 * time and answers the copy's full path. The fixture pins TZ and installs a ManualClock as the
 * process clock in SetUp, removing it in TearDown, so the timestamp in the name is known. The
 * tests check a byte-for-byte copy, a numeric suffix on a repeat within the same second,
 * owner-only permissions, survival through the auxiliary-file sweep, and refusal of bad ids,
 * symlinked canvases and a folder named canvas.json.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "file_mtime_util.hpp"
#include "kit/clock.hpp"
#include "support/shell_fixture.hpp"
#include "support/test_env.hpp"

namespace parvel {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono;

// 2024-03-01 06:22:33 UTC, 14:22:33 in a zone eight hours east.
constexpr std::int64_t kMoment = 1'709'274'153;

struct CanvasBackup : testing::Test {
    test::ShellFixture f;
    // POSIX zone string: CST-8 is eight hours east of UTC.
    test::ScopedEnv zone{"TZ", "CST-8"};
    fs::path workflow = f.data_dir() / "canvases" / "wf-1";
    std::shared_ptr<ManualClock> clock =
        std::make_shared<ManualClock>(system_clock::time_point(seconds(kMoment)));

    void SetUp() override {
        ::tzset();
        set_process_clock(clock);
    }
    // Clears the manual clock so later tests see the real one.
    void TearDown() override { set_process_clock(nullptr); }
    Answer back_up(std::string_view id = "wf-1") {
        return f.call("back_up_canvas_file", Json{{"workflowId", id}}.dump());
    }
};

TEST_F(CanvasBackup, CopiesTheFileByteForByteUnderTheLocalTimeOncePerCall) {
    // Not what the store would write: the copy must be the file, not a reading of it.
    const std::string original =
        "{\"data\":{\"nodes\":[{\"id\":\"a\",\"n\":12345678901234567890}]}}";
    test::write_file(workflow / "canvas.json", original);
    // A second call in the same second gets "-2" instead of overwriting the first copy.
    const std::vector<std::string> expected = {
        "canvas.before-repair-20240301-142233.json",
        "canvas.before-repair-20240301-142233-2.json",
    };
    // Answered as the whole path, which the page shows the user.
    for (const std::string& name : expected) {
        EXPECT_EQ(Json::parse(back_up().text).get<std::string>(), (workflow / name).string());
    }
    for (const std::string& name : expected) {
        EXPECT_EQ(test::read_file(workflow / name), original);
    }
    // Only owner read and write bits are expected on the copy.
    EXPECT_EQ(fs::status(workflow / "canvas.before-repair-20240301-142233.json").permissions() &
                  fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(test::read_file(workflow / "canvas.json"), original);
}

TEST_F(CanvasBackup, TheCopyOutlivesTheSweep) {
    test::write_file(workflow / "canvas.json", "{}");
    const fs::path name = Json::parse(back_up().text).get<std::string>();
    // Thirty days pass and the copy's mtime is set that far back, so it is old enough to be swept;
    // with an empty keep list it must still survive.
    clock->advance(hours(24 * 30));
    test::set_mtime(workflow / name, clock->now() - hours(24 * 30));
    const Answer swept = f.call("sweep_workflow_aux", R"({"workflowId":"wf-1","keepMd5s":[]})");
    EXPECT_EQ(swept.kind, Answer::Kind::Json) << swept.text;
    EXPECT_EQ(test::read_file(workflow / name), "{}");
}

TEST_F(CanvasBackup, Refusals) {
    const fs::path outside = f.dir / "secret.json";
    test::write_file(outside, "{\"secret\":1}");
    fs::create_directories(f.data_dir() / "canvases" / "wf-2");
    // A canvas.json that is a symlink to a file outside the data folder is treated as absent.
    fs::create_symlink(outside, f.data_dir() / "canvases" / "wf-2" / "canvas.json");
    fs::create_directories(f.data_dir() / "canvases" / "wf-3" / "canvas.json");
    const struct {
        std::string id;
        std::string error;
    } cases[] = {
        {"wf-x", "非法的 workflow_id"}, {"wf-1/../../x", "非法的 workflow_id"},
        {"wf-1", "画布文件不存在"},     {"wf-2", "画布文件不存在"},
        {"wf-3", "画布文件不存在"},
    };
    for (const auto& c : cases) {
        const Answer a = back_up(c.id);
        EXPECT_EQ(a.kind, Answer::Kind::Error) << c.id;
        EXPECT_EQ(a.text, c.error) << c.id;
    }
    // No refusal may create the wf-1 folder, and the wf-2 and wf-3 folders gain no backup file.
    EXPECT_FALSE(fs::exists(workflow));
    for (const char* id : {"wf-2", "wf-3"}) {
        for (const auto& entry : fs::directory_iterator(f.data_dir() / "canvases" / id)) {
            EXPECT_EQ(entry.path().filename(), "canvas.json") << id;
        }
    }
}

}  // namespace
}  // namespace parvel
