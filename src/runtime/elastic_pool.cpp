#include "runtime/elastic_pool.hpp"

#include <cstdio>
#include <thread>

namespace parvel {

ElasticPool::ElasticPool(size_t max_threads, std::chrono::milliseconds idle_timeout)
    : max_threads_(max_threads), idle_timeout_(idle_timeout) {}

ElasticPool::~ElasticPool() {
    std::unique_lock lock(mutex_);
    stopping_ = true;
    work_ready_.notify_all();
    all_exited_.wait(lock, [&] { return threads_ == 0; });
}

void ElasticPool::spawn(std::function<void()> work) {
    std::unique_lock lock(mutex_);
    queue_.push_back(std::move(work));
    // Each queued item needs an idle thread of its own; start one when there are too few.
    if (idle_ >= queue_.size() || threads_ >= max_threads_) {
        work_ready_.notify_one();
        return;
    }
    ++threads_;
    lock.unlock();
    try {
        std::thread([this] { worker_loop(); }).detach();
    } catch (const std::system_error&) {
        std::lock_guard relock(mutex_);
        --threads_;
        // Out of threads: the queued item waits for a worker that is already running.
    }
}

void ElasticPool::worker_loop() {
    std::unique_lock lock(mutex_);
    while (true) {
        if (queue_.empty()) {
            if (stopping_) break;
            ++idle_;
            const bool woke = work_ready_.wait_for(lock, idle_timeout_,
                                                   [&] { return !queue_.empty() || stopping_; });
            --idle_;
            if (!woke) break;  // idle for too long: retire
            continue;
        }
        auto work = std::move(queue_.front());
        queue_.pop_front();
        lock.unlock();
        try {
            work();
        } catch (...) {
            // Work items answer their own failures; nothing may take the worker down.
        }
        work = nullptr;
        lock.lock();
    }
    --threads_;
    if (threads_ == 0) all_exited_.notify_all();
}

size_t ElasticPool::thread_count() const {
    std::lock_guard lock(mutex_);
    return threads_;
}

size_t ElasticPool::idle_count() const {
    std::lock_guard lock(mutex_);
    return idle_;
}

// Never destroyed: detached workers may still be finishing while the process exits.
ElasticPool& runtime() {
    static auto* pool = new ElasticPool();
    return *pool;
}

ElasticPool& call_workers() {
    static auto* pool = new ElasticPool();
    return *pool;
}

}  // namespace parvel
