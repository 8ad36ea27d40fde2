#pragma once
// Running GTK work on the thread of the default main loop, which is the only thread allowed to
// touch GTK. A worker posts the work and waits for its promise; the main loop never waits on a
// worker.
#include <chrono>
#include <functional>
#include <future>
#include <memory>

namespace parvel::gtk {

// Queues the function on the default main context; it runs during a loop iteration.
void post_to_main_loop(std::function<void()> work);
// True on the thread currently running the default main context.
bool on_main_loop_thread();
// One blocking iteration of the default main context.
void iterate_main_loop_once();

// Starts `start` on the main loop and waits for the value that it, or a callback it registers,
// sets on the promise. Called on the main loop's own thread, it runs the loop nested instead
// of blocking it.
template <class T>
T call_on_main_loop(std::function<void(std::shared_ptr<std::promise<T>>)> start) {
    auto promise = std::make_shared<std::promise<T>>();
    std::future<T> answer = promise->get_future();
    if (on_main_loop_thread()) {
        start(promise);
        while (answer.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
            iterate_main_loop_once();
        }
    } else {
        post_to_main_loop([start = std::move(start), promise] { start(promise); });
    }
    return answer.get();
}

}  // namespace parvel::gtk
