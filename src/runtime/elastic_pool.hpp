#pragma once
// The runtime that command tasks and their blocking jobs run on. It grows a thread whenever
// no idle one can take new work, so a job that blocks for minutes (an ffmpeg run, a download)
// never delays another command; idle threads retire after a while.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

namespace parvel {

class ElasticPool {
public:
    explicit ElasticPool(size_t max_threads = 1024,
                         std::chrono::milliseconds idle_timeout = std::chrono::seconds(10));
    ~ElasticPool();
    ElasticPool(const ElasticPool&) = delete;
    ElasticPool& operator=(const ElasticPool&) = delete;

    void spawn(std::function<void()> work);

    size_t thread_count() const;
    size_t idle_count() const;

private:
    void worker_loop();

    mutable std::mutex mutex_;
    std::condition_variable work_ready_;
    std::condition_variable all_exited_;
    std::deque<std::function<void()>> queue_;
    size_t threads_ = 0;
    size_t idle_ = 0;
    bool stopping_ = false;
    const size_t max_threads_;
    const std::chrono::milliseconds idle_timeout_;
};

// The process-wide runtime, created on first use.
ElasticPool& runtime();

// The workers that decode the pages' calls and hand them over, apart from the runtime: a call
// that answers at once never waits for a thread behind tasks.
ElasticPool& call_workers();

}  // namespace parvel
