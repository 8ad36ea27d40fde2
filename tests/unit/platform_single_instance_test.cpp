/*
 * Exercises the single-instance claim: the first launch for a data folder takes a lock file and
 * serves a socket beside that folder. Later launches see another instance running and pass their
 * arguments and working folder to it through hand_over_launch, and the first instance's callback
 * receives them. Differently spelled paths to one folder must meet the same instance.
 * private_temp_folder must only accept a folder in /tmp that belongs to this user alone.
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
    const fs::path data = dir / "roaming" / "app";
    std::promise<LaunchRequest> received;
    // The callback fulfils the promise, so the get() below blocks until the handed-over request
    // has been delivered.
    auto first = claim_instance(data, [&](const LaunchRequest& r) { received.set_value(r); });
    ASSERT_TRUE(first) << first.error();
    ASSERT_TRUE(first->server);
    EXPECT_FALSE(first->other_running);
    // Beside the data folder, which stays untouched.
    EXPECT_TRUE(fs::exists(dir / "roaming" / "app.lock"));
    EXPECT_FALSE(fs::exists(data));

    auto second = claim_instance(data, [](const LaunchRequest&) {});
    ASSERT_TRUE(second);
    EXPECT_TRUE(second->other_running);
    EXPECT_FALSE(second->server);

    // One argument contains a space, to show that arguments arrive as the same separate strings.
    auto handed = hand_over_launch(data, {{"--open", "x y"}, "/some/dir"}, 1s);
    ASSERT_TRUE(handed) << handed.error();
    const auto request = received.get_future().get();
    EXPECT_EQ(request.args, (std::vector<std::string>{"--open", "x y"}));
    EXPECT_EQ(request.cwd, "/some/dir");
    // The socket must grant no access to other users.
    EXPECT_EQ(fs::status(dir / "roaming" / "app.sock").permissions() & fs::perms::others_all, fs::perms::none);

    // When the first instance ends, the next launch is the first again.
    first->server.reset();
    auto again = claim_instance(data, [](const LaunchRequest&) {});
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->server);
}

TEST(SingleInstance, EveryPathToTheDataFolderFindsTheRunningInstance) {
    test::TempDir dir;
    fs::create_directories(dir / "real" / "roaming");
    fs::create_directory_symlink(dir / "real", dir / "link");
    // A folder name that makes the socket path beside it too long for a socket address.
    const std::string long_name(120, 'd');
    for (const std::string& name : {std::string("app"), long_name}) {
        const fs::path data = dir / "real" / "roaming" / name;
        std::promise<LaunchRequest> received;
        // first lives for one pass of the loop only, so the claim for the short name is released
        // before the long name is tried.
        auto first = claim_instance(data, [&](const LaunchRequest& r) { received.set_value(r); });
        ASSERT_TRUE(first && first->server) << name;
        // A path through the directory symlink and one with a .. component must both lead to the
        // same running instance.
        for (const fs::path& other : {dir / "link" / "roaming" / name, dir / "real" / "roaming" / ".." / "roaming" / name}) {
            auto claim = claim_instance(other, [](const LaunchRequest&) {});
            ASSERT_TRUE(claim);
            EXPECT_TRUE(claim->other_running) << other;
        }
        ASSERT_TRUE(hand_over_launch(dir / "link" / "roaming" / name, {{"--x"}, "/"}, 1s));
        EXPECT_EQ(received.get_future().get().args, std::vector<std::string>{"--x"}) << name;
    }
}

TEST(SingleInstance, HandOverWithoutRunningInstanceFails) {
    test::TempDir dir;
    // With no lock file at all, handing over fails even with a zero timeout.
    EXPECT_FALSE(hand_over_launch(dir / "app", {{}, "/"}, 0ms));
    // A lock file left behind, nobody serving.
    test::write_file(dir / "app.lock", "");
    EXPECT_FALSE(hand_over_launch(dir / "app", {{}, "/"}, 0ms));
}

TEST(SingleInstance, PrivateTempFolder) {
    // The process id in the prefix keeps concurrent test runs apart; the expected folder name also
    // appends the user id.
    const std::string prefix = "parvel2-test-" + std::to_string(::getpid());
    const fs::path folder = fs::path("/tmp") / (prefix + "-" + std::to_string(::getuid()));
    auto got = private_temp_folder(prefix);
    ASSERT_TRUE(got) << got.error();
    EXPECT_EQ(*got, folder);
    // A newly created folder has mode 0700.
    EXPECT_EQ(fs::status(folder).permissions(), fs::perms::owner_all);
    // A folder that others can enter is refused.
    fs::permissions(folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    EXPECT_FALSE(private_temp_folder(prefix));
    fs::remove(folder);
    // So is a link planted in its place.
    test::TempDir dir;
    fs::create_directory_symlink(dir.path(), folder);
    EXPECT_FALSE(private_temp_folder(prefix));
    fs::remove(folder);
}

}  // namespace
}  // namespace parvel::platform
