#pragma once
// Moments as the user's local time, for names that people read.
#include <chrono>
#include <string>

namespace parvel::platform {

// "YYYYMMDD-HHMMSS" of the moment in the local time zone.
std::string local_time_stamp(std::chrono::system_clock::time_point when);

}  // namespace parvel::platform
