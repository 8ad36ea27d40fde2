#include "kit/clock.hpp"

#include <thread>

namespace parvel {
using namespace std::chrono;

std::int64_t Clock::unix_seconds() const {
    return duration_cast<seconds>(now().time_since_epoch()).count();
}
std::int64_t Clock::unix_millis() const {
    return duration_cast<milliseconds>(now().time_since_epoch()).count();
}
std::int64_t Clock::unix_nanos() const {
    return duration_cast<nanoseconds>(now().time_since_epoch()).count();
}

system_clock::time_point SystemClock::now() const { return system_clock::now(); }
steady_clock::time_point SystemClock::steady_now() const { return steady_clock::now(); }
void SystemClock::sleep_for(nanoseconds span) { std::this_thread::sleep_for(span); }

ManualClock::ManualClock(system_clock::time_point start) : system_(start), steady_(steady_clock::now()) {}
system_clock::time_point ManualClock::now() const { return system_; }
steady_clock::time_point ManualClock::steady_now() const { return steady_; }
void ManualClock::advance(nanoseconds span) {
    system_ += duration_cast<system_clock::duration>(span);
    steady_ += duration_cast<steady_clock::duration>(span);
}

namespace {
// Never destroyed: workers still running while the process ends read the clock (temporary
// names, process deadlines).
std::shared_ptr<Clock>& clock_slot() {
    static auto* clock = new std::shared_ptr<Clock>(std::make_shared<SystemClock>());
    return *clock;
}
}  // namespace

// Installed by tests before any worker starts; not swapped while threads use it.
Clock& process_clock() { return *clock_slot(); }
void set_process_clock(std::shared_ptr<Clock> clock) {
    clock_slot() = clock ? std::move(clock) : std::make_shared<SystemClock>();
}

}  // namespace parvel
