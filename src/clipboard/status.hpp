#pragma once
// Success, or the message of the step that failed.
#include <variant>

#include "kit/expected.hpp"

namespace parvel {

using Status = Expected<std::monostate>;
inline Status succeeded() {
    return std::monostate{};
}

}  // namespace parvel
