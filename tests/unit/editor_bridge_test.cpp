// The editor bridge's pure parts: log entries, the time-out tail, the environment, where the
// program is found, and the checks open_in_resolve makes before it starts anything.
#include <gtest/gtest.h>

#include <filesystem>

#include "editor_bridge/bridge_env.hpp"
#include "editor_bridge/bridge_locate.hpp"
#include "editor_bridge/bridge_log.hpp"
#include "kit/error.hpp"
#include "support/shell_fixture.hpp"
#include "support/test_env.hpp"

namespace parvel {

void PrintTo(const BridgeLogLine& line, std::ostream* out) {
    *out << line.level << ": " << json_string_literal(line.text);
}

namespace {
namespace fs = std::filesystem;

std::string repeat(std::string_view piece, size_t times) {
    std::string out;
    for (size_t i = 0; i < times; ++i) out += piece;
    return out;
}

TEST(BridgeLog, ParsesLevelLinesAndContinuations) {
    using L = std::vector<BridgeLogLine>;
    const struct {
        std::string text;
        L expected;
    } cases[] = {
        {"", {}},
        {"\n", {{"info", ""}}},
        {"INFO A\nB\nERROR C", {{"info", "A\nB"}, {"error", "C"}}},
        {"INFO a\nWARNING b\nDEBUG c\nERROR d\n",
         {{"info", "a"}, {"warning", "b"}, {"debug", "c"}, {"error", "d"}}},
        {"no level here\nINFO x\n", {{"info", "no level here"}, {"info", "x"}}},
        {"INFO", {{"info", ""}}},
        {"INFO  two  spaces ", {{"info", " two  spaces "}}},
        {"info lower case\n", {{"info", "info lower case"}}},
        {" INFO leading space\n", {{"info", " INFO leading space"}}},
        {"INFO\ttab\n", {{"info", "INFO\ttab"}}},
        {"ERROR: colon\n", {{"info", "ERROR: colon"}}},
        {"INFO a\r\nWARNING b\r\n", {{"info", "a"}, {"warning", "b"}}},
        {"DEBUG x\n\nafter blank", {{"debug", "x\n\nafter blank"}}},
        {"INFO a\r", {{"info", "a\r"}}},
        {"INFO a\r\r\n", {{"info", "a\r"}}},
        {"INFO 中文 日志\n续行\n", {{"info", "中文 日志\n续行"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parse_bridge_log(c.text), c.expected);
    }
}

TEST(BridgeLog, TailKeepsTheLast800BytesOnCharacterBoundaries) {
    const std::string exactly_800 = repeat("中", 266) + "ab";  // 798 + 2 bytes
    ASSERT_EQ(exactly_800.size(), 800u);
    const std::string cut_inside = repeat("中", 267);  // 801 bytes: byte 1 is mid-character
    const std::string cut_on_boundary = "x" + exactly_800;

    const struct {
        std::string text;
        std::string tail;
    } cases[] = {
        {"", ""},
        {" \n\t", ""},
        {"  last words \r\n", "last words"},
        {exactly_800, exactly_800},
        {" " + repeat("中", 266) + " ", repeat("中", 266)},  // 800 bytes, trimmed, no ellipsis
        {cut_on_boundary, "…" + exactly_800},
        {cut_inside, "…" + repeat("中", 266)},
        {repeat("a", 5000) + " " + repeat("b", 700) + "\n\n",
         "…" + repeat("a", 97) + " " + repeat("b", 700)},
        {repeat("a", 5000) + " \n" + repeat("b", 798), "…" + repeat("b", 798)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.size());
        EXPECT_EQ(log_tail(c.text), c.tail);
    }
}

TEST(BridgeEnv, NamesTheEditorAndResolvesScriptingTool) {
    using E = BridgeEnv;
    const struct {
        BridgeTarget target;
        std::optional<std::string> path;
        E expected;
    } cases[] = {
        {BridgeTarget::Jianying, std::nullopt, {}},
        {BridgeTarget::Jianying, "   ", {}},
        {BridgeTarget::Jianying,
         "  /opt/jy/JianyingPro  ",
         {{"JIANYING_EXE", "/opt/jy/JianyingPro"}}},
        {BridgeTarget::Resolve, std::nullopt, {}},
        {BridgeTarget::Resolve, "\u3000\t", {}},
        {BridgeTarget::Resolve,
         "\u3000/opt/resolve/bin/resolve ",
         {{"RESOLVE_EXE", "/opt/resolve/bin/resolve"},
          {"RESOLVE_SCRIPT_FUSCRIPT", "/opt/resolve/bin/fuscript"}}},
        {BridgeTarget::Resolve,
         "/nowhere/at all/resolve",
         {{"RESOLVE_EXE", "/nowhere/at all/resolve"},
          {"RESOLVE_SCRIPT_FUSCRIPT", "/nowhere/at all/fuscript"}}},
        {BridgeTarget::Resolve,
         "/resolve",
         {{"RESOLVE_EXE", "/resolve"}, {"RESOLVE_SCRIPT_FUSCRIPT", "/fuscript"}}},
        {BridgeTarget::Resolve, "resolve", {{"RESOLVE_EXE", "resolve"}}},
        {BridgeTarget::Resolve, "/", {{"RESOLVE_EXE", "/"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.value_or("<none>"));
        EXPECT_EQ(bridge_env(c.target, c.path), c.expected);
    }
}

std::string lookup_error(const fs::path& resources) {
    try {
        find_bridge_exe(resources);
    } catch (const CommandError& e) {
        return e.what();
    }
    return "";
}

TEST(BridgeLocate, PrefersTheBridgeFolderAndSkipsFolders) {
    test::TempDir dir;
    const fs::path res = dir.path();

    EXPECT_TRUE(
        lookup_error(res).starts_with("找不到内置的 bridge.exe(安装包不完整,或还没编译)。\n"));
    EXPECT_NE(lookup_error(res).find("bridge/bridge"), std::string::npos);  // the developer line

    test::write_file(res / "bridge", "top");  // a program at the top, no folder
    EXPECT_EQ(find_bridge_exe(res), res / "bridge");

    fs::remove(res / "bridge");
    test::write_file(res / "bridge" / "bridge", "in folder");
    EXPECT_EQ(find_bridge_exe(res), res / "bridge" / "bridge");

    // A folder where the program should be does not count, and the top candidate is then the
    // "bridge" folder itself.
    fs::remove(res / "bridge" / "bridge");
    fs::create_directory(res / "bridge" / "bridge");
    EXPECT_TRUE(lookup_error(res).starts_with("找不到内置的 bridge.exe"));

    // A link to a file is followed; a link to nothing is skipped.
    fs::remove(res / "bridge" / "bridge");
    test::write_file(dir / "real", "x");
    fs::create_symlink(dir / "real", res / "bridge" / "bridge");
    EXPECT_EQ(find_bridge_exe(res), res / "bridge" / "bridge");
    fs::remove(dir / "real");
    EXPECT_TRUE(lookup_error(res).starts_with("找不到内置的 bridge.exe"));
}

TEST(BridgeLocate, AnswersAnAbsolutePath) {
    test::TempDir dir;
    test::write_file(dir / "res" / "bridge" / "bridge", "x");
    const fs::path old = fs::current_path();
    fs::current_path(dir.path());
    const fs::path found = find_bridge_exe("res");
    fs::current_path(old);
    EXPECT_TRUE(found.is_absolute());
    EXPECT_TRUE(fs::equivalent(found, dir / "res" / "bridge" / "bridge"));
}

// open_in_resolve refuses before anything is started; the resource folder here is empty, so a
// call that passes the checks ends in the missing-program message.
TEST(OpenInResolve, ChecksProjectAndMediaNamesInOrder) {
    test::ShellFixture f;
    f.shell.set_resource_dir(f.dir / "no-resources");
    const std::string unnamed = "当前工作流还没有名字,没法在达芬奇里对应一个项目。";
    const std::string missing = "找不到内置的 bridge.exe";
    auto item = [](std::string name) {
        return Json{{"md5", "m"}, {"name", std::move(name)}, {"path", "/p"}};
    };
    auto args = [](std::string project, Json videos, Json images, Json audios) {
        return to_json_text(Json{{"project", std::move(project)},
                                 {"videos", std::move(videos)},
                                 {"images", std::move(images)},
                                 {"audios", std::move(audios)}});
    };
    const Json none = Json::array();
    // The check messages are compared whole, the missing-program message by its first line.
    const struct {
        std::string args;
        std::string error;
    } cases[] = {
        {args("   ", none, none, none), unnamed},
        {args("\u3000", Json::array({item("a/b")}), none, none), unnamed},
        {args("p", Json::array({item("ok"), item("a/b")}), Json::array({item("")}), none),
         "视频名不能为空、也不能带路径分隔符: a/b"},
        {args("p", Json::array({item("a\\b")}), none, none),
         "视频名不能为空、也不能带路径分隔符: a\\b"},
        {args("p", Json::array({item("   ")}), none, none),
         "视频名不能为空、也不能带路径分隔符:    "},
        {args("p", none, Json::array({item("")}), Json::array({item("/")})),
         "图片名不能为空、也不能带路径分隔符: "},
        {args("p", none, none, Json::array({item("x/")})),
         "音频名不能为空、也不能带路径分隔符: x/"},
        // Separators in the project name are fine, and so are blanks around a media name.
        {args("a/b\\c", Json::array({item(" spaced ")}), none, none), missing},
        {args("p", none, none, none), missing},
        // An item may come as [md5, name, path].
        {args("p", Json::array({Json::array({"m", "n/x", "/p"})}), none, none),
         "视频名不能为空、也不能带路径分隔符: n/x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const Answer a = f.call("open_in_resolve", c.args);
        ASSERT_EQ(a.kind, Answer::Kind::Error) << a.text;
        if (c.error == missing) {
            EXPECT_TRUE(a.text.starts_with(missing)) << a.text;
        } else {
            EXPECT_EQ(a.text, c.error);
        }
    }
}

TEST(OpenInResolve, ArgumentErrorsNameTheKey) {
    test::ShellFixture f;
    const struct {
        std::string args;
        std::string key;
    } cases[] = {
        {R"({"videos":[],"images":[],"audios":[]})", "project"},
        {R"({"project":"p","videos":{},"images":[],"audios":[]})", "videos"},
        {R"({"project":"p","videos":[],"images":[{"md5":"m","name":"n"}],"audios":[]})", "images"},
        {R"({"project":"p","videos":[],"images":[]})", "audios"},
        {R"({"project":"p","videos":[],"images":[],"audios":[],"resolveExe":5})", "resolveExe"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const Answer a = f.call("open_in_resolve", c.args);
        ASSERT_EQ(a.kind, Answer::Kind::Error);
        EXPECT_TRUE(
            a.text.starts_with("invalid args `" + c.key + "` for command `open_in_resolve`"))
            << a.text;
    }
}

}  // namespace
}  // namespace parvel
