#pragma once
// The asset:// scheme of the web views: stored files of the data folder, streamed by byte range
// (see asset_protocol/asset_protocol.hpp for what is served and what is refused).
#include <webkit2/webkit2.h>

#include <filesystem>
#include <functional>

#include "kit/expected.hpp"

namespace parvel::gtk {

using DataDirSource = std::function<Expected<std::filesystem::path>()>;

// Registers the scheme on the context, secure (pages of app:// may load it) and readable by
// the application's pages with fetch(). `data_dir` is asked on every request.
void register_asset_scheme(WebKitWebContext* context, DataDirSource data_dir);

}  // namespace parvel::gtk
