#pragma once
// How WebKit's web processes paint. Called before the first web process starts; they inherit the
// environment.

namespace parvel::gtk {

// Without a graphics processor WebKit's GL painting runs on a software rasteriser that spreads
// every draw over all cores and waits for them, several times slower than its CPU painting on a
// busy machine: paint with the CPU then, unless the variable is set already.
void prepare_render_environment(bool has_gpu);

}  // namespace parvel::gtk
