/*
 * Tests the argument checks of the agent install command: the folder-safe id made from a version
 * string, and the order and bounds in which version, download address, digest and size are
 * refused. Arguments are built as JSON with the size spliced in as raw text, so sizes that are not
 * unsigned integers reach the command unchanged through a shell fixture. Passing every check shows
 * up as a failed download from a local address. A refused call leaves no data folder and no shell
 * events behind.
 */
#include <gtest/gtest.h>

#include "agent/agent_install.hpp"
#include "support/shell_fixture.hpp"
#include "support/test_env.hpp"

namespace parvel {
namespace {

TEST(AgentVersionId, KeepsWhatIsSafeInAFolderName) {
    // Seventy letters are over the id's 64-character cap, so the expected id is the first 64 of
    // them.
    const std::string seventy(70, 'a');
    // 63 letters, then a space: after the cut the id ends in "-".
    const std::string cut_at_dash = std::string(63, 'b') + " tail";
    // Per the cases, each run of characters outside ASCII letters, digits, dots and underscores
    // becomes one "-", and leading or trailing dots and dashes are dropped: "1.0-中文" loses its
    // whole tail to give "1.0", while "a\U0001F600b" keeps the dash inside as "a-b".
    struct Case {
        std::string version;
        std::string id;
    } cases[] = {
        {"1.2.3", "1.2.3"},
        {"1.2 beta", "1.2-beta"},
        {"..1.0..", "1.0"},
        {"-.1.0.-", "1.0"},
        {"_1.0_", "_1.0_"},
        {"v1/2\\3", "v1-2-3"},
        {"1.0-中文", "1.0"},
        {"中a文", "a"},
        {"a\U0001F600b", "a-b"},
        {"中文字", ""},
        {"-.-", ""},
        {"", ""},
        {seventy, std::string(64, 'a')},
        {cut_at_dash, std::string(63, 'b') + "-"},
    };
    for (const auto& c : cases) {
        // All cases share one expectation, so the trace names the version that failed.
        SCOPED_TRACE(c.version);
        EXPECT_EQ(agent_version_id(c.version), c.id);
    }
}

class AgentInstallArgsTest : public ::testing::Test {
  protected:
    // Size is a string of raw JSON text rather than a number, so malformed or overflowing values
    // can be sent.
    Answer install(const std::string& version, const std::string& url, const std::string& sha256,
                   const std::string& size) {
        Json args = {{"version", version}, {"url", url}, {"sha256", sha256}};
        std::string text = args.dump();
        // Drops the closing brace of the dumped object so the size member can be appended, e.g.
        // {...,"version":"1.0"} becomes {...,"version":"1.0","size":1048576}.
        text.pop_back();
        text += ",\"size\":" + size + "}";
        return fixture.call("parvel_agent_install", text);
    }
    test::ShellFixture fixture;
    // Sixty-four hex letters, the one length the digest check accepts per the cases below.
    const std::string sha = std::string(64, 'a');
};

// The first case is wrong in every field yet reports the version error, and each later case fixes
// one more field, which shows the check order; the address check refuses an upper-case scheme and
// a leading space, and the size bounds are 1048576 and 536870912 inclusive, since one less and one
// more are refused.
TEST_F(AgentInstallArgsTest, RefusesBadArgumentsBeforeTouchingAnything) {
    const std::string url = "http://127.0.0.1:9/agent.zip";
    struct Case {
        std::string version, url, sha256, size, error;
    } cases[] = {
        // The checks run in order: version, address, digest, size.
        {"中文", "ftp://x", "z", "0", "版本 id 非法(清洗后为空)"},
        {"1.0", "ftp://x", "z", "0", "下载地址非法"},
        {"1.0", "HTTP://127.0.0.1/a.zip", sha, "1048576", "下载地址非法"},
        {"1.0", " http://127.0.0.1/a.zip", sha, "1048576", "下载地址非法"},
        {"1.0", url, "z", "0", "sha256 非法"},
        {"1.0", url, std::string(63, 'a'), "1048576", "sha256 非法"},
        {"1.0", url, std::string(65, 'a'), "1048576", "sha256 非法"},
        {"1.0", url, std::string(63, 'a') + "g", "1048576", "sha256 非法"},
        {"1.0", url, sha, "1048575", "包大小超出合理范围"},
        {"1.0", url, sha, "536870913", "包大小超出合理范围"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error + " " + c.version + " " + c.url + " " + c.size);
        const Answer answer = install(c.version, c.url, c.sha256, c.size);
        EXPECT_EQ(answer.kind, Answer::Kind::Error);
        EXPECT_EQ(answer.text, c.error);
    }
    // The refusals happen before the data folder is created or any shell event is raised.
    EXPECT_FALSE(std::filesystem::exists(fixture.data_dir()));
    EXPECT_TRUE(fixture.shell.events().empty());
}

TEST_F(AgentInstallArgsTest, TheSizeLimitsThemselvesAreAccepted) {
    // Nothing listens on port 9: passing the checks shows as a failed download.
    for (const std::string size : {"1048576", "536870912"}) {
        SCOPED_TRACE(size);
        const Answer answer = install("1.0", "http://127.0.0.1:9/a.zip", sha, size);
        EXPECT_TRUE(answer.text.starts_with("下载失败: ")) << answer.text;
    }
}

TEST_F(AgentInstallArgsTest, ASizeThatIsNoUnsignedIntegerIsAnArgumentError) {
    // A negative, a fraction, a quoted string and 2^64, one past the largest 64-bit unsigned
    // value; each error text must mention "size".
    for (const std::string size : {"-1", "1.5", "\"1048576\"", "18446744073709551616"}) {
        SCOPED_TRACE(size);
        const Answer answer = install("1.0", "http://127.0.0.1:9/a.zip", sha, size);
        EXPECT_EQ(answer.kind, Answer::Kind::Error);
        EXPECT_NE(answer.text.find("size"), std::string::npos) << answer.text;
    }
}

TEST_F(AgentInstallArgsTest, AnUnresolvedDataFolderEndsTheCommand) {
    // Makes the data folder lookup fail; the reason given here is appended to the command's error
    // text.
    fixture.shell.set_app_data_dir(std::nullopt, "no home");
    const Answer answer = install("1.0", "http://127.0.0.1:9/a.zip", sha, "1048576");
    EXPECT_EQ(answer.text, "取数据目录失败: no home");
}

}  // namespace
}  // namespace parvel
