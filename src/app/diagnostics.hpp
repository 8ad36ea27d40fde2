#pragma once
// Where the start-up diagnostics ("[migrate] ...", "[startup] ...") go: standard error, one line
// each, unless a test collects them.
#include <functional>
#include <string>

namespace parvel {

using LineSink = std::function<void(const std::string& line)>;

// Writes the line and a line break to standard error.
void stderr_line(const std::string& line);

}  // namespace parvel
