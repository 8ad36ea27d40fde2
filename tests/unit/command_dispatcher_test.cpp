/*
 * Tests the command dispatcher: names resolve only by exact match, handlers run either at once or
 * as tasks, and tasks are capped per window. It also covers how Responder settles each call
 * exactly once, that byte replies stay bytes, and the full list of application commands. Every
 * call goes through invoke_and_wait against a ShellFixture shell, and the answer comes back as an
 * Answer with a kind and a text or byte body. The concurrency tests coordinate with a std::latch,
 * and poll an atomic counter or retry the call, because the dispatcher's workers run on their own
 * threads.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <latch>
#include <thread>

#include "app/command_table.hpp"
#include "support/shell_fixture.hpp"
#include "support/test_env.hpp"

namespace parvel {
namespace {

using namespace std::chrono_literals;

// Lookup is exact: a different case, a stray blank, a prefix and the empty name are all unknown,
// each answered "Command <name> not found", and a plugin-style name is not in the table.
TEST(Dispatcher, KnowsEveryRegisteredNameExactly) {
    test::ShellFixture f;
    for (const char* unknown : {"Greet", "greet ", " greet", "gree", "save", "GREET", ""}) {
        const auto a = f.call(unknown, "{}");
        EXPECT_EQ(a.kind, Answer::Kind::Error);
        EXPECT_EQ(a.text, std::string("Command ") + unknown + " not found");
    }
    EXPECT_TRUE(application_dispatcher().knows("greet"));
    EXPECT_FALSE(application_dispatcher().knows("plugin:store|get"));
}

// The name is echoed verbatim, including an empty one and surrounding blanks, and an extra key is
// ignored; only the start is compared because the greeting goes on after the name.
TEST(Dispatcher, Greet) {
    test::ShellFixture f;
    EXPECT_TRUE(f.call("greet", R"({"name":"Ann"})").text.starts_with("\"Hello, Ann! "));
    EXPECT_TRUE(f.call("greet", R"({"name":""})").text.starts_with("\"Hello, ! "));
    EXPECT_TRUE(f.call("greet", R"({"name":" 李 ","extra":[1]})").text.starts_with("\"Hello,  李 ! "));
}

// With state unregistered, asking for app_state inside the handler fails the call with a message
// naming the command.
TEST(Dispatcher, StateRequiredBeforeSetup) {
    test::ShellFixture f;
    f.shell.set_state_registered(false);
    Dispatcher d({{"needs_state", RunMode::Task, [](CommandCall& c) -> Reply {
                       c.app_state();
                       return Json(nullptr);
                   }}});
    const auto a = invoke_and_wait(d, f.shell, "needs_state", Args::from_json("{}"));
    EXPECT_EQ(a.text, "state not managed for field `state` on command `needs_state`. You must call "
                      "`.manage()` before using this command");
}

// An exception escaping a run_job body is reported as the job's label followed by the exception
// text, while fail() reports its own message unchanged, without the label.
TEST(Dispatcher, AbnormalJobEndNamesTheTask) {
    test::ShellFixture f;
    Dispatcher d({{"crash", RunMode::Task, [](CommandCall&) -> Reply {
                       return run_job("视频保存", []() -> Json { throw std::runtime_error("boom"); });
                   }},
                  {"refuse", RunMode::Task, [](CommandCall&) -> Reply {
                       return run_job("视频保存", []() -> Json { fail("保存视频失败: disk full"); });
                   }}});
    EXPECT_EQ(invoke_and_wait(d, f.shell, "crash", Args::from_json("{}")).text, "视频保存任务失败: boom");
    EXPECT_EQ(invoke_and_wait(d, f.shell, "refuse", Args::from_json("{}")).text, "保存视频失败: disk full");
}

// Eight slow jobs wait on the latch, yet an at-once call and another task still answer, so tasks
// are not serialised behind one worker; wait_for(0s) confirms the slow ones are still pending
// before the latch is released.
TEST(Dispatcher, SlowJobDelaysNeitherAtOnceCommandsNorOtherTasks) {
    test::ShellFixture f;
    std::latch release(1);
    Dispatcher d({
        {"slow", RunMode::Task, [&](CommandCall&) -> Reply {
             return run_job("慢", [&] {
                 release.wait();
                 return Json("slow done");
             });
         }},
        {"quick_task", RunMode::Task, [](CommandCall&) -> Reply { return Json("quick"); }},
        {"at_once", RunMode::AtOnce, [](CommandCall&) -> Reply { return Json("now"); }},
    });
    std::vector<std::future<Answer>> slow;
    for (int i = 0; i < 8; ++i) {
        slow.push_back(std::async(std::launch::async, [&] {
            return invoke_and_wait(d, f.shell, "slow", Args::from_json("{}"));
        }));
    }
    // While eight jobs block, other calls still complete.
    EXPECT_EQ(invoke_and_wait(d, f.shell, "at_once", Args::from_json("{}")).text, "\"now\"");
    EXPECT_EQ(invoke_and_wait(d, f.shell, "quick_task", Args::from_json("{}")).text, "\"quick\"");
    for (auto& s : slow) EXPECT_EQ(s.wait_for(0s), std::future_status::timeout);
    release.count_down();
    for (auto& s : slow) EXPECT_EQ(s.get().text, "\"slow done\"");
}

// The limit of 3 counts tasks per window label: a fourth task from "main" is refused at once,
// while an at-once call from "main" and a task from "wf-a" still run, which the counter reaching 4
// shows.
TEST(Dispatcher, TasksInFlightAreBoundedPerWindow) {
    test::ShellFixture f;
    std::latch release(1);
    std::atomic<int> started = 0;
    Dispatcher d({{"hang", RunMode::Task, [&](CommandCall&) -> Reply {
                       ++started;
                       release.wait();
                       return Json("done");
                   }},
                  {"at_once", RunMode::AtOnce, [](CommandCall&) -> Reply { return Json("now"); }}},
                 3);
    auto hang = [&](std::string label) {
        // The label is captured by value because the async body outlives this lambda's parameter;
        // d and f are captured by reference and stay alive until every future is read.
        return std::async(std::launch::async, [&d, &f, label] {
            return invoke_and_wait(d, f.shell, "hang", Args::from_json("{}"), label);
        });
    };
    std::vector<std::future<Answer>> hung;
    for (int i = 0; i < 3; ++i) hung.push_back(hang("main"));
    while (started < 3) std::this_thread::sleep_for(1ms);
    // The fourth of the window is refused at once; other windows and at-once commands go on.
    EXPECT_EQ(invoke_and_wait(d, f.shell, "hang", Args::from_json("{}"), "main").text,
              "command hang refused: window main already has 3 tasks in flight");
    EXPECT_EQ(invoke_and_wait(d, f.shell, "at_once", Args::from_json("{}"), "main").text, "\"now\"");
    hung.push_back(hang("wf-a"));
    while (started < 4) std::this_thread::sleep_for(1ms);
    release.count_down();
    for (auto& h : hung) EXPECT_EQ(h.get().text, "\"done\"");
    // Finished tasks give their places back (a worker lets go of its task just after the answer).
    Answer again;
    // Retries for up to about a second, because a worker releases its slot only just after the
    // answer is sent.
    for (int i = 0; i < 200 && again.text != "\"done\""; ++i) {
        if (i > 0) std::this_thread::sleep_for(5ms);
        again = invoke_and_wait(d, f.shell, "hang", Args::from_json("{}"), "main");
    }
    EXPECT_EQ(again.text, "\"done\"");
}

// Copies share one answer: the first respond wins and later ones are dropped, and a Responder
// destroyed without answering sends an error naming its command.
TEST(Responder, AnswersOnceAndNeverLeavesACallHanging) {
    std::vector<Answer> seen;
    {
        Responder r([&](Answer a) { seen.push_back(std::move(a)); }, "x");
        Responder copy = r;
        copy.respond(Answer::json("1"));
        r.respond(Answer::json("2"));
    }
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].text, "1");
    seen.clear();
    { Responder dropped([&](Answer a) { seen.push_back(std::move(a)); }, "save_video"); }
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].kind, Answer::Kind::Error);
    EXPECT_EQ(seen[0].text, "command save_video ended without an answer");
}

// A Bytes reply comes back with the Bytes kind and its bytes intact, not turned into JSON.
TEST(Dispatcher, RawAnswerStaysBytes) {
    test::ShellFixture f;
    Dispatcher d({{"raw", RunMode::Task, [](CommandCall&) -> Reply { return Bytes{'B', 'L', 'K', '2'}; }}});
    const auto a = invoke_and_wait(d, f.shell, "raw", Args::from_json("{}"));
    EXPECT_EQ(a.kind, Answer::Kind::Bytes);
    EXPECT_EQ(a.bytes, (Bytes{'B', 'L', 'K', '2'}));
}

}  // namespace
}  // namespace parvel

namespace parvel {
namespace {

// Each listed name must be known and the table's size must equal the list's 52 entries, so the
// application registers no command beyond these.
TEST(Dispatcher, ApplicationHasExactlyItsCommands) {
    const char* names[] = {
        "greet", "workflow_exists", "get_app_data_dir", "close_workflow_window",
        "open_workflow_window", "open_login_window", "open_fullscreen_window",
        "get_fullscreen_video", "close_fullscreen_window", "close_fullscreen_video", "save_image",
        "save_video", "save_audio", "save_image_bytes", "save_video_bytes", "save_audio_bytes",
        "save_image_from_url", "save_video_from_url", "save_audio_from_url",
        "extract_video_frame", "extract_video_audio", "trim_video_segment",
        "ensure_image_thumbnail", "ensure_video_poster", "upload_files_to_backend",
        "write_audio_waveform", "read_audio_waveform", "remove_workflow", "delete_media_file",
        "copy_media_file", "file_sizes", "read_text_file", "read_text_range", "text_block_index",
        "save_script", "save_script_bytes", "sweep_workflow_aux", "read_clipboard_payload",
        "write_clipboard_payload", "write_clipboard_file_paths", "read_clipboard_file_paths",
        "read_clipboard_text", "parvel_agent_install", "parvel_agent_start", "parvel_agent_stop", "parvel_agent_status",
        "open_in_jianying", "open_in_resolve", "http_probe", "back_up_canvas_file",
        "text_link_definitions", "delete_script_file",
    };
    for (const char* name : names) EXPECT_TRUE(application_dispatcher().knows(name)) << name;
    EXPECT_EQ(application_dispatcher().size(), std::size(names));
    EXPECT_EQ(std::size(names), 52u);
}

}  // namespace
}  // namespace parvel
