#include "platform/default_launcher.hpp"

#include "platform/process.hpp"
#include "platform/program_lookup.hpp"

namespace parvel::platform {

const char* const kDefaultLauncher = "xdg-open";

Expected<std::monostate> open_with_default_program(const std::string& target) {
    auto found = find_program(kDefaultLauncher);
    if (!found) return Failure{std::string("找不到程序: ") + kDefaultLauncher};
    ProcessSetup setup;
    setup.program = *found;
    setup.args = {target};
    auto started = Process::start(setup);
    if (!started) return Failure{started.error()};
    // Dropping the handle leaves the program running; it is reaped when it ends.
    return std::monostate{};
}

}  // namespace parvel::platform
