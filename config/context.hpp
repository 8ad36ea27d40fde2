#pragma once
// Builds the configuration the application starts with.
#include "shell/app.hpp"

namespace parvel::config {

AppContext generate_context(const EmbeddedAssetTable& assets);

}  // namespace parvel::config
