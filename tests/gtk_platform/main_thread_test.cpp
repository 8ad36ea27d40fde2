// The main-thread dispatcher: work posted from other threads runs on the loop's thread (so does the
// deletion of a main-thread hold dropped elsewhere), and after the loop ends nothing that posted
// waits forever. The dispatcher's state is process-wide, so the whole life of one loop is one test.
#include <gtest/gtest.h>
#include <glib.h>

#include <atomic>
#include <thread>

#include "gtk_platform/main_thread.hpp"

namespace parvel::gtk {
namespace {

// Records the thread it is deleted on.
struct DeletionWitness {
    explicit DeletionWitness(std::thread::id& out) : deleted_on(out) {}
    ~DeletionWitness() { deleted_on = std::this_thread::get_id(); }
    std::thread::id& deleted_on;
};

TEST(MainThread, RunsPostedWorkOnTheLoopThreadAndRefusesItAfterTheClose) {
    mark_main_thread();
    const auto main_id = std::this_thread::get_id();
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);

    std::thread::id deleted_on;
    Expected<bool> ran_on_main{false};
    Expected<int> called_back{0};
    std::thread worker([&] {
        ran_on_main = run_on_main([&]() -> Expected<bool> { return std::this_thread::get_id() == main_id; });
        // The answer comes from a later main-loop callback, not from the started work itself.
        called_back = call_on_main<int>([](std::shared_ptr<std::promise<int>> promise) {
            g_idle_add_full(
                G_PRIORITY_DEFAULT,
                +[](gpointer p) -> gboolean {
                    (*static_cast<std::shared_ptr<std::promise<int>>*>(p))->set_value(7);
                    return G_SOURCE_REMOVE;
                },
                new std::shared_ptr<std::promise<int>>(promise),
                +[](gpointer p) { delete static_cast<std::shared_ptr<std::promise<int>>*>(p); });
        });
        // The last hold dropped here, on the worker: the object is deleted on the loop's thread.
        main_thread_shared(std::make_unique<DeletionWitness>(deleted_on)).reset();
        post_to_main([loop] { g_main_loop_quit(loop); });
    });
    g_main_loop_run(loop);
    worker.join();
    ASSERT_TRUE(ran_on_main);
    EXPECT_TRUE(*ran_on_main);
    ASSERT_TRUE(called_back);
    EXPECT_EQ(*called_back, 7);
    EXPECT_EQ(deleted_on, main_id);

    // Posted while the loop no longer runs: runs in the drain, on this thread.
    std::atomic<bool> drained{false};
    std::thread late([&] {
        const auto answer = run_on_main([&]() -> Expected<bool> { return std::this_thread::get_id() == main_id; });
        drained = answer && *answer;
    });
    // Wait until the late work is queued (its idle source is pending) before closing.
    while (!g_main_context_pending(nullptr)) std::this_thread::yield();
    close_main_thread();
    drain_main_queue();
    late.join();
    EXPECT_TRUE(drained);

    EXPECT_FALSE(post_to_main([] {}));
    std::thread refused([] {
        const auto answer = run_on_main([]() -> Expected<int> { return 1; });
        ASSERT_FALSE(answer);
        EXPECT_EQ(answer.error(), kLoopEndedMessage);
    });
    refused.join();
    g_main_loop_unref(loop);
}

}  // namespace
}  // namespace parvel::gtk
