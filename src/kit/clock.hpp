#pragma once
// Time as the system sees it, behind an interface so tests can move it (ages of files,
// readiness waits, window guards) without sleeping.
#include <chrono>
#include <cstdint>
#include <memory>

namespace parvel {

class Clock {
public:
    virtual ~Clock() = default;
    virtual std::chrono::system_clock::time_point now() const = 0;
    virtual std::chrono::steady_clock::time_point steady_now() const = 0;
    // Waits for the given span (a test clock advances instead of waiting).
    virtual void sleep_for(std::chrono::nanoseconds span) = 0;

    std::int64_t unix_seconds() const;
    std::int64_t unix_millis() const;
    std::int64_t unix_nanos() const;
};

class SystemClock final : public Clock {
public:
    std::chrono::system_clock::time_point now() const override;
    std::chrono::steady_clock::time_point steady_now() const override;
    void sleep_for(std::chrono::nanoseconds span) override;
};

// A clock that only moves when told to.
class ManualClock final : public Clock {
public:
    explicit ManualClock(std::chrono::system_clock::time_point start = std::chrono::system_clock::now());
    std::chrono::system_clock::time_point now() const override;
    std::chrono::steady_clock::time_point steady_now() const override;
    void sleep_for(std::chrono::nanoseconds span) override { advance(span); }
    void advance(std::chrono::nanoseconds span);

private:
    std::chrono::system_clock::time_point system_;
    std::chrono::steady_clock::time_point steady_;
};

// The process-wide clock: the system's unless a test installs another.
Clock& process_clock();
void set_process_clock(std::shared_ptr<Clock> clock);

}  // namespace parvel
