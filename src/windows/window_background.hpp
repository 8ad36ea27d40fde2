#pragma once
// The windows' background colour, following the theme of the main window.
#include "shell/shell_api.hpp"

namespace parvel {

inline constexpr Rgba kLightBackground{245, 245, 245, 255};
inline constexpr Rgba kDarkBackground{20, 20, 20, 255};

// Dark when the window "main" exists and reports the dark theme; light otherwise.
Rgba window_background_color(ShellApi& shell);

}  // namespace parvel
