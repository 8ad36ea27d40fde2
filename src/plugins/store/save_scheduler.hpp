#pragma once
// Runs a store's automatic save a little after the change that asked for it. Behind an interface
// so tests decide when "later" is instead of sleeping.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

namespace parvel {

class SaveScheduler {
  public:
    virtual ~SaveScheduler() = default;
    virtual std::chrono::steady_clock::time_point now() const = 0;
    // Runs `task` once, `delay` from now, on a thread of the scheduler's own.
    virtual void run_after(std::chrono::milliseconds delay, std::function<void()> task) = 0;
};

// One thread that sleeps until the earliest task is due.
class TimerThread final : public SaveScheduler {
  public:
    TimerThread();
    ~TimerThread() override;  // drops tasks not yet due
    TimerThread(const TimerThread&) = delete;
    TimerThread& operator=(const TimerThread&) = delete;

    std::chrono::steady_clock::time_point now() const override {
        return std::chrono::steady_clock::now();
    }
    void run_after(std::chrono::milliseconds delay, std::function<void()> task) override;

  private:
    void loop();

    using Due = std::pair<std::chrono::steady_clock::time_point, std::uint64_t>;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::map<Due, std::function<void()>> tasks_;
    std::uint64_t next_seq_ = 0;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace parvel
