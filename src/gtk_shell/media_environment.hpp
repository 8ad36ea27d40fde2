#pragma once
// Lets WebKit's web processes play asset:// addresses: WebKit hands media addresses to
// GStreamer itself, which accepts only the protocols WebKit allows and finds a source by
// protocol; and lets them give back the frame buffers of media they stopped playing. Called
// before the first web process starts; they inherit the environment.
#include <filesystem>

#include "kit/expected.hpp"

namespace parvel::gtk {

// A decoder's frame buffers take a few MB each. Once one such block is freed, glibc raises its
// threshold for own mappings above that size, so later buffers come from malloc's arenas, which
// keep them after the pipeline has ended (about 160 MB after 30 full-HD clips played in turn). A
// fixed threshold keeps every large block in a mapping of its own, given back when freed.
inline constexpr const char* kWebProcessMalloc = "glibc.malloc.mmap_threshold=131072";

void prepare_media_environment(const Expected<std::filesystem::path>& data_dir);

}  // namespace parvel::gtk
