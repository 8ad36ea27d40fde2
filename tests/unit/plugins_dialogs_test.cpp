/*
 * Tests the dialog plugin end to end with an in-memory shell. A command from a window goes through
 * the plugin registry to the globally installed dialog backend, and the result comes back as JSON
 * text or an error. A fake backend installed by the fixture records the owner window and the
 * parsed options. The file also covers the glob patterns built from extensions, and the scripted
 * backend that answers from a JSON-lines file and logs each request beside it.
 */
#include <gtest/gtest.h>

#include "plugins/dialogs/dialog_plugin.hpp"
#include "plugins/dialogs/file_patterns.hpp"
#include "plugins/dialogs/scripted_dialogs.hpp"
#include "memory_shell/memory_shell.hpp"
#include "support/plugin_call.hpp"
#include "support/test_env.hpp"

namespace parvel {
namespace {

// Answers from fields the test sets; remembers what it was asked.
class FakeDialogs : public DialogBackend {
public:
    // This is the answer for open and save: open returns all of it, save its first entry, and an
    // empty value means cancelled.
    std::optional<std::vector<std::string>> paths;
    bool confirmed = false;
    // When set, open fails with this text; the other methods ignore it.
    std::optional<std::string> failure;
    // Label of the window the last call came from.
    std::string owner;
    OpenDialogOptions open_options;
    SaveDialogOptions save_options;
    MessageOptions message_options;

    Expected<std::optional<std::vector<std::string>>> open(const std::string& o, const OpenDialogOptions& opts) override {
        owner = o;
        open_options = opts;
        if (failure) return Failure{*failure};
        return paths;
    }
    Expected<std::optional<std::string>> save(const std::string& o, const SaveDialogOptions& opts) override {
        owner = o;
        save_options = opts;
        // An empty optional is returned rather than a failure, and the plugin answers it as null.
        if (!paths) return std::optional<std::string>();
        return std::optional<std::string>(paths->front());
    }
    Status message(const std::string& o, const MessageOptions& opts) override {
        owner = o;
        message_options = opts;
        return ok();
    }
    Expected<bool> confirm(const std::string& o, const MessageOptions& opts) override {
        owner = o;
        message_options = opts;
        return confirmed;
    }
};

struct DialogFixture {
    MemoryShell shell;
    PluginRegistry registry;
    // Held in a shared_ptr, so the installed backend and the test reach the same fake.
    std::shared_ptr<FakeDialogs> dialogs = std::make_shared<FakeDialogs>();

    DialogFixture() {
        registry.add(std::make_unique<DialogPlugin>());
        set_dialog_backend(dialogs);
    }
    // Uninstalled so that the fake, which dies with the fixture, is not left as the global
    // backend.
    ~DialogFixture() { set_dialog_backend(nullptr); }
    Answer call(const std::string& command, const std::string& args, const std::string& label = "main") {
        // Commands go through the registry as plugin:dialog|<command>, from the window named by
        // label.
        return test::call_plugin(registry, shell, label, "plugin:dialog|" + command, args);
    }
};

TEST(DialogPlugin, OpenReadsItsOptionsAndAnswersByMultiple) {
    DialogFixture f;
    f.dialogs->paths = std::vector<std::string>{"/m/a.MP4", "/m/b.mp4"};
    // With multiple false, only the first chosen path is answered, as a JSON string; the label
    // wf-wf-5 reaches the backend as owner.
    const Answer one = f.call("open", R"({"options":{"title":"上传","multiple":false,"defaultPath":"/m",
        "filters":[{"name":"视频","extensions":["mp4","MOV"]}]}})",
                              "wf-wf-5");
    EXPECT_EQ(one.text, R"("/m/a.MP4")");
    EXPECT_EQ(f.dialogs->owner, "wf-wf-5");
    const auto& o = f.dialogs->open_options;
    EXPECT_EQ(o.title, "上传");
    EXPECT_FALSE(o.multiple);
    EXPECT_FALSE(o.directory);
    EXPECT_EQ(o.default_path, "/m");
    ASSERT_EQ(o.filters.size(), 1u);
    EXPECT_EQ(o.filters[0].name, "视频");
    EXPECT_EQ(o.filters[0].extensions, (std::vector<std::string>{"mp4", "MOV"}));

    // With multiple true, the answer is a JSON array of every path; directory alone still answers
    // one string.
    EXPECT_EQ(f.call("open", R"({"options":{"multiple":true}})").text, R"(["/m/a.MP4","/m/b.mp4"])");
    EXPECT_EQ(f.call("open", R"({"options":{"directory":true}})").text, R"("/m/a.MP4")");
    EXPECT_TRUE(f.dialogs->open_options.directory);
    EXPECT_EQ(f.call("open", "{}").text, R"("/m/a.MP4")");  // default options

    f.dialogs->paths.reset();
    // A cancelled dialog answers null, and a backend failure answers with its own message text.
    EXPECT_EQ(f.call("open", R"({"options":{"multiple":true}})").text, "null");
    f.dialogs->failure = "display gone";
    EXPECT_EQ(f.call("open", "{}").text, "display gone");
}

TEST(DialogPlugin, SaveAnswersThePathOrNull) {
    DialogFixture f;
    f.dialogs->paths = std::vector<std::string>{"/out/project.json"};
    EXPECT_EQ(f.call("save", R"({"options":{"defaultPath":"project.json","filters":[{"name":"工程","extensions":["json"]}]}})")
                  .text,
              R"("/out/project.json")");
    EXPECT_EQ(f.dialogs->save_options.default_path, "project.json");
    EXPECT_EQ(f.dialogs->save_options.filters.size(), 1u);
    f.dialogs->paths.reset();
    EXPECT_EQ(f.call("save", R"({"options":{}})").text, "null");
}

TEST(DialogPlugin, MessageAndConfirm) {
    DialogFixture f;
    EXPECT_EQ(f.call("message", R"({"message":"完成","title":"提示","kind":"warning"})").text, "null");
    EXPECT_EQ(f.dialogs->message_options.message, "完成");
    EXPECT_EQ(f.dialogs->message_options.title, "提示");
    EXPECT_EQ(f.dialogs->message_options.kind, MessageKind::Warning);

    f.dialogs->confirmed = true;
    EXPECT_EQ(f.call("confirm", R"({"message":"删除?","okLabel":"删除","cancelLabel":"保留"})").text, "true");
    EXPECT_EQ(f.dialogs->message_options.ok_label, "删除");
    EXPECT_EQ(f.dialogs->message_options.cancel_label, "保留");
    // confirm without a kind defaults to Info.
    EXPECT_EQ(f.dialogs->message_options.kind, MessageKind::Info);
    f.dialogs->confirmed = false;
    EXPECT_EQ(f.call("confirm", R"({"message":"删除?"})").text, "false");

    // An unknown kind, a missing message and a filter without extensions are each rejected as
    // errors.
    EXPECT_EQ(f.call("message", R"({"message":"x","kind":"fatal"})").kind, Answer::Kind::Error);
    EXPECT_EQ(f.call("message", "{}").kind, Answer::Kind::Error);
    EXPECT_EQ(f.call("open", R"({"options":{"filters":[{"name":"x"}]}})").kind, Answer::Kind::Error);
}

TEST(DialogPlugin, GrantedToTheApplicationPagesOnly) {
    DialogFixture f;
    for (const char* label : {"fullscreen-window", "login-window"}) {
        for (const char* command : {"open", "save", "message", "confirm"}) {
            // Windows with these labels get a refusal naming the command and the window, for every
            // command.
            EXPECT_EQ(f.call(command, R"({"message":"m"})", label).text,
                      std::string("dialog.") + command + " not allowed on window " + label);
        }
    }
}

TEST(DialogPlugin, WithoutInstalledDialogs) {
    DialogFixture f;
    // Clearing the backend that the fixture installed makes calls answer kNoDialogsMessage.
    set_dialog_backend(nullptr);
    EXPECT_EQ(f.call("confirm", R"({"message":"m"})").text, kNoDialogsMessage);
}

TEST(DialogPlugin, PageScriptReplacesAlertAndConfirm) {
    const std::string script = DialogPlugin().page_script();
    EXPECT_NE(script.find("window.alert = "), std::string::npos);
    EXPECT_NE(script.find("window.confirm = (message) => call(\"confirm\""), std::string::npos);
}

TEST(FilePatterns, ExtensionsIgnoreCase) {
    // Each letter becomes a bracket of both cases, digits and inner dots stay literal, a leading
    // dot is dropped, and * or an empty extension matches everything.
    const std::pair<const char*, const char*> cases[] = {
        {"mp4", "*.[mM][pP]4"}, {"MOV", "*.[mM][oO][vV]"}, {".png", "*.[pP][nN][gG]"},
        {"*", "*"},             {"", "*"},                 {"tar.gz", "*.[tT][aA][rR].[gG][zZ]"},
    };
    for (const auto& [extension, pattern] : cases) EXPECT_EQ(extension_pattern(extension), pattern) << extension;
}

MessageOptions asking(std::string message) {
    MessageOptions o;
    o.message = std::move(message);
    return o;
}

TEST(ScriptedDialogs, AnswersInOrderAndRecordsEachDialog) {
    test::TempDir dir;
    const auto script = dir / "dialogs.jsonl";
    // The file holds one JSON value per line: a string for one path, an array for several, null
    // for cancel and true for confirm.
    test::write_file(script, "\"/a.mp4\"\n[\"/b\",\"/c\"]\nnull\ntrue\n");
    ScriptedDialogs dialogs(script);
    OpenDialogOptions open;
    open.filters = {{"视频", {"mp4"}}};
    EXPECT_EQ(*dialogs.open("main", open), (std::optional<std::vector<std::string>>{{"/a.mp4"}}));
    EXPECT_EQ(*dialogs.open("main", open), (std::optional<std::vector<std::string>>{{"/b", "/c"}}));
    EXPECT_EQ(*dialogs.save("wf-wf-1", {}), std::nullopt);
    EXPECT_TRUE(*dialogs.confirm("main", asking("sure?")));
    // Past the last answer: cancelled. Answers added later are used.
    EXPECT_FALSE(*dialogs.confirm("main", asking("again?")));
    // Answers go by request count, so the sixth request, third?, gets the added sixth line (true),
    // although the fifth request found no line at the time.
    test::write_file(script, "\"/a.mp4\"\n[\"/b\",\"/c\"]\nnull\ntrue\nnull\ntrue\n");
    EXPECT_TRUE(*dialogs.confirm("main", asking("third?")));

    // Every dialog, answered or not, appends one JSON line of kind, owner and options to the
    // .requests file, six here.
    const std::string requests = test::read_file(dir / "dialogs.jsonl.requests");
    EXPECT_EQ(std::count(requests.begin(), requests.end(), '\n'), 6);
    const Json first = Json::parse(requests.substr(0, requests.find('\n')));
    EXPECT_EQ(first["kind"], "open");
    EXPECT_EQ(first["owner"], "main");
    EXPECT_EQ(first["options"]["filters"][0]["extensions"][0], "mp4");

    // An unset variable, or a relative script path, gives no scripted backend.
    test::ScopedEnv unset(kDialogScriptEnv, std::nullopt);
    EXPECT_FALSE(scripted_dialogs_from_env());
    test::ScopedEnv relative(kDialogScriptEnv, "dialogs.jsonl");
    EXPECT_FALSE(scripted_dialogs_from_env());
}

}  // namespace
}  // namespace parvel
