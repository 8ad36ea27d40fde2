#pragma once
// The editors the bridge program can reach, and what each one means on its command line and in
// messages.
#include <string_view>

namespace parvel {

enum class BridgeTarget { Jianying, Resolve };

// The first argument of the bridge program: "jianying" or "davinci".
std::string_view bridge_argument(BridgeTarget target);
// The editor's name in messages: "剪映" or "达芬奇".
std::string_view bridge_label(BridgeTarget target);

}  // namespace parvel
