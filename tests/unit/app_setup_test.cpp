/*
 * Tests setup_app, which moves the legacy data folder into the data folder, renames old store
 * files, registers the application state, creates the agent home, colours the main window by its
 * theme and shows it. SetupFixture makes a temporary root holding the data folder and, beside it,
 * the legacy one. Its MigrationOps collect the printed lines, and refuse_rename makes every rename
 * fail as across devices, which forces the copy fallback. Each test checks both the files left on
 * disk and the exact lines printed.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "app/setup.hpp"
#include "memory_shell/memory_shell.hpp"
#include "workflow/app_state.hpp"
#include "support/test_env.hpp"

namespace parvel {
namespace {
namespace fs = std::filesystem;

// A data root holding our data folder and, beside it, the legacy one.
struct SetupFixture {
    test::TempDir root;
    MemoryShell shell;
    std::vector<std::string> lines;
    MigrationOps ops;
    // Both folders are siblings under the root, which the migration looks beside.
    fs::path data = root / "com.norvane.parvel2";
    fs::path legacy = root / "com.norvane.aiparvel";

    SetupFixture() {
        shell.set_app_data_dir(data);
        // Left unregistered so tests can see setup register it.
        shell.set_state_registered(false);
        ops.print = [this](const std::string& line) { lines.push_back(line); };
    }
    void refuse_rename() {
        // A cross-device error, as a rename across file systems gives, forces the copy path.
        ops.rename = [](const fs::path&, const fs::path&, std::error_code& ec) {
            ec = std::make_error_code(std::errc::cross_device_link);
        };
    }
    void run() { setup_app(shell, ops); }
};

TEST(SetupMigration, NoLegacyFolderStillRenamesStores) {
    SetupFixture f;
    // Stores are renamed even when there is no legacy folder to move.
    test::write_file(f.data / "ai-parvel-store.json", "{}");
    f.run();
    EXPECT_EQ(f.lines, (std::vector<std::string>{"[migrate] Store 改名: ai-parvel-store.json → parvel2-store.json"}));
    EXPECT_TRUE(fs::exists(f.data / "parvel2-store.json"));
    EXPECT_FALSE(fs::exists(f.data / "ai-parvel-store.json"));
}

TEST(SetupMigration, LegacyMovedByRenameWhenDataMissingOrEmpty) {
    // A missing and an existing empty data folder both let the legacy folder be moved by rename.
    for (bool data_exists_empty : {false, true}) {
        SetupFixture f;
        test::write_file(f.legacy / "canvases/wf-1/canvas.json", "{}");
        test::write_file(f.legacy / "ai-parvel-workflows.json", "[]");
        if (data_exists_empty) fs::create_directories(f.data);
        f.run();
        EXPECT_FALSE(fs::exists(f.legacy));
        EXPECT_EQ(test::read_file(f.data / "canvases/wf-1/canvas.json"), "{}");
        ASSERT_EQ(f.lines.size(), 2u);
        EXPECT_EQ(f.lines[0], "[migrate] 数据目录搬家: " + f.legacy.string() + " → " + f.data.string());
        // Store renames run after the move, on the files that were moved.
        EXPECT_EQ(f.lines[1], "[migrate] Store 改名: ai-parvel-workflows.json → parvel2-workflows.json");
    }
}

TEST(SetupMigration, DataFolderWithContentIsLeftAlone) {
    SetupFixture f;
    test::write_file(f.legacy / "old.txt", "old");
    // Any content, even one empty file deep inside, keeps the migration from running at all;
    // nothing is printed.
    test::write_file(f.data / "agent/home/x", "");
    f.run();
    EXPECT_TRUE(f.lines.empty());
    EXPECT_EQ(test::read_file(f.legacy / "old.txt"), "old");
    EXPECT_FALSE(fs::exists(f.data / "old.txt"));
}

TEST(SetupMigration, DataPathThatIsAFileIsNeverRemoved) {
    SetupFixture f;
    f.refuse_rename();
    test::write_file(f.legacy / "old.txt", "old");
    // With rename refused and a file in the folder's place, the copy cannot happen, and the file
    // and the legacy folder are both kept.
    test::write_file(f.data, "a file where the folder belongs");
    f.run();
    EXPECT_EQ(test::read_file(f.data), "a file where the folder belongs");
    ASSERT_FALSE(f.lines.empty());
    EXPECT_EQ(f.lines.back(), "[migrate] 搬家失败,旧数据仍在 " + f.legacy.string() + "(未删除)");
}

TEST(SetupMigration, CopyWhenRenameIsRefused) {
    SetupFixture f;
    f.refuse_rename();
    test::write_file(f.legacy / "canvases/wf-1/canvas.json", "{\"a\":1}");
    test::write_file(f.legacy / "empty.bin", "");
    test::TempDir outside;
    test::write_file(outside / "secret/key", "k");
    // A link to a folder outside the legacy folder; the copy must keep it as a link.
    fs::create_directory_symlink(outside / "secret", f.legacy / "linked");
    f.run();
    ASSERT_EQ(f.lines.size(), 1u);
    EXPECT_EQ(f.lines[0], "[migrate] rename 失败,已按复制兜底: " + f.legacy.string() + " → " + f.data.string());
    EXPECT_EQ(test::read_file(f.data / "canvases/wf-1/canvas.json"), "{\"a\":1}");
    EXPECT_TRUE(fs::exists(f.data / "empty.bin"));
    // The legacy folder keeps everything; a linked folder is copied as a link, not followed.
    EXPECT_EQ(test::read_file(f.legacy / "canvases/wf-1/canvas.json"), "{\"a\":1}");
    EXPECT_TRUE(fs::is_symlink(f.data / "linked"));
    EXPECT_EQ(fs::read_symlink(f.data / "linked"), outside / "secret");
    // Nothing of the staging folder is left beside the data folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(f.root.path()), fs::directory_iterator()), 2);
}

TEST(SetupMigration, FailedCopyLeavesNoHalfFolderAndIsRetried) {
    SetupFixture f;
    f.refuse_rename();
    test::write_file(f.legacy / "a/first.txt", "1");
    // A FIFO cannot be copied as a file, so the copy fails partway.
    ASSERT_EQ(::mkfifo((f.legacy / "a/pipe").c_str(), 0600), 0);
    f.run();
    ASSERT_EQ(f.lines.size(), 2u);
    EXPECT_TRUE(f.lines[0].starts_with("[migrate] 复制失败 " + (f.legacy / "a/pipe").string() + ": ")) << f.lines[0];
    EXPECT_EQ(f.lines[1], "[migrate] 搬家失败,旧数据仍在 " + f.legacy.string() + "(未删除)");
    // Nothing copied before the failure reaches the data folder.
    EXPECT_FALSE(fs::exists(f.data / "a"));
    EXPECT_EQ(std::distance(fs::directory_iterator(f.root.path()), fs::directory_iterator()), 2);  // legacy + data

    // With the pipe gone, the next run retries and the copy succeeds, because the data folder is
    // still free.
    fs::remove(f.legacy / "a/pipe");
    f.lines.clear();
    f.run();
    ASSERT_EQ(f.lines.size(), 1u);
    EXPECT_TRUE(f.lines[0].starts_with("[migrate] rename 失败,已按复制兜底: "));
    EXPECT_EQ(test::read_file(f.data / "a/first.txt"), "1");
}

TEST(SetupMigration, StoreRenamesPassOverWhatTheyMustNotTouch) {
    SetupFixture f;
    // A store whose new name already exists is not renamed over it.
    test::write_file(f.data / "ai-parvel-store.json", "old");
    test::write_file(f.data / "parvel2-store.json", "new");
    // A folder carrying an old store name is passed over too.
    fs::create_directories(f.data / "ai-parvel-workflows.json");
    f.run();
    EXPECT_TRUE(f.lines.empty());
    EXPECT_EQ(test::read_file(f.data / "parvel2-store.json"), "new");
    EXPECT_TRUE(fs::is_directory(f.data / "ai-parvel-workflows.json"));
}

TEST(SetupMigration, NameWithoutProductWordSkipsMigrationAndRenames) {
    SetupFixture f;
    const fs::path other = f.root / "com.example.other";
    // A data folder name without the product word: neither migration nor store renames run.
    f.shell.set_app_data_dir(other);
    test::write_file(other / "ai-parvel-store.json", "{}");
    f.run();
    EXPECT_TRUE(f.lines.empty());
    EXPECT_TRUE(fs::exists(other / "ai-parvel-store.json"));
}

TEST(SetupHook, RegistersStateCreatesAgentHomeColoursAndShowsMain) {
    // Each theme must give its own background on both the window and the web view.
    for (Theme theme : {Theme::Light, Theme::Dark}) {
        SetupFixture f;
        auto main = f.shell.create_window(WindowBuilder("main", "index.html").visible(false).decorations(false).setup());
        ASSERT_TRUE(main);
        f.shell.memory_window("main")->set_theme(theme);
        f.run();
        ASSERT_NE(f.shell.app_state(), nullptr);
        EXPECT_TRUE(fs::is_directory(f.data / "agent/home"));
        const auto state = f.shell.memory_window("main")->state();
        const Rgba expected = theme == Theme::Dark ? kDarkBackground : kLightBackground;
        EXPECT_EQ(state.background_color, expected);
        EXPECT_EQ(state.webview_background_color, expected);
        EXPECT_TRUE(state.visible);
        // Setup shows main without asking for focus.
        EXPECT_EQ(state.focus_requests, 0);
    }
}

TEST(SetupHook, ColourAndShowFailures) {
    SetupFixture f;
    ASSERT_TRUE(f.shell.create_window(WindowBuilder("main", "index.html").visible(false).setup()));
    auto main = f.shell.memory_window("main");
    // A theme error falls back to the light colour; the colour failure leaves the web view colour
    // unset and prints nothing, and only the show failure is printed.
    main->set_theme_error("no theme");
    main->fail("set_background_color", "no colour");
    main->fail("show", "cannot show");
    f.run();
    EXPECT_EQ(main->state().webview_background_color, std::nullopt);
    EXPECT_EQ(f.lines, (std::vector<std::string>{"[startup] 主窗口 show 失败: cannot show"}));
    EXPECT_EQ(window_background_color(f.shell), kLightBackground);
}

TEST(SetupHook, UnknownDataFolderSkipsFileStepsOnly) {
    SetupFixture f;
    // With no data folder, the file steps are skipped without a line while state and showing still
    // happen.
    f.shell.set_app_data_dir(std::nullopt, "no home");
    ASSERT_TRUE(f.shell.create_window(WindowBuilder("main", "index.html").visible(false).setup()));
    f.run();
    EXPECT_NE(f.shell.app_state(), nullptr);
    EXPECT_TRUE(f.shell.memory_window("main")->state().visible);
    EXPECT_TRUE(f.lines.empty());
}

TEST(SetupHook, WithoutMainWindow) {
    SetupFixture f;
    // Without a main window setup still registers state, and the colour stays light.
    f.run();
    EXPECT_NE(f.shell.app_state(), nullptr);
    EXPECT_EQ(window_background_color(f.shell), kLightBackground);
}

}  // namespace
}  // namespace parvel
