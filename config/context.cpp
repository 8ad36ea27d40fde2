/*
 * Packs the built configuration, the shared grants and the caller's asset table into an
 * AppContext.
 */
#include "config/context.hpp"

namespace parvel::config {

AppContext generate_context(const EmbeddedAssetTable& assets) {
    return AppContext{app_config(), &app_grants(), &assets};
}

}  // namespace parvel::config
