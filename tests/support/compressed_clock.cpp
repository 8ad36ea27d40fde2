/*
 * Moves both the system and the steady time by one shared count of skipped nanoseconds. Each sleep
 * waits part of its span for real and adds the rest to that count, so now() and steady_now() jump
 * ahead together. The sleep log and the hook sit behind the mutex, while the count is atomic so
 * reading the time takes no lock.
 */
#include "support/compressed_clock.hpp"

#include <thread>

namespace parvel::test {
using namespace std::chrono;

CompressedClock::CompressedClock(int divisor)
    : divisor_(divisor), system_start_(system_clock::now()), steady_start_(steady_clock::now()) {}

system_clock::time_point CompressedClock::now() const {
    const auto base = divisor_ > 0 ? system_clock::now() : system_start_;
    return base + duration_cast<system_clock::duration>(nanoseconds(skipped_ns_.load()));
}

steady_clock::time_point CompressedClock::steady_now() const {
    const auto base = divisor_ > 0 ? steady_clock::now() : steady_start_;
    return base + duration_cast<steady_clock::duration>(nanoseconds(skipped_ns_.load()));
}

void CompressedClock::set_sleep_hook(std::function<void()> hook) {
    std::lock_guard lock(mutex_);
    hook_ = std::move(hook);
}

void CompressedClock::sleep_for(nanoseconds span) {
    std::function<void()> hook;
    {
        std::lock_guard lock(mutex_);
        sleeps_.push_back(span);
        hook = hook_;
    }
    // The hook runs after the lock is released, so it may itself call sleeps() or set_sleep_hook
    // without blocking on the mutex.
    if (hook) hook();
    // With divisor 4, a 20 s sleep waits 5 s for real and skips 15 s; with divisor 0 it waits
    // nothing and skips all 20 s.
    const nanoseconds waited = divisor_ > 0 ? span / divisor_ : nanoseconds::zero();
    if (waited > nanoseconds::zero()) std::this_thread::sleep_for(waited);
    skipped_ns_ += (span - waited).count();
}

std::vector<nanoseconds> CompressedClock::sleeps() const {
    std::lock_guard lock(mutex_);
    return sleeps_;
}

void CompressedClock::clear_sleeps() {
    std::lock_guard lock(mutex_);
    sleeps_.clear();
}

}  // namespace parvel::test
