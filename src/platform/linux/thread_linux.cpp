/*
 * Runs a function on a new named thread with a chosen stack size and waits for it to finish. The
 * call blocks like a direct call, but the body gets the requested stack.
 */
#include <pthread.h>

#include <memory>

#include "kit/os_error.hpp"
#include "platform/thread.hpp"

namespace parvel::platform {
namespace {

struct ThreadStart {
    std::string name;
    std::function<void()> body;
};

void* thread_main(void* arg) {
    auto start = static_cast<ThreadStart*>(arg);
    // Thread names hold at most 15 bytes.
    ::pthread_setname_np(::pthread_self(), start->name.substr(0, 15).c_str());
    start->body();
    return nullptr;
}

}  // namespace

Expected<std::monostate> run_on_thread(const std::string& name, std::size_t stack_size,
                                       std::function<void()> body) {
    // start lives on this stack; it stays valid for the thread because pthread_join waits below.
    ThreadStart start{name, std::move(body)};
    pthread_attr_t attr;
    ::pthread_attr_init(&attr);
    int rc = ::pthread_attr_setstacksize(&attr, stack_size);
    pthread_t thread{};
    // No thread is created if the stack size is refused.
    if (rc == 0) rc = ::pthread_create(&thread, &attr, &thread_main, &start);
    ::pthread_attr_destroy(&attr);
    if (rc != 0) return Failure{os_error_text(rc)};
    ::pthread_join(thread, nullptr);
    return std::monostate{};
}

}  // namespace parvel::platform
