/*
 * Asks WebKit's web processes to paint with the CPU when there is no graphics processor, leaving
 * any value already set.
 */
#include "gtk_shell/render_environment.hpp"

#include <cstdlib>

namespace parvel::gtk {

void prepare_render_environment(bool has_gpu) {
    if (!has_gpu) ::setenv("WEBKIT_SKIA_ENABLE_CPU_RENDERING", "1", 0);
}

}  // namespace parvel::gtk
