/*
 * Creates and prints the timing records of calls. The environment variable is read once, at the
 * first call to start, and cached, so setting it later has no effect.
 */
#include "command/call_stages.hpp"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace parvel {
namespace {

double ms_between(CallStages::Clock::time_point from, CallStages::Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

}  // namespace

std::shared_ptr<CallStages> CallStages::start() {
    static const bool wanted = std::getenv("PARVEL_REPORT_CALL_STAGES") != nullptr;
    if (!wanted) return nullptr;
    auto stages = std::make_shared<CallStages>();
    // All four time points start at now, so a stage that is never marked never yields a span from
    // an unset time point.
    stages->arrived = stages->read = stages->decoded = stages->answered = Clock::now();
    return stages;
}

void CallStages::report(std::string_view command) const {
    const std::string name(command);
    std::fprintf(stderr, "call stages: %s read %.2f decode %.2f run %.2f back %.2f\n", name.c_str(),
                 ms_between(arrived, read), ms_between(read, decoded), ms_between(decoded, answered),
                 ms_between(answered, Clock::now()));
}

}  // namespace parvel
