#pragma once
// A process clock for tests that wait on real processes. Every sleep really waits only a
// fraction of its span (or not at all) while the clock moves by the whole span, so a
// twenty-second readiness wait gives a child that starts in milliseconds all the time it
// needs, yet ends quickly when the child never gets there. Safe to use from several threads.
// With a divisor of 0 the clock is stopped: only sleeps move it, so how many checks a wait makes
// before its limit does not depend on how fast the machine runs.
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "kit/clock.hpp"

namespace parvel::test {

class CompressedClock final : public Clock {
  public:
    // A sleep waits span / divisor for real; a divisor of 0 never waits and stops the clock.
    explicit CompressedClock(int divisor);

    std::chrono::system_clock::time_point now() const override;
    std::chrono::steady_clock::time_point steady_now() const override;
    void sleep_for(std::chrono::nanoseconds span) override;

    // Called at the start of every sleep, on the sleeping thread: lets a test hold the clock
    // until a child process it waits for has got somewhere.
    void set_sleep_hook(std::function<void()> hook);

    // Every span passed to sleep_for so far, in order.
    std::vector<std::chrono::nanoseconds> sleeps() const;
    void clear_sleeps();

  private:
    const int divisor_;
    // Where a stopped clock stands before its first sleep.
    const std::chrono::system_clock::time_point system_start_;
    const std::chrono::steady_clock::time_point steady_start_;
    std::atomic<std::int64_t> skipped_ns_{0};
    mutable std::mutex mutex_;
    std::vector<std::chrono::nanoseconds> sleeps_;
    std::function<void()> hook_;
};

// Installs a clock as the process clock for one scope and puts the system clock back after.
class ScopedProcessClock {
  public:
    explicit ScopedProcessClock(std::shared_ptr<Clock> clock) {
        set_process_clock(std::move(clock));
    }
    ~ScopedProcessClock() { set_process_clock(nullptr); }
    ScopedProcessClock(const ScopedProcessClock&) = delete;
    ScopedProcessClock& operator=(const ScopedProcessClock&) = delete;
};

}  // namespace parvel::test
