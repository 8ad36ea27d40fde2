/*
 * Turns a time point into a local-time stamp of the form YYYYMMDD-HHMMSS, or into plain epoch
 * seconds when conversion or formatting fails.
 */
#include <ctime>

#include "platform/local_time.hpp"

namespace parvel::platform {

std::string local_time_stamp(std::chrono::system_clock::time_point when) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
    std::tm local{};
    char text[32] = {};
    if (::localtime_r(&seconds, &local) == nullptr ||
        std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local) == 0) {
        return std::to_string(seconds);
    }
    return text;
}

}  // namespace parvel::platform
