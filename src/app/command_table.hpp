#pragma once
// The application's command table and the dispatcher over it.
#include <vector>

#include "command/dispatcher.hpp"

namespace parvel {

// Every command of the application.
std::vector<CommandEntry> application_commands();
const Dispatcher& application_dispatcher();

}  // namespace parvel
