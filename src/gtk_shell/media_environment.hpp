#pragma once
// Lets WebKit's web processes play asset:// addresses: WebKit hands media addresses to
// GStreamer itself, which accepts only the protocols WebKit allows and finds a source by
// protocol; and lets them give back the frame buffers of media they stopped playing. Called
// before the first web process starts; they inherit the environment.
#include <filesystem>
#include <string_view>

#include "kit/expected.hpp"

namespace parvel::gtk {

// A decoder's frame buffers take a few MB each. Once one such block is freed, glibc raises its
// threshold for own mappings above that size, so later buffers come from malloc's arenas, which
// keep them after the pipeline has ended (about 160 MB after 30 full-HD clips played in turn). A
// fixed threshold keeps every large block in a mapping of its own, given back when freed.
//
// It is set by glibc's own variable for that one setting, not added to the user's GLIBC_TUNABLES:
// a value there overrides it, and the user's list reaches the web processes as the user wrote it
// (glibc cuts a list of several at its first value where /proc/<pid>/environ shows it).
inline constexpr const char* kMallocThresholdVariable = "MALLOC_MMAP_THRESHOLD_";
inline constexpr const char* kMallocThresholdTunable = "glibc.malloc.mmap_threshold";
inline constexpr const char* kWebProcessMallocThreshold = "131072";

/** Whether a GLIBC_TUNABLES value ("name=value:name=value") sets the tunable `name`. */
bool sets_tunable(std::string_view tunables, std::string_view name);

void prepare_media_environment(const Expected<std::filesystem::path>& data_dir);

}  // namespace parvel::gtk
