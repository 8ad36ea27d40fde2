/*
 * Fills a vector of the requested size from the kernel's random source. It loops because getrandom
 * may return fewer bytes than asked, and retries calls cut short by a signal.
 */
#include <sys/random.h>

#include <cerrno>

#include "kit/os_error.hpp"
#include "platform/random.hpp"

namespace parvel::platform {

Expected<std::vector<std::uint8_t>> random_bytes(std::size_t count) {
    std::vector<std::uint8_t> out(count);
    std::size_t filled = 0;
    while (filled < count) {
        const ssize_t n = ::getrandom(out.data() + filled, count - filled, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            return Failure{last_os_error()};
        }
        filled += static_cast<std::size_t>(n);
    }
    return out;
}

}  // namespace parvel::platform
