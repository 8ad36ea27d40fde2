/*
 * Writes one diagnostic line to standard error and flushes it at once.
 */
#include "app/diagnostics.hpp"

#include <cstdio>

namespace parvel {

void stderr_line(const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

}  // namespace parvel
