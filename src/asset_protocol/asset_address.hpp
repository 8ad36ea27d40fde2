#pragma once
// The address form of the asset protocol, shared by the web view's scheme handler and the
// media source that plays stored video and audio: "asset://localhost/" followed by the
// percent-encoded absolute path (pages encode it whole, so "/" arrives as "%2F").
#include <filesystem>
#include <optional>
#include <string_view>

namespace parvel::asset {

inline constexpr std::string_view kScheme = "asset";
inline constexpr std::string_view kAddressLead = "asset://localhost/";

// The folder whose files pages may load: the workflows' folders under the data folder. The store
// files (tokens, API keys), their temporary copies and the agent's folder lie beside it and are
// refused like any file outside.
inline std::filesystem::path served_root(const std::filesystem::path& data_dir) { return data_dir / "canvases"; }

// The absolute path an address names, or none for an address of another form (another host,
// a relative or empty path, a broken escape, a NUL).
std::optional<std::filesystem::path> path_of_address(std::string_view address);

}  // namespace parvel::asset
