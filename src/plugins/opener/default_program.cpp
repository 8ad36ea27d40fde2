#include "plugins/opener/default_program.hpp"

#include "platform/process.hpp"
#include "platform/program_lookup.hpp"

namespace parvel {

Status open_with_program(const std::string& target) {
    auto found = platform::find_program(kDefaultLauncher);
    if (!found) return Failure{std::string("找不到程序: ") + kDefaultLauncher};
    platform::ProcessSetup setup;
    setup.program = *found;
    setup.args = {target};
    auto started = platform::Process::start(setup);
    if (!started) return Failure{started.error()};
    // Dropping the handle leaves the program running; it is reaped when it ends.
    return ok();
}

}  // namespace parvel
