/*
 * Tests temporary-file naming and lifetime. temp_suffix must yield distinct names even when the
 * process clock does not move. TempFile removes its file on destruction unless keep() was called.
 * A failure is thrown as a CommandError that joins the given action text with the OS error.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <set>

#include "kit/clock.hpp"
#include "kit/error.hpp"
#include "platform/temp_file.hpp"
#include "support/test_env.hpp"

namespace parvel {
namespace {

TEST(TempFile, NamesUniqueWithinOneClockTick) {
    // With the clock frozen every call sees the same time, so the 1000 distinct names cannot come
    // from the timestamp alone.
    auto frozen = std::make_shared<ManualClock>();
    set_process_clock(frozen);
    std::set<std::string> names;
    for (int i = 0; i < 1000; ++i) names.insert(platform::temp_suffix());
    // The real clock is restored before the checks, so later tests do not run on the frozen one.
    set_process_clock(nullptr);
    EXPECT_EQ(names.size(), 1000u);
    EXPECT_TRUE(names.begin()->starts_with(".tmp-" + std::to_string(::getpid()) + "-"));
}

TEST(TempFile, CreatedExclusivelyAndRemovedUnlessKept) {
    test::TempDir dir;
    std::filesystem::path kept;
    {
        auto a = platform::TempFile::create(dir.path(), "x", ".part", "写入失败");
        auto b = platform::TempFile::create(dir.path(), "x", ".part", "写入失败");
        EXPECT_NE(a.path(), b.path());
        ASSERT_TRUE(platform::write_all(a.fd(), "data", 4));
        a.close("写入失败");
        a.keep();
        kept = a.path();
    }
    EXPECT_EQ(test::read_file(kept), "data");
    // Only a's kept file remains, because b was removed when it went out of scope.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST(TempFile, FailureCarriesActionAndCause) {
    try {
        platform::TempFile::create("/nonexistent-folder-for-test", "x", "", "创建临时文件失败");
        FAIL();
    } catch (const CommandError& e) {
        EXPECT_EQ(std::string(e.what()), "创建临时文件失败: No such file or directory (os error 2)");
    }
}

}  // namespace
}  // namespace parvel
