#pragma once
// A plain thread with a chosen stack size, run to its end.
#include <cstddef>
#include <functional>
#include <string>
#include <variant>

#include "kit/expected.hpp"

namespace parvel::platform {

// Runs `body` on a new thread named `name` with `stack_size` bytes of stack and waits for it.
// Fails with the system's error text when the thread cannot be created.
Expected<std::monostate> run_on_thread(const std::string& name, std::size_t stack_size,
                                       std::function<void()> body);

}  // namespace parvel::platform
