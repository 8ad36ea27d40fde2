/*
 * Tests the path_text string helpers and the path plugin. The PathText tests call the pure
 * functions directly over a table of awkward inputs. PathFixture points HOME and XDG_CONFIG_HOME
 * into a temp folder, unsets XDG_RUNTIME_DIR, sets the shell's app data folder and writes a
 * user-dirs.dirs file, so resolve_directory answers can be predicted exactly. Plugin answers are
 * compared as JSON text, so string results keep their quotes.
 */
#include <gtest/gtest.h>

#include "plugins/path/base_directories.hpp"
#include "plugins/path/path_plugin.hpp"
#include "plugins/path/path_text.hpp"
#include "memory_shell/memory_shell.hpp"
#include "support/plugin_call.hpp"
#include "support/test_env.hpp"

namespace parvel {
namespace {

namespace pt = path_text;

TEST(PathText, TakesPathsApartAsTheirSegmentsSay) {
    struct Case {
        const char* path;
        const char* normal;
        const char* dir;
        const char* base;
        const char* ext;
    };
    // normalize drops repeated slashes and "." and folds ".." against earlier segments; a leading
    // ".." is kept in relative paths. dirname and basename work on the raw text after dropping
    // trailing slashes, so "a//b/./c/" has dirname "a//b/.". The extension is the text after the
    // last dot of the base name, and it is empty when that dot leads or ends the name.
    const Case cases[] = {
        {"/a/b/c.txt", "/a/b/c.txt", "/a/b", "c.txt", "txt"},
        {"a//b/./c/", "a/b/c", "a//b/.", "c", ""},
        {"a/../../b", "../b", "a/../..", "b", ""},
        {"/../x/..", "/", "/../x", "..", ""},  // ".." at the root stays there
        {"", ".", ".", "", ""},
        {"/", "/", "/", "", ""},
        {"//", "/", "/", "", ""},
        {"name", "name", ".", "name", ""},
        {"/dir/", "/dir", "/", "dir", ""},
        {".profile", ".profile", ".", ".profile", ""},  // a leading dot starts a name
        {"a/archive.tar.gz", "a/archive.tar.gz", "a", "archive.tar.gz", "gz"},
        {"a/trailing.", "a/trailing.", "a", "trailing.", ""},
        {"C:\\Users\\x.png", "C:\\Users\\x.png", ".", "C:\\Users\\x.png", "png"},  // backslashes are name characters
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pt::normalize(c.path), c.normal) << c.path;
        EXPECT_EQ(pt::dirname(c.path), c.dir) << c.path;
        EXPECT_EQ(pt::basename(c.path), c.base) << c.path;
        EXPECT_EQ(pt::extname(c.path), c.ext) << c.path;
    }
    EXPECT_TRUE(pt::is_absolute("/x"));
    EXPECT_FALSE(pt::is_absolute("x/y"));
    EXPECT_FALSE(pt::is_absolute(""));
    EXPECT_EQ(pt::basename("/a/c.txt", ".txt"), "c");
    EXPECT_EQ(pt::basename("/a/.txt", ".txt"), ".txt");  // never the whole name
}

TEST(PathText, JoinsAndResolves) {
    // Empty parts are skipped and the result is normalized: "/a/b/../c" becomes "/a/c".
    EXPECT_EQ(pt::join({"/a", "b/", "", "../c"}), "/a/c");
    EXPECT_EQ(pt::join({"a", "/b"}), "a/b");  // a later absolute part is only a part
    // All parts empty gives ".", the same as normalize of "".
    EXPECT_EQ(pt::join({"", ""}), ".");
    EXPECT_EQ(pt::resolve({"x", "/abs", "y/../z"}, "/cwd"), "/abs/z");  // from the last absolute part on
    EXPECT_EQ(pt::resolve({"x", "y"}, "/cwd"), "/cwd/x/y");
    // With no parts, resolve answers the given working folder.
    EXPECT_EQ(pt::resolve({}, "/cwd"), "/cwd");
}

struct PathFixture {
    test::TempDir dir;
    MemoryShell shell;
    PluginRegistry registry;
    // The ScopedEnv members restore the environment when the fixture goes. They are declared after
    // dir, so dir already exists when their values are built.
    test::ScopedEnv home{"HOME", (dir / "home").string()};
    test::ScopedEnv config{"XDG_CONFIG_HOME", (dir / "config").string()};
    // nullopt unsets the variable, which is what makes "runtime" fail below.
    test::ScopedEnv runtime{"XDG_RUNTIME_DIR", std::nullopt};

    PathFixture() {
        registry.add(std::make_unique<PathPlugin>());
        shell.set_app_data_dir(dir / "data" / "com.norvane.parvel2");
        // The file sets download under $HOME, desktop to $HOME itself and videos to an absolute
        // path, and it names no pictures folder. Its first line is a comment the parser has to
        // skip.
        test::write_file(dir / "config" / "user-dirs.dirs",
                         "# written by the desktop\nXDG_DOWNLOAD_DIR=\"$HOME/Fetched\"\n"
                         "XDG_DESKTOP_DIR=\"$HOME/\"\nXDG_VIDEOS_DIR=\"/media/films\"\n");
    }
    Answer call(const std::string& command, const std::string& args) {
        return test::call_plugin(registry, shell, "main", "plugin:path|" + command, args);
    }
    // Quotes a temp-folder path to match a JSON string answer.
    std::string under(const std::string& sub) const { return "\"" + (dir / sub).string() + "\""; }
};

TEST(PathPlugin, ResolvesBaseDirectoriesByName) {
    PathFixture f;
    // appConfig joins XDG_CONFIG_HOME with the same folder name as the app data folder, and appLog
    // is a logs folder inside the app data folder. The extra path is normalized before it is
    // joined, so "today/./run.txt" loses its ".".
    const struct {
        const char* args;
        std::string answer;
    } cases[] = {
        {R"({"directory": "appData"})", f.under("data/com.norvane.parvel2")},
        {R"({"directory": "appConfig"})", f.under("config/com.norvane.parvel2")},
        {R"({"directory": "appLog", "path": "today/./run.txt"})", f.under("data/com.norvane.parvel2/logs/today/run.txt")},
        {R"({"directory": "download"})", f.under("home/Fetched")},
        {R"({"directory": "desktop"})", f.under("home")},  // a folder the desktop switched off
        {R"({"directory": "video"})", "\"/media/films\""},
        {R"({"directory": "home", "path": "a/../b"})", f.under("home/b")},
    };
    for (const auto& c : cases) EXPECT_EQ(f.call("resolve_directory", c.args).text, c.answer) << c.args;

    // Every name of the table answers or says plainly why it cannot.
    for (std::string_view name : base_directory_names()) {
        const Answer answer = f.call("resolve_directory", R"({"directory": ")" + std::string(name) + "\"}");
        EXPECT_TRUE(answer.kind == Answer::Kind::Json || !answer.text.empty()) << name;
    }
    EXPECT_EQ(f.call("resolve_directory", R"({"directory": "runtime"})").text,
              "no run-time folder: XDG_RUNTIME_DIR is not set");
    EXPECT_EQ(f.call("resolve_directory", R"({"directory": "music"})").text, "unknown base directory: music");
    EXPECT_EQ(f.call("resolve_directory", R"({"directory": "picture"})").text, "the desktop names no PICTURES folder");
}

TEST(PathPlugin, APathBelowABaseStaysInsideIt) {
    PathFixture f;
    // Each path either climbs above the base or is absolute, and each must be refused instead of
    // resolved outside appData.
    for (const char* path : {"../escape", "a/../../escape", "..", "/etc/passwd"}) {
        const Answer answer =
            f.call("resolve_directory", R"({"directory": "appData", "path": ")" + std::string(path) + "\"}");
        EXPECT_EQ(answer.kind, Answer::Kind::Error) << path << ": " << answer.text;
    }
}

TEST(PathPlugin, AnswersEachTextOperation) {
    PathFixture f;
    EXPECT_EQ(f.call("join", R"({"paths": ["/a", "b", "../c.png"]})").text, "\"/a/c.png\"");
    EXPECT_EQ(f.call("normalize", R"({"path": "a/./b//"})").text, "\"a/b\"");
    EXPECT_EQ(f.call("dirname", R"({"path": "/a/b"})").text, "\"/a\"");
    EXPECT_EQ(f.call("basename", R"({"path": "/a/b.png", "ext": ".png"})").text, "\"b\"");
    EXPECT_EQ(f.call("extname", R"({"path": "/a/b.png"})").text, "\"png\"");
    EXPECT_EQ(f.call("is_absolute", R"({"path": "a"})").text, "false");
    EXPECT_EQ(f.call("resolve", R"({"paths": ["/r", "s"]})").text, "\"/r/s\"");
    // "paths" must be an array; a bare string is an error.
    EXPECT_EQ(f.call("join", R"({"paths": "a"})").kind, Answer::Kind::Error);
}

}  // namespace
}  // namespace parvel
