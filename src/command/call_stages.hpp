#pragma once
// Where one bridge call's time goes, for the benchmarks: measured and printed to stderr only when
// PARVEL_REPORT_CALL_STAGES is set (one line a call), so ordinary runs pay nothing.
#include <chrono>
#include <memory>
#include <string_view>

namespace parvel {

struct CallStages {
    using Clock = std::chrono::steady_clock;
    Clock::time_point arrived;   // the shell took the call
    Clock::time_point read;      // its body was read
    Clock::time_point decoded;   // a worker decoded the arguments
    Clock::time_point answered;  // the command answered

    // A record started now, or none when stages are not wanted.
    static std::shared_ptr<CallStages> start();
    static void mark(const std::shared_ptr<CallStages>& stages, Clock::time_point CallStages::*stage) {
        if (stages) (*stages).*stage = Clock::now();
    }
    // "call stages: <command> read <ms> decode <ms> run <ms> back <ms>", back being the time
    // from the answer to the response handed over on the main thread (now).
    void report(std::string_view command) const;
};

}  // namespace parvel
