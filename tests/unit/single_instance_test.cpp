/*
 * Checks that one launch of an app serves while later ones hand their launch over, using a file
 * named app.sock in a temporary folder. The first claim_instance gets a server, a later one only
 * learns another is running, and hand_over_launch passes arguments and working folder to the
 * first's callback. It also checks user_runtime_dir, which takes XDG_RUNTIME_DIR when it is set
 * and otherwise uses a private folder under /tmp. That folder is refused when others can enter it
 * or when it is a link.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <future>

#include "platform/single_instance.hpp"
#include "support/test_env.hpp"

namespace parvel::platform {
namespace {
namespace fs = std::filesystem;
using namespace std::chrono_literals;

TEST(SingleInstance, FirstClaimsLaterLaunchesHandOver) {
    test::TempDir dir;
    std::promise<LaunchRequest> received;
    // The promise is set when a handed-over launch reaches the first instance; the test reads it
    // once below.
    auto first = claim_instance(dir.path(), "app", [&](const LaunchRequest& r) { received.set_value(r); });
    ASSERT_TRUE(first) << first.error();
    ASSERT_TRUE(first->server);
    EXPECT_FALSE(first->other_running);

    auto second = claim_instance(dir.path(), "app", [](const LaunchRequest&) {});
    ASSERT_TRUE(second);
    EXPECT_TRUE(second->other_running);
    EXPECT_FALSE(second->server);

    // The argument with a space must arrive as a single argument; 1s bounds how long the hand-over
    // waits.
    auto handed = hand_over_launch(dir.path(), "app", {{"--open", "x y"}, "/some/dir"}, 1s);
    ASSERT_TRUE(handed) << handed.error();
    const auto request = received.get_future().get();
    EXPECT_EQ(request.args, (std::vector<std::string>{"--open", "x y"}));
    EXPECT_EQ(request.cwd, "/some/dir");
    // The socket file must grant nothing to others.
    EXPECT_EQ(fs::status(dir / "app.sock").permissions() & fs::perms::others_all, fs::perms::none);

    // When the first instance ends, the next launch is the first again.
    first->server.reset();
    // Resetting the server frees the name, so a new claim serves again.
    auto again = claim_instance(dir.path(), "app", [](const LaunchRequest&) {});
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->server);
}

TEST(SingleInstance, HandOverWithoutListenerFails) {
    test::TempDir dir;
    // With no first instance the hand-over fails, here with a zero wait.
    EXPECT_FALSE(hand_over_launch(dir.path(), "app", {{}, "/"}, 0ms));
}

TEST(SingleInstance, RuntimeFolder) {
    test::TempDir dir;
    {
        test::ScopedEnv xdg("XDG_RUNTIME_DIR", dir.path().string());
        EXPECT_EQ(*user_runtime_dir("parvel2-test"), dir.path());
    }
    // A relative or missing runtime folder falls back to a private folder under /tmp.
    const std::string prefix = "parvel2-test-" + std::to_string(::getpid());
    const fs::path fallback = fs::path("/tmp") / (prefix + "-" + std::to_string(::getuid()));
    for (std::optional<std::string> value : {std::optional<std::string>("relative/dir"), std::optional<std::string>()}) {
        test::ScopedEnv xdg("XDG_RUNTIME_DIR", value);
        auto got = user_runtime_dir(prefix);
        ASSERT_TRUE(got) << got.error();
        EXPECT_EQ(*got, fallback);
        EXPECT_EQ(fs::status(fallback).permissions(), fs::perms::owner_all);
    }
    // A fallback folder that others can enter is refused.
    fs::permissions(fallback, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    {
        test::ScopedEnv xdg("XDG_RUNTIME_DIR", std::nullopt);
        EXPECT_FALSE(user_runtime_dir(prefix));
    }
    fs::remove(fallback);
    // So is a link planted in its place.
    fs::create_directory_symlink(dir.path(), fallback);
    {
        test::ScopedEnv xdg("XDG_RUNTIME_DIR", std::nullopt);
        EXPECT_FALSE(user_runtime_dir(prefix));
    }
    // Removed so the fixed /tmp path does not remain for later runs.
    fs::remove(fallback);
}

}  // namespace
}  // namespace parvel::platform
