#include <gtest/gtest.h>

#include <deque>
#include <future>
#include <thread>

#include "kit/error.hpp"
#include "support/compressed_clock.hpp"
#include "support/shell_fixture.hpp"
#include "support/test_env.hpp"
#include "windows/fullscreen_player.hpp"

namespace parvel {
namespace {
using namespace std::chrono_literals;

constexpr const char* kReuseTail = "              (若是旧窗口,webview 不会重新加载,关掉再点)";

// The player with its threads held back (run by the test, in order) and its lines recorded,
// on a clock that only moves when told to.
struct PlayerFixture : test::ShellFixture {
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    test::ScopedProcessClock scoped_clock{clock};
    std::mutex mutex;
    std::deque<std::function<void()>> threads;
    std::vector<std::string> lines;

    PlayerFixture() {
        FullscreenHooks hooks;
        hooks.start_thread = [this](std::function<void()> body) {
            std::lock_guard lock(mutex);
            threads.push_back(std::move(body));
        };
        hooks.print_line = [this](const std::string& line) {
            std::lock_guard lock(mutex);
            lines.push_back(line);
        };
        install_fullscreen_player(std::make_shared<FullscreenPlayer>(hooks));
        // The window that opens the player.
        (void)shell.create_window(WindowBuilder("main", "index.html").setup());
    }
    ~PlayerFixture() { install_fullscreen_player(nullptr); }

    // Runs the threads started so far, and those they start, until none is left.
    void run_threads() {
        for (;;) {
            std::function<void()> body;
            {
                std::lock_guard lock(mutex);
                if (threads.empty()) return;
                body = std::move(threads.front());
                threads.pop_front();
            }
            body();
        }
    }
    size_t pending_threads() {
        std::lock_guard lock(mutex);
        return threads.size();
    }
    bool logged(const std::string& line) {
        std::lock_guard lock(mutex);
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    Answer open(const std::string& url = "asset://localhost/v.mp4", const std::string& start = "12.5",
                bool autoplay = false, const std::string& owner = "main") {
        return call("open_fullscreen_window", R"({"url":")" + url + R"(","startTime":)" + start +
                                                  R"(,"autoplay":)" + (autoplay ? "true" : "false") +
                                                  R"(,"ownerLabel":")" + owner + R"("})");
    }
    Answer session() { return call("get_fullscreen_video", "{}"); }
    std::shared_ptr<MemoryWindow> player() { return shell.memory_window("fullscreen-window"); }
    // The shell telling of the player page's load.
    void page_load(PageLoadEvent event) {
        auto w = player();
        w->state().setup.on_page_load(*w, event, "app://localhost/index.html");
    }
    // The player's page, drawn, asking for the session.
    Answer page_asks() { return call("get_fullscreen_video", "{}", "fullscreen-window"); }
    // Opens the player and lets its page ask for the session.
    void open_asked() {
        EXPECT_EQ(open().kind, Answer::Kind::Json);
        EXPECT_EQ(page_asks().kind, Answer::Kind::Json);
    }
    std::vector<MemoryShell::Event> events_named(const std::string& name) {
        std::vector<MemoryShell::Event> out;
        for (auto& e : shell.events()) {
            if (e.name == name) out.push_back(e);
        }
        return out;
    }
};

std::string json_text(const Answer& a) {
    EXPECT_EQ(a.kind, Answer::Kind::Json) << a.text;
    return a.text;
}

std::string text_of(const Answer& a) { return Json::parse(json_text(a)).get<std::string>(); }

TEST(FullscreenOpen, CreatesThePlayerOverItsMonitor) {
    PlayerFixture f;
    f.shell.set_monitor(Monitor{"second", {1920, 0}, {2560, 1440}, 2.0});
    const std::string answer = text_of(f.open());
    auto w = f.player();
    ASSERT_TRUE(w);
    const auto s = w->state();
    EXPECT_EQ(s.setup.page, "index.html");
    EXPECT_EQ(s.title, "全屏窗口");
    EXPECT_EQ(s.setup.inner_size, (LogicalSize{900, 600}));
    EXPECT_FALSE(s.setup.resizable);
    EXPECT_FALSE(s.setup.decorations);
    EXPECT_FALSE(s.setup.shadow);
    EXPECT_TRUE(s.setup.transparent);
    EXPECT_TRUE(s.setup.always_on_top);
    EXPECT_TRUE(s.setup.skip_taskbar);
    EXPECT_EQ(s.background_color, (Rgba{0, 0, 0, 0}));
    EXPECT_EQ(s.webview_background_color, (Rgba{0, 0, 0, 0}));
    // Fitted to the monitor it was made on, in that monitor's physical pixels.
    EXPECT_EQ(s.position, (PhysicalPosition{1920, 0}));
    EXPECT_EQ(s.size, (PhysicalSize{2560, 1440}));
    const std::string expected = "新建成功 | size=2560x1440 | visible=false | url=app://localhost/index.html";
    EXPECT_EQ(answer, expected);
    EXPECT_TRUE(f.logged("[fullscreen-window] create: " + expected));

    // Shown and focused once its page, drawn, asks for the session; not before: a key at a window
    // whose page is not there yet would be lost. Its load alone does not show it (a video element
    // holds the load back and loads nothing in a window never shown), nor a read by another window.
    f.page_load(PageLoadEvent::Started);
    f.page_load(PageLoadEvent::Finished);
    f.session();
    EXPECT_FALSE(w->state().visible);
    EXPECT_EQ(w->state().focus_requests, 0);
    EXPECT_EQ(Json::parse(json_text(f.page_asks()))["url"], "asset://localhost/v.mp4");
    EXPECT_TRUE(w->state().visible);
    EXPECT_EQ(w->state().focus_requests, 1);
    // Asked again (another video opened into it), it is focused by the opening, not by the read.
    f.page_asks();
    EXPECT_EQ(w->state().focus_requests, 1);
    // The page-load lines of the player's own form.
    EXPECT_TRUE(f.logged("[fullscreen-window] page_load: label=fullscreen-window event=Started "
                         "url=app://localhost/index.html"));
    EXPECT_TRUE(f.logged("[fullscreen-window] page_load: label=fullscreen-window event=Finished "
                         "url=app://localhost/index.html"));
}

TEST(FullscreenOpen, WhileItsPageLoadsTheWindowWaitsForIt) {
    // Opened again while its page loads: shown when the page asks. Closed meanwhile: stays hidden,
    // until an opening after the close.
    struct Case {
        const char* name;
        std::vector<const char*> steps;
        bool visible;
    } cases[] = {
        {"reopened", {"open"}, true},
        {"closed", {"close"}, false},
        {"closed and reopened", {"close", "open"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PlayerFixture f;
        text_of(f.open());
        for (const std::string step : c.steps) {
            if (step == "open") EXPECT_TRUE(text_of(f.open()).starts_with("已存在→聚焦"));
            else text_of(f.call("close_fullscreen_video", "{}"));
        }
        EXPECT_FALSE(f.player()->state().visible);
        f.page_asks();
        EXPECT_EQ(f.player()->state().visible, c.visible);
    }
}

TEST(FullscreenOpen, WithoutAMonitorKeepsItsFirstSize) {
    PlayerFixture f;
    f.shell.set_monitor(std::nullopt);
    EXPECT_EQ(text_of(f.open()), "新建成功 | size=900x600 | visible=false | url=app://localhost/index.html");
}

TEST(FullscreenOpen, ReusesTheWindowAndTellsItsPage) {
    PlayerFixture f;
    f.open_asked();
    ASSERT_TRUE(f.player()->hide());
    ASSERT_TRUE(f.player()->set_always_on_top(false));
    const std::string answer = text_of(f.open("asset://localhost/other.mp4", "3", true, "wf-wf-1"));
    EXPECT_EQ(answer, std::string("已存在→聚焦 | size=1920x1080 | visible=false | url=app://localhost/index.html") +
                          kReuseTail);
    EXPECT_TRUE(f.logged("[fullscreen-window] focus: " + answer));
    const auto s = f.player()->state();
    EXPECT_TRUE(s.visible);
    EXPECT_TRUE(s.always_on_top);
    EXPECT_EQ(s.url, "app://localhost/index.html");
    const auto refresh = f.events_named("fullscreen-video-refresh");
    ASSERT_EQ(refresh.size(), 1u);
    EXPECT_EQ(refresh[0].target, "fullscreen-window");
    EXPECT_TRUE(refresh[0].payload.is_null());
    EXPECT_EQ(json_text(f.session()),
              R"({"url":"asset://localhost/other.mp4","start_time":3,"autoplay":true,"owner_label":"wf-wf-1"})");
}

TEST(FullscreenOpen, ReuseFailuresOfShowAndFocus) {
    const std::pair<const char*, const char*> cases[] = {{"show", "show 失败: "}, {"set_focus", "聚焦失败: "}};
    for (const auto& [operation, lead] : cases) {
        PlayerFixture f;
        f.open_asked();
        f.player()->fail(operation, "refused");
        const Answer a = f.open();
        EXPECT_EQ(a.kind, Answer::Kind::Error);
        EXPECT_EQ(a.text, std::string(lead) + "refused");
        for (const auto& line : f.lines) EXPECT_FALSE(line.starts_with("[fullscreen-window] focus:")) << line;
    }
}

TEST(FullscreenOpen, SessionIsStoredAndCountedBeforeAnyWindowWork) {
    PlayerFixture f;
    EXPECT_EQ(json_text(f.session()), "null");
    f.shell.fail_next_create("no display");
    const Answer failed = f.open("asset://localhost/a.mp4", "12");
    EXPECT_EQ(failed.kind, Answer::Kind::Error);
    EXPECT_EQ(failed.text, "创建失败: no display");
    // An integer start time is a number like any other.
    EXPECT_EQ(json_text(f.session()),
              R"({"url":"asset://localhost/a.mp4","start_time":12,"autoplay":false,"owner_label":"main"})");
    EXPECT_EQ(fullscreen_player()->generation(), 1u);
    // The failed creation no longer blocks.
    EXPECT_TRUE(text_of(f.open()).starts_with("新建成功"));
    EXPECT_EQ(fullscreen_player()->generation(), 2u);
}

TEST(FullscreenOpen, ArgumentErrorsChangeNothing) {
    PlayerFixture f;
    const Answer bad_autoplay = f.call("open_fullscreen_window",
                                       R"({"url":"u","startTime":1,"autoplay":1,"ownerLabel":"main"})");
    EXPECT_EQ(bad_autoplay.kind, Answer::Kind::Error);
    EXPECT_NE(bad_autoplay.text.find("`autoplay`"), std::string::npos) << bad_autoplay.text;
    const Answer missing = f.call("open_fullscreen_window", R"({"url":"u","startTime":1,"autoplay":true})");
    EXPECT_NE(missing.text.find("ownerLabel"), std::string::npos) << missing.text;
    EXPECT_EQ(fullscreen_player()->generation(), 0u);
    EXPECT_EQ(json_text(f.session()), "null");
    EXPECT_FALSE(f.player());
}

// A shell whose window builds wait until the test lets each one finish, in the order they began.
class SlowBuildShell : public MemoryShell {
public:
    static constexpr int kBuilds = 4;
    SlowBuildShell() {
        for (auto& gate : gates_) futures_.push_back(gate.get_future().share());
    }
    Expected<WindowHandle> create_window(const WindowSetup& setup) override {
        std::shared_future<void> gate;
        {
            std::lock_guard lock(mutex_);
            gate = futures_.at(static_cast<size_t>(builds_started_++));
        }
        started_.notify_all();
        gate.wait();
        return MemoryShell::create_window(setup);
    }
    void wait_for_builds(int count) {
        std::unique_lock lock(mutex_);
        started_.wait(lock, [&] { return builds_started_ >= count; });
    }
    void release(int build) { gates_[static_cast<size_t>(build)].set_value(); }

private:
    std::mutex mutex_;
    std::condition_variable started_;
    int builds_started_ = 0;
    std::promise<void> gates_[kBuilds];
    std::vector<std::shared_future<void>> futures_;
};

TEST(FullscreenOpen, OneCreationAtATimeForEightSeconds) {
    PlayerFixture f;
    SlowBuildShell slow;
    slow.set_app_data_dir(f.data_dir());
    auto open_on = [](ShellApi& shell, std::string url) {
        return fullscreen_player()->open(shell, FullscreenSession{std::move(url), "main", 1.0, false});
    };
    auto first = std::async(std::launch::async, open_on, std::ref(slow), "asset://localhost/1.mp4");
    slow.wait_for_builds(1);

    f.clock->advance(7999ms);
    EXPECT_EQ(open_on(slow, "asset://localhost/2.mp4"), "ignored (creating in flight)");
    EXPECT_TRUE(f.logged("[fullscreen-window] create: 已有一次创建在途 → 忽略本次重复请求"));
    EXPECT_EQ(fullscreen_player()->generation(), 2u);
    // The page of the window being made reads the latest session.
    EXPECT_EQ(fullscreen_player()->session_json()["url"], "asset://localhost/2.mp4");

    // A creation older than eight seconds no longer blocks: a second build starts.
    f.clock->advance(1ms);
    auto third = std::async(std::launch::async, open_on, std::ref(slow), "asset://localhost/3.mp4");
    slow.wait_for_builds(2);
    slow.release(0);
    EXPECT_TRUE(first.get().starts_with("新建成功"));
    slow.release(1);
    EXPECT_THROW(third.get(), CommandError);  // the label is taken by then
    EXPECT_EQ(slow.window_labels(), (std::vector<std::string>{"fullscreen-window"}));
}

TEST(FullscreenClose, ReportsToTheOwnerHidesAndDestroysLater) {
    PlayerFixture f;
    text_of(f.open());
    const Answer closed = f.call("close_fullscreen_video", R"({"currentTime":40,"playing":false})");
    EXPECT_EQ(text_of(closed), "hidden → destroy scheduled");
    const auto exits = f.events_named("fullscreen-video-exit");
    ASSERT_EQ(exits.size(), 1u);
    EXPECT_EQ(exits[0].target, "main");
    EXPECT_EQ(to_json_text(exits[0].payload), R"({"current_time":40,"playing":false})");
    EXPECT_EQ(f.shell.memory_window("main")->state().focus_requests, 1);
    auto s = f.player()->state();
    EXPECT_FALSE(s.visible);
    EXPECT_FALSE(s.always_on_top);
    EXPECT_TRUE(f.logged("[fullscreen-window] close: 已 hidden + 取消置顶"));
    // The session keeps the position as its start time.
    EXPECT_EQ(Json::parse(json_text(f.session()))["start_time"], 40);

    EXPECT_TRUE(f.player());
    f.run_threads();
    EXPECT_FALSE(f.player());
    EXPECT_TRUE(f.logged("[fullscreen-window] destroy: ✓ 销毁请求已提交"));
}

TEST(FullscreenClose, PayloadsAndStartTime) {
    struct Case {
        const char* command;
        const char* args;
        bool autoplay;
        const char* payload;
        double start_time;
    } cases[] = {
        {"close_fullscreen_video", R"({"currentTime":12.5,"playing":false})", true,
         R"({"current_time":12.5,"playing":false})", 12.5},
        {"close_fullscreen_window", "{}", true, R"({"current_time":null,"playing":true})", 7},
        {"close_fullscreen_video", "{}", false, R"({"current_time":null,"playing":false})", 7},
        {"close_fullscreen_video", R"({"currentTime":null,"playing":null})", true,
         R"({"current_time":null,"playing":true})", 7},
    };
    for (const auto& c : cases) {
        PlayerFixture f;
        text_of(f.open("asset://localhost/v.mp4", "7", c.autoplay));
        EXPECT_EQ(text_of(f.call(c.command, c.args)), "hidden → destroy scheduled");
        const auto exits = f.events_named("fullscreen-video-exit");
        ASSERT_EQ(exits.size(), 1u) << c.args;
        EXPECT_EQ(to_json_text(exits[0].payload), c.payload) << c.args;
        EXPECT_EQ(Json::parse(json_text(f.session()))["start_time"].get<double>(), c.start_time) << c.args;
    }
}

TEST(FullscreenClose, WithoutSessionOrWindow) {
    PlayerFixture f;
    // Never opened: no event, nothing to close.
    EXPECT_EQ(text_of(f.call("close_fullscreen_window", "{}")), "absent");
    EXPECT_TRUE(f.events_named("fullscreen-video-exit").empty());
    EXPECT_TRUE(f.logged("[fullscreen-window] close: 窗口不存在 → 只回传状态(不报错)"));

    // Opened, then the player went away: the owner still hears of it and gets the focus.
    text_of(f.open("asset://localhost/v.mp4", "1", false, "wf-wf-9"));
    ASSERT_TRUE(f.player()->destroy());
    ASSERT_TRUE(f.shell.create_window(WindowBuilder("wf-wf-9", "index.html").setup()));
    const int focus_before = f.shell.memory_window("wf-wf-9")->state().focus_requests;
    EXPECT_EQ(text_of(f.call("close_fullscreen_video", R"({"currentTime":3})")), "absent");
    ASSERT_EQ(f.events_named("fullscreen-video-exit").size(), 1u);
    EXPECT_EQ(f.shell.memory_window("wf-wf-9")->state().focus_requests, focus_before + 1);
    EXPECT_EQ(f.pending_threads(), 0u);
}

TEST(FullscreenClose, WrongTypesCloseNothing) {
    PlayerFixture f;
    f.open_asked();
    for (const char* args : {R"({"currentTime":"12"})", R"({"playing":"yes"})"}) {
        const Answer a = f.call("close_fullscreen_video", args);
        EXPECT_EQ(a.kind, Answer::Kind::Error) << args;
    }
    EXPECT_TRUE(f.player()->state().visible);
    EXPECT_TRUE(f.events_named("fullscreen-video-exit").empty());
}

TEST(FullscreenClose, ReopenWithinTheDelayKeepsTheWindow) {
    PlayerFixture f;
    f.open_asked();
    EXPECT_EQ(text_of(f.call("close_fullscreen_window", "{}")), "hidden → destroy scheduled");
    // Opened again before the delayed destroy has looked: the hidden window is reused.
    EXPECT_TRUE(text_of(f.open("asset://localhost/next.mp4")).starts_with("已存在→聚焦"));
    f.run_threads();
    ASSERT_TRUE(f.player());
    EXPECT_TRUE(f.player()->state().visible);
    EXPECT_TRUE(f.logged("[fullscreen-window] destroy: 代已变(这 150ms 里又进了一次全屏)→ 放弃销毁,窗口留给复用"));
    // The next close destroys it.
    text_of(f.call("close_fullscreen_window", "{}"));
    f.run_threads();
    EXPECT_FALSE(f.player());
}

TEST(FullscreenClose, OperatingSystemCloseGoesTheCommonWay) {
    PlayerFixture f;
    f.open_asked();
    ASSERT_TRUE(f.player()->close());
    // The close was held back; the common close runs on a thread of its own.
    ASSERT_TRUE(f.player());
    EXPECT_TRUE(f.player()->state().visible);
    EXPECT_EQ(f.pending_threads(), 1u);
    f.run_threads();
    EXPECT_TRUE(f.logged("[fullscreen-window] close-requested: OS 关闭(Alt+F4 / 任务栏)→ 走统一收尾"));
    EXPECT_EQ(to_json_text(f.events_named("fullscreen-video-exit").at(0).payload),
              R"({"current_time":null,"playing":false})");
    EXPECT_FALSE(f.player());
}

TEST(FullscreenClose, OperatingSystemCloseRespectsAReopenToo) {
    PlayerFixture f;
    f.open_asked();
    ASSERT_TRUE(f.player()->close());
    // Run the close-request thread only: the player is hidden, its destroy scheduled.
    std::function<void()> close_thread;
    {
        std::lock_guard lock(f.mutex);
        close_thread = std::move(f.threads.front());
        f.threads.pop_front();
    }
    close_thread();
    EXPECT_FALSE(f.player()->state().visible);
    EXPECT_EQ(f.pending_threads(), 1u);
    // Alt+F4, then a new video within the delay: the reused window must not be destroyed
    // under the new session.
    EXPECT_TRUE(text_of(f.open("asset://localhost/next.mp4")).starts_with("已存在→聚焦"));
    f.run_threads();
    ASSERT_TRUE(f.player());
    EXPECT_TRUE(f.player()->state().visible);
}

TEST(FullscreenSessionJson, NumbersInTheirShortestForm) {
    EXPECT_EQ(to_json_text(json_number(40.0)), "40");
    EXPECT_EQ(to_json_text(json_number(12.5)), "12.5");
    EXPECT_EQ(to_json_text(json_number(-3.0)), "-3");
    EXPECT_EQ(to_json_text(json_number(0.1)), "0.1");
    EXPECT_EQ(to_json_text(json_number(1e300)), "1e+300");
}

}  // namespace
}  // namespace parvel
