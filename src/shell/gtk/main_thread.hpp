#pragma once
// GTK is not thread-safe: every widget call happens on the main thread. Other threads post
// work there and wait for its result; the main thread never waits on another thread.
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

// Queues `work` on the main loop; false when the loop has ended.
bool post_to_main(std::function<void()> work);

inline constexpr const char* kLoopEndedMessage = "the event loop has ended";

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

// Runs what was posted but not yet run, once the loop has ended, so no waiting thread hangs.
void drain_main_queue();

}  // namespace parvel::gtk
