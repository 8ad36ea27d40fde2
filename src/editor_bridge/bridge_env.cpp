/*
 * Builds the environment pairs for a bridge run from the user's optional editor path, which is
 * trimmed first; for Resolve it also derives a fuscript path from the editor's folder.
 */
#include "editor_bridge/bridge_env.hpp"

#include <filesystem>

#include "kit/text.hpp"
#include "platform/paths.hpp"

namespace parvel {
namespace fs = std::filesystem;

namespace {

// The folder holding `path`; none for a bare name or a root.
std::optional<fs::path> parent_folder(fs::path path) {
    if (!path.has_filename()) path = path.parent_path();  // "a/b/" names "a/b"
    // '/opt/resolve/bin/resolve' gives '/opt/resolve/bin'; a bare 'resolve' has an empty parent
    // and '/' has no relative path, so both give none.
    if (!path.has_relative_path()) return std::nullopt;
    fs::path parent = path.parent_path();
    if (parent.empty()) return std::nullopt;
    return parent;
}

}  // namespace

BridgeEnv bridge_env(BridgeTarget target, const std::optional<std::string>& editor_path) {
    if (!editor_path) return {};
    const std::string path(trim_unicode_ws(*editor_path));
    if (path.empty()) return {};
    if (target == BridgeTarget::Jianying) return {{"JIANYING_EXE", path}};

    BridgeEnv env{{"RESOLVE_EXE", path}};
    if (auto folder = parent_folder(path)) {
        const fs::path fuscript = *folder / (std::string("fuscript") + platform::kExeSuffix);
        env.emplace_back("RESOLVE_SCRIPT_FUSCRIPT", fuscript.string());
    }
    return env;
}

}  // namespace parvel
