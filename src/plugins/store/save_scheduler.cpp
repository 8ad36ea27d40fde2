/*
 * One thread runs tasks when they are due: run_after files each task under its due time, and loop
 * sleeps until the earliest map entry is due. The destructor stops and joins the thread, so tasks
 * not yet due are dropped.
 */
#include "plugins/store/save_scheduler.hpp"

namespace parvel {

TimerThread::TimerThread() : thread_([this] { loop(); }) {}

TimerThread::~TimerThread() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void TimerThread::run_after(std::chrono::milliseconds delay, std::function<void()> task) {
    {
        std::lock_guard lock(mutex_);
        // next_seq_ keeps tasks due at the same instant apart in the map, and runs them in the
        // order they were asked for.
        tasks_.emplace(Due{std::chrono::steady_clock::now() + delay, next_seq_++}, std::move(task));
    }
    wake_.notify_all();
}

void TimerThread::loop() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        if (tasks_.empty()) {
            wake_.wait(lock);
            continue;
        }
        auto first = tasks_.begin();
        if (std::chrono::steady_clock::now() < first->first.first) {
            wake_.wait_until(lock, first->first.first);
            continue;
        }
        auto task = std::move(first->second);
        tasks_.erase(first);
        // The lock is let go while the task runs, so the task may call run_after itself without
        // deadlocking.
        lock.unlock();
        task();
        lock.lock();
    }
}

}  // namespace parvel
