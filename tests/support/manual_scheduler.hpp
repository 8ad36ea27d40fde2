/*
 * Keeps tasks in a map keyed by due time and a running sequence number, so tasks due at the same
 * time run in the order they were scheduled. Time is a millisecond count from zero that now()
 * turns into a steady time point. advance runs each task with the lock released. A task may
 * therefore schedule more work, which runs in the same advance if it falls due before its end.
 */
#pragma once
// A save scheduler whose time moves only when the test says so.
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <utility>

#include "plugins/store/save_scheduler.hpp"

namespace parvel::test {

class ManualScheduler final : public SaveScheduler {
  public:
    std::chrono::steady_clock::time_point now() const override {
        std::lock_guard lock(mutex_);
        return std::chrono::steady_clock::time_point(now_);
    }

    void run_after(std::chrono::milliseconds delay, std::function<void()> task) override {
        std::lock_guard lock(mutex_);
        tasks_.emplace(std::pair{now_ + delay, seq_++}, std::move(task));
        ++scheduled_;
    }

    // Moves time on and runs, in order, every task that fell due.
    void advance(std::chrono::milliseconds span) {
        std::unique_lock lock(mutex_);
        const auto until = now_ + span;
        while (!tasks_.empty() && tasks_.begin()->first.first <= until) {
            auto first = tasks_.begin();
            // Time stands at each task's due time while the task runs, so a task that schedules
            // again counts its delay from there.
            now_ = first->first.first;
            auto task = std::move(first->second);
            tasks_.erase(first);
            lock.unlock();
            task();
            lock.lock();
        }
        now_ = until;
    }

    size_t pending() const {
        std::lock_guard lock(mutex_);
        return tasks_.size();
    }
    size_t scheduled() const {
        std::lock_guard lock(mutex_);
        return scheduled_;
    }

  private:
    mutable std::mutex mutex_;
    std::chrono::milliseconds now_{0};
    std::map<std::pair<std::chrono::milliseconds, size_t>, std::function<void()>> tasks_;
    size_t seq_ = 0;
    size_t scheduled_ = 0;
};

}  // namespace parvel::test
