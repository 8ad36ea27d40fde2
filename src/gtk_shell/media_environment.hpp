#pragma once
// Lets WebKit's web processes play asset:// addresses: WebKit hands media addresses to
// GStreamer itself, which accepts only the protocols WebKit allows and finds a source by
// protocol. Called before the first web process starts; they inherit the environment.
#include <filesystem>

#include "kit/expected.hpp"

namespace parvel::gtk {

void prepare_media_environment(const Expected<std::filesystem::path>& data_dir);

}  // namespace parvel::gtk
