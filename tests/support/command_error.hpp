#pragma once
// The text of the CommandError an action throws, so a test compares error messages byte for byte.
#include <functional>
#include <string>

#include "kit/error.hpp"

namespace parvel::test {

// What error_of answers when the action throws nothing.
inline constexpr const char* kNoError = "(no error)";

inline std::string error_of(const std::function<void()>& action) {
    try {
        action();
    } catch (const CommandError& e) {
        return e.what();
    }
    return kNoError;
}

}  // namespace parvel::test
