/*
 * Bundles configuration, grants and the asset table, which is held by address.
 */
#include "app/context.hpp"

namespace parvel {

AppContext generate_context(const config::EmbeddedAssetTable& assets) {
    return AppContext{config::app_config(), &config::app_grants(), &assets};
}

}  // namespace parvel
