#pragma once
// Builds the configuration the application starts with.
#include "shell/app.hpp"

namespace parvel {

AppContext generate_context(const config::EmbeddedAssetTable& assets);

}  // namespace parvel
