#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "support/shell_fixture.hpp"
#include "support/test_env.hpp"

namespace parvel {
namespace {

namespace fs = std::filesystem;

struct RemoveWorkflow : testing::Test {
    test::ShellFixture f;
    fs::path folder(std::string_view id) { return f.data_dir() / "canvases" / id; }
    Answer remove(std::string_view id, std::string caller = "main") {
        return f.call("remove_workflow", Json{{"workflowId", id}}.dump(), std::move(caller));
    }
    void fill(const fs::path& dir) {
        test::write_file(dir / "canvas.json", "{}");
        test::write_file(dir / "images" / "a.png", "png");
        test::write_file(dir / "scripts" / "deep" / "er" / "b.txt", "txt");
    }
};

TEST_F(RemoveWorkflow, RemovesTheFolderWithEverythingInIt) {
    fill(folder("wf-123"));
    fill(folder("wf-124"));
    EXPECT_EQ(remove("wf-123").text, "null");
    EXPECT_FALSE(fs::exists(folder("wf-123")));
    EXPECT_TRUE(fs::exists(folder("wf-124") / "canvas.json"));
}

TEST_F(RemoveWorkflow, MissingFolderIsSuccess) {
    EXPECT_EQ(remove("wf-123").text, "null");
    EXPECT_FALSE(fs::exists(f.data_dir() / "canvases"));
}

TEST_F(RemoveWorkflow, RefusedWhileAnyWindowShowsIt) {
    fill(folder("wf-123"));
    f.shell.state().register_window("wf-123", "wf-window-123");
    const std::string refusal = "工作流 wf-123 正在其他窗口打开,请先关闭后再删除";
    for (const std::string caller : {"main", "wf-window-123"}) {
        const Answer a = remove("wf-123", caller);
        EXPECT_EQ(a.kind, Answer::Kind::Error);
        EXPECT_EQ(a.text, refusal);
    }
    EXPECT_TRUE(fs::exists(folder("wf-123") / "canvas.json"));
    f.shell.state().remove_window("wf-123");
    EXPECT_EQ(remove("wf-123").text, "null");
}

TEST_F(RemoveWorkflow, ChecksTheId) {
    for (const std::string& id : std::vector<std::string>{"wf-", "wf-12a", "WF-123", "wf-123 ",
                                                          "wf-" + std::string(61, '1')}) {
        EXPECT_EQ(remove(id).text, "非法的 workflow_id") << id;
    }
    for (const std::string& id : std::vector<std::string>{"wf-0", "wf-" + std::string(60, '1')}) {
        EXPECT_EQ(remove(id).text, "null") << id;
    }
}

TEST_F(RemoveWorkflow, FileAtTheFoldersPathIsAFailure) {
    test::write_file(folder("wf-7"), "not a folder");
    const Answer a = remove("wf-7");
    EXPECT_TRUE(a.text.starts_with("删除工作流目录失败: ")) << a.text;
    EXPECT_TRUE(fs::exists(folder("wf-7")));
}

TEST_F(RemoveWorkflow, LinksAreRemovedNeverFollowed) {
    const fs::path outside = f.dir / "outside";
    test::write_file(outside / "precious.txt", "keep");
    fill(folder("wf-8"));
    fs::create_directory_symlink(outside, folder("wf-8") / "images" / "link-to-dir");
    fs::create_symlink(outside / "precious.txt", folder("wf-8") / "link-to-file");
    EXPECT_EQ(remove("wf-8").text, "null");
    EXPECT_FALSE(fs::exists(folder("wf-8")));
    EXPECT_EQ(test::read_file(outside / "precious.txt"), "keep");

    // A link standing in for the folder itself is not the folder.
    fs::create_directories(f.data_dir() / "canvases");
    fs::create_directory_symlink(outside, folder("wf-9"));
    const Answer a = remove("wf-9");
    EXPECT_TRUE(a.text.starts_with("删除工作流目录失败: ")) << a.text;
    EXPECT_EQ(test::read_file(outside / "precious.txt"), "keep");
}

// A save that lands in the folder while it is being emptied (after its entries were listed) is
// removed with it, instead of failing the removal with "Directory not empty".
TEST_F(RemoveWorkflow, AFileWrittenDuringTheRemovalIsRemovedToo) {
    const fs::path top = folder("wf-77");
    const fs::path media = top / "media";
    fs::create_directories(media);
    test::write_file(top / "canvas.json", "{}");
    // Enough files that emptying them leaves the writer time to land its file.
    for (int i = 0; i < 20000; ++i) std::ofstream(media / (std::to_string(i) + ".png")).put('x');
    // The entries go in the order the folder lists them: once the first is gone, the removal has
    // listed the top folder and is emptying this one.
    const fs::path first_removed = fs::directory_iterator(media)->path();
    std::atomic<bool> removal_returned = false;
    std::thread writer([&] {
        while (!removal_returned && fs::exists(first_removed)) {
        }
        // Written only into a folder that still exists, as the stores do.
        if (fs::exists(top)) std::ofstream(top / "late.json") << "{}";
    });
    const Answer a = remove("wf-77");
    removal_returned = true;
    writer.join();
    EXPECT_EQ(a.text, "null");
    EXPECT_FALSE(fs::exists(top));
}

TEST_F(RemoveWorkflow, UnremovableEntryIsAFailure) {
    if (::geteuid() == 0) GTEST_SKIP() << "root removes files from read-only folders";
    fill(folder("wf-5"));
    const fs::path locked = folder("wf-5") / "scripts" / "deep";
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
    const Answer a = remove("wf-5");
    fs::permissions(locked, fs::perms::owner_all);
    EXPECT_TRUE(a.text.starts_with("删除工作流目录失败: ")) << a.text;
    EXPECT_TRUE(fs::exists(locked / "er" / "b.txt"));
}

}  // namespace
}  // namespace parvel
