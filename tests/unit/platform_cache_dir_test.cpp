/*
 * Checks the order in which platform::cache_dir picks its base folder: an absolute XDG_CACHE_HOME,
 * then HOME plus ".cache", then the temporary folder. Each ScopedEnv lives for one pass of the
 * loop, and nullopt stands for an unset variable.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/cache_dir.hpp"
#include "platform/paths.hpp"
#include "support/test_env.hpp"

namespace parvel {
namespace {

TEST(CacheDir, XdgThenHomeThenTemporaryFolder) {
    struct Case {
        std::optional<std::string> xdg;
        std::optional<std::string> home;
        std::filesystem::path expected;
    };
    const std::vector<Case> cases = {
        {"/xdg/cache", "/home/u", "/xdg/cache/app"},
        // Relative values are ignored: the folder must not depend on the working folder.
        {"relative", "/home/u", "/home/u/.cache/app"},
        {std::nullopt, "/home/u", "/home/u/.cache/app"},
        {std::nullopt, "relative", platform::temp_dir() / "app.cache"},
        {std::nullopt, std::nullopt, platform::temp_dir() / "app.cache"},
    };
    // Under XDG or HOME the name becomes a subfolder, while in the temporary folder it becomes
    // "app.cache".
    for (const auto& c : cases) {
        test::ScopedEnv xdg("XDG_CACHE_HOME", c.xdg);
        test::ScopedEnv home("HOME", c.home);
        EXPECT_EQ(platform::cache_dir("app"), c.expected) << c.xdg.value_or("-") << " " << c.home.value_or("-");
    }
}

}  // namespace
}  // namespace parvel
