/*
 * Looks up the main window on every call and caches nothing, so each window built later picks up
 * the current theme.
 */
#include "windows/window_background.hpp"

namespace parvel {

Rgba window_background_color(ShellApi& shell) {
    WindowHandle main = shell.get_window("main");
    if (!main) return kLightBackground;
    auto theme = main->theme();
    return theme && *theme == Theme::Dark ? kDarkBackground : kLightBackground;
}

}  // namespace parvel
