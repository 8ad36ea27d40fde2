/*
 * Joins the platform's roaming data root with kAppIdentifier, passing on the root's failure
 * unchanged.
 */
#include "shell/app_data_dir.hpp"

#include "config/app_identity.hpp"
#include "platform/paths.hpp"

namespace parvel {

Expected<std::filesystem::path> resolve_app_data_dir() {
    auto root = platform::roaming_data_root();
    if (!root) return Failure{root.error()};
    return *root / kAppIdentifier;
}

}  // namespace parvel
