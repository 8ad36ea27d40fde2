/*
 * Maps each target to its command-line argument and display label; any value but Jianying yields
 * Resolve's strings.
 */
#include "editor_bridge/bridge_target.hpp"

namespace parvel {

std::string_view bridge_argument(BridgeTarget target) {
    return target == BridgeTarget::Jianying ? "jianying" : "davinci";
}

std::string_view bridge_label(BridgeTarget target) {
    return target == BridgeTarget::Jianying ? "剪映" : "达芬奇";
}

}  // namespace parvel
