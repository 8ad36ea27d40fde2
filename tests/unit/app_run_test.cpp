/*
 * Tests run(), the program's start sequence, on an in-memory shell, with RunDeps hooks standing in
 * for the configuration thread, context generation and building the application. RunFixture wraps
 * each hook to record the stack size, the invoke key and the plug-in names, and tests replace
 * build_app with application subclasses that act at a run event (Ready or Exit). The tests check
 * how the main window is set up, that the single-instance lock is held until the exit is handled,
 * and that calls still in flight when the loop ends keep the shell and plug-ins alive. They also
 * cover calls served while the process ends after static objects are destroyed, fatal starts
 * ending with 101, a second launch handing over to the first, and the focus given to main.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <future>
#include <latch>

#include "app/command_table.hpp"
#include "app/context.hpp"
#include "app/plugin_table.hpp"
#include "app/run.hpp"
#include "command/bridge_calls.hpp"
#include "kit/clock.hpp"
#include "platform/single_instance.hpp"
#include "shell/core_plugins.hpp"
#include "workflow/app_state.hpp"
#include "support/fake_ffmpeg.hpp"
#include "support/memory_app.hpp"
#include "support/test_env.hpp"

namespace parvel {
namespace {
namespace fs = std::filesystem;

// An empty asset table for generate_context.
const config::EmbeddedAssetTable kNoAssets(config::AssetTableData{});

// Copies the text's bytes into a call body.
Bytes bytes_of(std::string_view text) { return Bytes(text.begin(), text.end()); }

// run() on the in-memory shell, with its own data folder.
struct RunFixture {
    test::TempDir dir;
    // Lies inside the temporary folder, so the lock file made beside it does too.
    fs::path data_folder = dir / "data" / "com.norvane.parvel2";
    std::shared_ptr<MemoryShell> shell = std::make_shared<MemoryShell>();
    // Stays 0 unless the spawn hook ran.
    std::size_t stack_size = 0;
    // What the shell was built with (the app itself ends with run()).
    std::string invoke_key;
    std::vector<std::string> plugin_names;
    RunDeps deps;

    RunFixture() {
        shell->set_app_data_dir(data_folder);
        // Left unregistered so tests can see the start sequence register the state.
        shell->set_state_registered(false);
        // Records the requested stack size, then spawns the real thread.
        deps.spawn_config_thread = [this](std::size_t stack, std::function<void()> body) {
            stack_size = stack;
            return spawn_named_config_thread(stack, std::move(body));
        };
        deps.generate_context = [] { return generate_context(kNoAssets); };
        // Notes the invoke key and the plug-in names in registration order, then builds an
        // in-memory app sharing the fixture's shell.
        deps.build_app = [this](AppParts parts, AppContext context) -> Expected<std::unique_ptr<App>> {
            invoke_key = parts.invoke_key;
            for (const auto& p : parts.plugins->all()) plugin_names.emplace_back(p->name());
            return std::unique_ptr<App>(std::make_unique<test::MemoryApp>(std::move(parts), std::move(context), shell));
        };
    }
    // Standard error is captured around run() so fatal start messages can be compared.
    int run_capturing(std::string& err) {
        testing::internal::CaptureStderr();
        const int code = parvel::run(deps);
        err = testing::internal::GetCapturedStderr();
        return code;
    }
};

TEST(Run, StartsHiddenFramelessMainAndShowsItFromTheSetupHook) {
    RunFixture f;
    std::string err;
    EXPECT_EQ(f.run_capturing(err), 0);
    // 8 * 1024 * 1024 = 8388608 bytes.
    EXPECT_EQ(f.stack_size, 8u * 1024 * 1024);
    EXPECT_EQ(f.invoke_key.size(), 20u);
    EXPECT_EQ(f.plugin_names,
              (std::vector<std::string>{"single-instance", "updater", "process", "opener", "store", "dialog", "backend-base"}));
    auto main = f.shell->memory_window("main");
    ASSERT_TRUE(main);
    const auto state = main->state();
    // The window is created hidden and frameless, and is visible afterwards, so the setup hook is
    // what shows it.
    EXPECT_FALSE(state.setup.visible);
    EXPECT_FALSE(state.setup.decorations);
    EXPECT_EQ(state.setup.title, "Parvel 2");
    EXPECT_EQ(state.url, "app://localhost/index.html");
    EXPECT_TRUE(state.visible);
    // The light background colour, as no theme is set on the in-memory window.
    EXPECT_EQ(state.background_color, (Rgba{245, 245, 245, 255}));
    EXPECT_NE(f.shell->app_state(), nullptr);
    // The lock lies beside the data folder, never in it.
    EXPECT_TRUE(fs::exists(f.dir / "data/com.norvane.parvel2.lock"));
    EXPECT_FALSE(fs::exists(f.data_folder / "com.norvane.parvel2.lock"));
}

// The in-memory application, noting at the exit event whether the instance is still taken.
class ExitWatchingApp : public test::MemoryApp {
public:
    ExitWatchingApp(AppParts parts, AppContext context, std::shared_ptr<MemoryShell> shell, fs::path data_folder,
                    std::optional<bool>& taken_at_exit)
        : MemoryApp(std::move(parts), std::move(context), std::move(shell)),
          data_folder_(std::move(data_folder)),
          taken_at_exit_(taken_at_exit) {}

    // The lock is checked on Exit before the program's own handler sees the event.
    int run(const RunEventHandler& on_run_event) override {
        return MemoryApp::run([this, &on_run_event](ShellApi& shell, RunEvent event) {
            if (event == RunEvent::Exit) taken_at_exit_ = instance_taken(data_folder_);
            on_run_event(shell, event);
        });
    }

    // Claims the instance with a handler that does nothing; other_running means another holder has
    // it, and a failed claim counts as not taken.
    static bool instance_taken(const fs::path& data_folder) {
        auto claim = platform::claim_instance(data_folder, [](const platform::LaunchRequest&) {});
        return claim && claim->other_running;
    }

private:
    fs::path data_folder_;
    // Refers to the test's optional, which outlives the app.
    std::optional<bool>& taken_at_exit_;
};

TEST(Run, InstanceStaysTakenUntilTheExitIsDone) {
    RunFixture f;
    std::optional<bool> taken_at_exit;
    f.deps.build_app = [&](AppParts parts, AppContext context) -> Expected<std::unique_ptr<App>> {
        return std::unique_ptr<App>(std::make_unique<ExitWatchingApp>(std::move(parts), std::move(context), f.shell,
                                                                      f.data_folder, taken_at_exit));
    };
    std::string err;
    EXPECT_EQ(f.run_capturing(err), 0);
    // Stores are written by the plug-ins' exit hooks and the agent stopped at the exit event:
    // a new instance must not start before.
    EXPECT_EQ(taken_at_exit, true);
    // Once run() returns, the lock is free.
    EXPECT_FALSE(ExitWatchingApp::instance_taken(f.data_folder));
}

// A page asks for a video poster while the loop runs; the first ffmpeg run goes on until the
// test opens its gate, and fails, so the poster tries again with the shell once more.
class PosterAtExitApp : public test::MemoryApp {
public:
    // Thirty-two hex characters, the length of an MD5 digest.
    static constexpr const char* kMd5 = "0123456789abcdef0123456789abcdef";

    PosterAtExitApp(AppParts parts, AppContext context, std::shared_ptr<MemoryShell> shell,
                    const test::FakeFfmpeg& ffmpeg, std::promise<Answer>& answer)
        : MemoryApp(std::move(parts), std::move(context), std::move(shell)), ffmpeg_(ffmpeg), answer_(answer) {}

    int run(const RunEventHandler& on_run_event) override {
        return MemoryApp::run([this, &on_run_event](ShellApi& shell, RunEvent event) {
            // The poster is asked for on Ready, before the event is passed on.
            if (event == RunEvent::Ready) ask_for_poster(shell);
            on_run_event(shell, event);
        });
    }

    // Both are FIFOs made by the test: the fake ffmpeg writes started when it begins and blocks
    // reading gate until the test writes it.
    static fs::path started(const test::FakeFfmpeg& ffmpeg) { return ffmpeg.resource_dir() / "ffmpeg/started"; }
    static fs::path gate(const test::FakeFfmpeg& ffmpeg) { return ffmpeg.resource_dir() / "ffmpeg/gate"; }

private:
    void ask_for_poster(ShellApi& shell) {
        // The source video is placed under the workflow's videos folder, named from the md5 and
        // ext passed in the arguments.
        test::write_file(*shell.app_data_dir() / "canvases/wf-1001/videos" / (std::string(kMd5) + ".mp4"), "video");
        const std::string args = std::string(R"({"workflowId":"wf-1001","md5":")") + kMd5 + R"(","ext":"mp4"})";
        // start_call serves the command on a worker; its answer arrives through the callback into
        // the promise.
        start_call({parts().commands, parts().plugins, context().grants}, shell,
                   {"ensure_video_poster", "main", "application/json", bytes_of(args)},
                   [answer = &answer_](Answer a) { answer->set_value(std::move(a)); });
        (void)test::read_file(started(ffmpeg_));  // ffmpeg runs
    }

    // Held by reference; the test owns both and outlives the app.
    const test::FakeFfmpeg& ffmpeg_;
    std::promise<Answer>& answer_;
};

TEST(Run, CallStillServedWhenTheLoopEndsKeepsItsShell) {
    RunFixture f;
    test::FakeFfmpeg ffmpeg;
    // mkfifo returns 0 on success; both pipes must exist before ffmpeg runs.
    ASSERT_EQ(::mkfifo(PosterAtExitApp::started(ffmpeg).c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo(PosterAtExitApp::gate(ffmpeg).c_str(), 0600), 0);
    // The first run ($n = 0) signals started, waits for the gate and exits with 1; any later run
    // writes the poster, so the poster needs two runs.
    ffmpeg.behave(R"(if [ "$n" = 0 ]; then echo > "$here/started"; read go < "$here/gate"; exit 1; fi
printf poster > "$out")");
    std::promise<Answer> answer;
    f.deps.build_app = [&](AppParts parts, AppContext context) -> Expected<std::unique_ptr<App>> {
        // As the program's, the shell lives no longer than its application.
        auto shell = std::exchange(f.shell, nullptr);
        shell->set_resource_dir(ffmpeg.resource_dir());
        return std::unique_ptr<App>(std::make_unique<PosterAtExitApp>(std::move(parts), std::move(context),
                                                                      std::move(shell), ffmpeg, answer));
    };
    std::string err;
    // run() returns while the first ffmpeg run is still blocked on the gate.
    EXPECT_EQ(f.run_capturing(err), 0);
    // Opens the gate: the first run fails, and the retry must still reach the shell.
    test::write_file(PosterAtExitApp::gate(ffmpeg), "go\n");
    const Answer poster = answer.get_future().get();
    ASSERT_EQ(poster.kind, Answer::Kind::Json) << poster.text;
    EXPECT_NE(poster.text.find(std::string(PosterAtExitApp::kMd5) + ".poster.jpg"), std::string::npos) << poster.text;
    // The failed run and the retry.
    EXPECT_EQ(ffmpeg.calls().size(), 2u);
}

// A plug-in whose one command holds its worker until the test lets it go, and then tells
// whether the plug-in had ended meanwhile.
struct HeldCall {
    // Counted down by the command once it is running.
    std::latch started{1};
    // Counted down by the test to let the command return.
    std::latch release{1};
    // Set by the plug-in's destructor; the command reports it.
    std::atomic<bool> plugin_ended = false;
    std::promise<void> ended;
};

class HoldingPlugin : public Plugin {
public:
    explicit HoldingPlugin(std::shared_ptr<HeldCall> held) : held_(std::move(held)) {}
    ~HoldingPlugin() override {
        held_->plugin_ended = true;
        held_->ended.set_value();
    }
    std::string_view name() const override { return "holding"; }
    std::vector<PluginCommand> commands() override {
        // The lambda holds its own shared_ptr, so HeldCall outlives the plug-in while the command
        // runs.
        return {{"hold", [held = held_](PluginCall&) -> Reply {
                     held->started.count_down();
                     held->release.wait();
                     return Json(held->plugin_ended.load());
                 }}};
    }

private:
    std::shared_ptr<HeldCall> held_;
};

TEST(Run, PluginCallStillServedWhenTheLoopEndsKeepsThePlugins) {
    RunFixture f;
    auto held = std::make_shared<HeldCall>();
    // Grants the holding plug-in's hold command to the main window.
    const config::Grants grants({{"holding|hold", {"main"}, std::nullopt}}, {});
    std::promise<Answer> answer;
    f.deps.build_app = [&](AppParts parts, AppContext context) -> Expected<std::unique_ptr<App>> {
        parts.plugins->add(std::make_unique<HoldingPlugin>(held));
        context.grants = &grants;
        // The call is started while building, and waiting on started keeps the build from going on
        // until the worker is inside the command.
        start_call({parts.commands, parts.plugins, &grants}, *f.shell,
                   {"plugin:holding|hold", "main", "application/json", bytes_of("{}")},
                   [&answer](Answer a) { answer.set_value(std::move(a)); });
        held->started.wait();
        return std::unique_ptr<App>(std::make_unique<test::MemoryApp>(std::move(parts), std::move(context), f.shell));
    };
    std::string err;
    EXPECT_EQ(f.run_capturing(err), 0);
    // Released only after run() has returned.
    held->release.count_down();
    const Answer plugin_ended = answer.get_future().get();
    // "false" means the plug-ins were not destroyed while the call was in flight.
    EXPECT_EQ(plugin_ended.text, "false");
    // They end once the call is done, the instance claim with them.
    held->ended.get_future().wait();
    // The instance claim is released once the plug-ins have ended.
    EXPECT_FALSE(ExitWatchingApp::instance_taken(f.data_folder));
}

// The plug-ins as the program registers them.
std::shared_ptr<PluginRegistry> program_plugins() {
    // Core plug-ins first, then the application's, each moved into the registry.
    auto plugins = std::make_shared<PluginRegistry>();
    for (auto& plugin : core_plugins(config::app_config())) plugins->add(std::move(plugin));
    for (auto& plugin : app_plugins()) plugins->add(std::move(plugin));
    return plugins;
}

// Calls that a call worker takes up only while the process ends, after what was made static
// has been destroyed: their answers go to standard error.
void serve_calls_at_the_very_end() {
    test::TempDir dir;
    MemoryShell shell;
    shell.set_app_data_dir(dir.path());
    const auto plugins = program_plugins();
    const std::pair<const char*, const char*> calls[] = {
        {"greet", R"({"name":"Ann"})"},
        {"plugin:app|name", "{}"},
        {"plugin:store|load", R"({"path":"late.json","autoSave":false})"},
        {"plugin:store|set", R"({"rid":1,"key":"k","value":1})"},
        {"plugin:store|save", R"({"rid":1})"},  // under a temporary name, stamped by the clock
        {"plugin:updater|close", R"({"rid":7})"},
    };
    // Each answer is awaited before the next call, so the store opened with rid 1 by load is the
    // one set and save use.
    for (const auto& [command, args] : calls) {
        std::promise<Answer> answer;
        start_call({&application_dispatcher(), plugins, &config::app_grants()}, shell,
                   {command, "main", "application/json", bytes_of(args)},
                   [&answer](Answer a) { answer.set_value(std::move(a)); });
        // These lines are what the death test matches.
        std::fprintf(stderr, "%s -> %s\n", command, answer.get_future().get().text.c_str());
    }
}

TEST(RunDeathTest, CallTakenUpWhileTheProcessEndsFindsWhatItReaches) {
    // The threadsafe style re-executes the test binary for the death test, so no threads of this
    // process are forked with it.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The expected output is a regular expression, hence the escaped "|".
    EXPECT_EXIT(
        {
            // Exit handlers run in the reverse order of their registration: this one after what
            // is made below (the calls' routes and the clock) is gone, if it can go.
            std::atexit(serve_calls_at_the_very_end);
            (void)application_dispatcher();
            (void)config::app_grants();
            (void)program_plugins();
            (void)process_clock();
            std::exit(0);
        },
        testing::ExitedWithCode(0),
        "greet -> \"Hello, Ann! You've been greeted from the native core!\"\n"
        "plugin:app\\|name -> \"parvel2\"\n"
        "plugin:store\\|load -> 1\n"
        "plugin:store\\|set -> null\n"
        "plugin:store\\|save -> null\n"
        "plugin:updater\\|close -> 未知的更新句柄: 7\n");
}

// Each case breaks one hook of a fresh fixture; the start must end with 101 and write exactly the
// given line to standard error.
TEST(Run, FatalStartsEndWith101) {
    struct Case {
        const char* name;
        std::function<void(RunDeps&)> break_it;
        const char* line;
    };
    const Case cases[] = {
        {"no thread",
         [](RunDeps& d) {
             // The failure text follows the fixed prefix naming the 8MiB stack.
             d.spawn_config_thread = [](std::size_t, std::function<void()>) -> Status {
                 return Failure{"Resource temporarily unavailable (os error 11)"};
             };
         },
         "unable to create thread with 8MiB stack: Resource temporarily unavailable (os error 11)\n"},
        {"configuration fails",
         [](RunDeps& d) { d.generate_context = []() -> AppContext { throw std::runtime_error("bad table"); }; },
         "the generated application configuration failed during its creation: bad table\n"},
        {"build fails",
         [](RunDeps& d) {
             d.build_app = [](AppParts, AppContext) -> Expected<std::unique_ptr<App>> {
                 return Failure{"no display"};
             };
         },
         "error while building the application: no display\n"},
    };
    // A fresh fixture for each case, so no broken hook carries over.
    for (const auto& c : cases) {
        RunFixture f;
        c.break_it(f.deps);
        std::string err;
        EXPECT_EQ(f.run_capturing(err), 101) << c.name;
        EXPECT_EQ(err, c.line) << c.name;
    }
}

TEST(Run, SecondLaunchHandsOverAndEndsWithZero) {
    RunFixture f;
    std::promise<platform::LaunchRequest> handed;
    // The first claim with server set holds the instance and gets the handed-over launch request.
    auto first =
        platform::claim_instance(f.data_folder, [&](const platform::LaunchRequest& r) { handed.set_value(r); });
    ASSERT_TRUE(first);
    ASSERT_TRUE(first->server);
    std::string err;
    // run() finds the instance taken, hands over, and ends with 0.
    EXPECT_EQ(f.run_capturing(err), 0);
    const auto request = handed.get_future().get();
    // The request carries the second launch's working directory.
    EXPECT_EQ(request.cwd, fs::current_path().string());
    // The second launch built no window.
    EXPECT_EQ(f.shell->window_labels().size(), 0u);
}

// Focus is requested once in each case, yet a hidden main stays hidden and a minimised one stays
// minimised.
TEST(Run, SecondInstanceFocusesMainOnly) {
    struct Case {
        const char* name;
        std::function<void(Window&)> prepare;
        bool visible;
        bool minimized;
    };
    const Case cases[] = {
        {"shown", [](Window&) {}, true, false},
        {"hidden", [](Window& w) { (void)w.hide(); }, false, false},
        {"minimised", [](Window& w) { (void)w.minimize(); }, true, true},
    };
    for (const auto& c : cases) {
        MemoryShell shell;
        on_second_instance(shell, {"--x"}, "/");  // no window: nothing happens
        ASSERT_TRUE(shell.create_window(WindowBuilder("main", "index.html").setup()));
        ASSERT_TRUE(shell.create_window(WindowBuilder("wf-wf-1", "index.html?wf=wf-1").setup()));
        c.prepare(*shell.get_window("main"));
        // The arguments and working directory of the second launch.
        on_second_instance(shell, {"--x"}, "/");
        const auto main = shell.memory_window("main")->state();
        EXPECT_EQ(main.focus_requests, 1) << c.name;
        EXPECT_EQ(main.visible, c.visible) << c.name;
        EXPECT_EQ(main.minimized, c.minimized) << c.name;
        // Only main is focused; other windows get no request.
        EXPECT_EQ(shell.memory_window("wf-wf-1")->state().focus_requests, 0) << c.name;
    }
}

}  // namespace
}  // namespace parvel
