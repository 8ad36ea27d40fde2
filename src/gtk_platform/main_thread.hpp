#pragma once
// GTK is not thread-safe: every GTK call happens on the main thread, the one that runs the default
// main loop. Other threads post work there and wait for its result; the main thread never waits
// on another thread.
//
// Shutdown rule: once the loop has ended, its owner calls close_main_thread() and then
// drain_main_queue(). From the close on, posting is refused (post_to_main answers false,
// run_on_main and call_on_main fail with kLoopEndedMessage); work posted before it still runs,
// on the main thread, in the drain. So no thread that posted waits forever.
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <type_traits>

#include "kit/expected.hpp"

namespace parvel::gtk {

// Records the calling thread as the main thread (once, before the loop starts).
void mark_main_thread();
bool on_main_thread();
// From now on work posted to the main thread is refused (the loop has ended).
void close_main_thread();
bool main_thread_closed();

// Queues `work` on the main loop; false when the loop has ended. Posted work always runs later,
// also when posted from the main thread itself.
bool post_to_main(std::function<void()> work);

inline constexpr const char* kLoopEndedMessage = "the event loop has ended";

// A shared hold on `object` that is deleted on the main thread whichever thread drops the last
// hold: for what owns GObjects of the main thread yet is held by work that ends on a worker. Once
// the loop has ended, an object last dropped elsewhere is left to the exit rather than touched there.
template <class T>
std::shared_ptr<T> main_thread_shared(std::unique_ptr<T> object) {
    return std::shared_ptr<T>(object.release(), [](T* held) {
        if (on_main_thread()) {
            delete held;
            return;
        }
        post_to_main([held] { delete held; });
    });
}

// Runs `work` on the main thread and returns its result: at once on the main thread itself,
// else through the loop, waiting for it. `work` returns an Expected.
template <class F>
auto run_on_main(F&& work) -> std::invoke_result_t<F> {
    using Result = std::invoke_result_t<F>;
    if (on_main_thread()) return work();
    auto promise = std::make_shared<std::promise<Result>>();
    auto result = promise->get_future();
    const bool posted = post_to_main([promise, work = std::forward<F>(work)]() mutable {
        promise->set_value(work());
    });
    if (!posted) return Failure{kLoopEndedMessage};
    return result.get();
}

// One blocking iteration of the default main context.
void iterate_main_context_once();

// For GTK calls that answer through a callback: `start` runs on the main thread and hands the
// promise to that callback; the main thread iterates its context (nested) until the value is set.
template <class T>
Expected<T> call_on_main(std::function<void(std::shared_ptr<std::promise<T>>)> start) {
    return run_on_main([start = std::move(start)]() -> Expected<T> {
        auto promise = std::make_shared<std::promise<T>>();
        std::future<T> answer = promise->get_future();
        start(promise);
        while (answer.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
            iterate_main_context_once();
        }
        return answer.get();
    });
}

// Runs what was posted but not yet run, once the loop has ended, so no waiting thread hangs.
void drain_main_queue();

}  // namespace parvel::gtk
