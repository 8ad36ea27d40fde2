/*
 * Checks the opener plugin with its launcher replaced by a lambda that records each target instead
 * of starting a program, so launches shows what would have opened. The tests cover the URL scheme
 * allow-list, paths that must exist, reveal opening the containing folder, the refusal of any
 * chosen program, which windows may call, and the link script given to pages. They also cover the
 * platform helpers that look programs up on PATH and run the default opener.
 */
#include <gtest/gtest.h>

#include "plugins/opener/opener_plugin.hpp"
#include "platform/program_lookup.hpp"
#include "memory_shell/memory_shell.hpp"
#include "support/plugin_call.hpp"
#include "support/test_env.hpp"

namespace parvel {
namespace {

struct OpenerFixture {
    test::TempDir dir;
    MemoryShell shell;
    PluginRegistry registry;
    std::vector<std::string> launches;

    OpenerFixture() {
        // The launcher always succeeds, so every allowed call answers null; launches keeps targets
        // in call order.
        registry.add(std::make_unique<OpenerPlugin>([this](const std::string& target) -> Status {
            launches.push_back(target);
            return ok();
        }));
    }
    Answer call(const std::string& command, const Json& args, const std::string& label = "main") {
        return test::call_plugin(registry, shell, label, "plugin:opener|" + command, to_json_text(args));
    }
};

TEST(OpenerPlugin, AddressesOnlyOfTheAllowedSchemes) {
    // Scheme matching is case sensitive: the upper-case HTTPS address is refused. mailto and tel
    // pass, while file, ftp, javascript and the empty string do not.
    struct Case {
        const char* url;
        bool allowed;
    } cases[] = {
        {"https://example.com/a?b=c", true}, {"http://127.0.0.1:8000/", true}, {"mailto:a@example.com", true},
        {"tel:+123", true},                  {"file:///etc/passwd", false},    {"ftp://example.com/", false},
        {"javascript:alert(1)", false},      {"HTTPS://EXAMPLE.COM", false},   {"", false},
    };
    for (const auto& c : cases) {
        // A fresh fixture per case keeps launches down to this case's target alone.
        OpenerFixture f;
        const Answer a = f.call("open_url", {{"url", c.url}});
        if (c.allowed) {
            EXPECT_EQ(a.text, "null") << c.url;
            EXPECT_EQ(f.launches, std::vector<std::string>{c.url});
        } else {
            EXPECT_EQ(a.kind, Answer::Kind::Error) << c.url;
            // The expected text comes from url_not_allowed itself, so the test follows its
            // wording.
            EXPECT_EQ(a.text, url_not_allowed(c.url));
            EXPECT_TRUE(f.launches.empty()) << c.url;
        }
    }
}

TEST(OpenerPlugin, PathsMustExist) {
    OpenerFixture f;
    const std::string folder = f.dir.path().string();
    EXPECT_EQ(f.call("open_path", {{"path", folder}}).text, "null");
    EXPECT_EQ(f.launches.size(), 1u);

    const Answer missing = f.call("open_path", {{"path", folder + "/missing"}});
    EXPECT_EQ(missing.kind, Answer::Kind::Error);
    // A missing path gives an OS-style message carrying errno 2.
    EXPECT_EQ(missing.text, "No such file or directory (os error 2)");

    // Revealing opens the folder that holds the file.
    test::write_file(f.dir / "a.txt", "x");
    EXPECT_EQ(f.call("reveal", {{"path", (f.dir / "a.txt").string()}}).text, "null");
    // Revealing a file launches its parent folder, not the file.
    EXPECT_EQ(f.launches.back(), folder);
    EXPECT_EQ(f.launches.size(), 2u);
}

TEST(OpenerPlugin, APageCannotChooseTheProgram) {
    // A page that stored a script must not be able to run it with a shell.
    OpenerFixture f;
    test::write_file(f.dir / "run.sh", "echo owned\n");
    const std::string script = (f.dir / "run.sh").string();
    const struct {
        const char* command;
        Json args;
    } cases[] = {
        {"open_path", {{"path", script}, {"with", "sh"}}},
        {"open_path", {{"path", script}, {"with", ""}}},
        {"open_url", {{"url", "https://example.com/"}, {"with", "/bin/sh"}}},
    };
    for (const auto& c : cases) {
        const Answer a = f.call(c.command, c.args);
        EXPECT_EQ(a.kind, Answer::Kind::Error) << c.args.dump();
        // The error names whatever program was given, the empty string included.
        EXPECT_EQ(a.text, program_not_allowed(c.args["with"].get<std::string>()));
    }
    EXPECT_TRUE(f.launches.empty());
    // An explicit null is no program.
    EXPECT_EQ(f.call("open_path", {{"path", script}, {"with", nullptr}}).text, "null");
    EXPECT_EQ(f.launches, std::vector<std::string>{script});
}

TEST(OpenerPlugin, OnlyTheApplicationPagesMayOpen) {
    OpenerFixture f;
    // These two labels are refused, while a workflow window label is accepted.
    for (const char* label : {"login-window", "fullscreen-window"}) {
        const Answer a = f.call("open_url", {{"url", "https://example.com"}}, label);
        EXPECT_EQ(a.text, std::string("opener.open_url not allowed on window ") + label);
    }
    EXPECT_EQ(f.call("open_url", {{"url", "https://example.com"}}, "wf-wf-1").text, "null");
}

TEST(OpenerPlugin, LinkScriptHandsNewWindowLinksToTheOpener) {
    // Only key fragments are checked: the open_url call, the "_blank" target, and the Ctrl/Shift
    // click test.
    const std::string script = OpenerPlugin().page_script();
    EXPECT_NE(script.find("plugin:opener|open_url"), std::string::npos);
    EXPECT_NE(script.find("\"_blank\""), std::string::npos);
    EXPECT_NE(script.find("event.ctrlKey || event.shiftKey"), std::string::npos);
}

TEST(ProgramLookup, FindsOnPathOrByPath) {
    test::TempDir bin;
    test::write_file(bin / "tool", "#!/bin/sh\n");
    test::write_file(bin / "plain", "text");
    std::filesystem::permissions(bin / "tool", std::filesystem::perms::owner_exec, std::filesystem::perm_options::add);
    // PATH lists a missing folder and an empty entry before the temp bin; the lookup has to skip
    // both and still find tool.
    test::ScopedEnv path("PATH", "/nonexistent::" + bin.path().string());
    EXPECT_EQ(platform::find_program("tool"), bin / "tool");
    // plain exists but lacks the exec bit, so it is not found.
    EXPECT_FALSE(platform::find_program("plain"));  // not executable
    EXPECT_FALSE(platform::find_program("absent"));
    // A name with a slash is taken as a path and returned when it is executable.
    EXPECT_EQ(platform::find_program((bin / "tool").string()), bin / "tool");
    EXPECT_FALSE(platform::find_program(""));
}

TEST(DefaultProgram, MissingLauncher) {
    test::TempDir empty;
    test::ScopedEnv path("PATH", empty.path().string());
    // With PATH pointing at an empty folder, the default opener cannot find xdg-open and names it
    // in the error.
    EXPECT_EQ(platform::open_with_default_program("https://example.com").error(), "找不到程序: xdg-open");
}

}  // namespace
}  // namespace parvel
