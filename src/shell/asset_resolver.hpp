#pragma once
// How the app:// protocol answers a page's request from the embedded asset table.
#include <optional>
#include <string>
#include <string_view>

#include "config/asset_table.hpp"

namespace parvel {

struct ServedAsset {
    std::string key;  // the table key that answered
    config::Bytes body;
    std::string_view content_type;
    std::string_view content_security_policy;  // empty: none sent
};

// The script the page runs users' model code in. Its own policy lets it compile its code engine
// (WebAssembly) and nothing else: no request, no import, no eval, whatever the page itself may load.
inline constexpr std::string_view kModelSandboxKey = "/model-sandbox.js";
inline constexpr std::string_view kModelSandboxPolicy = "default-src 'none'; script-src 'wasm-unsafe-eval'";

// The Content-Security-Policy header served with a key, empty when it gets none.
std::string_view content_security_policy_for(std::string_view key);

// The address's path without query and fragment, one trailing "/" and one leading "/" removed,
// percent-decoded; empty becomes "index.html". Then the first of "/<path>", "/<path>.html",
// "/<path>/index.html" and "/index.html" that the table holds answers.
std::optional<ServedAsset> resolve_asset(const config::EmbeddedAssetTable& table, std::string_view address);

// The path part of an address: "app://localhost/a/b?x#y" -> "/a/b".
std::string_view address_path(std::string_view address);

std::string percent_decode(std::string_view text);

// The content type served for a key, by its extension.
std::string_view content_type_for(std::string_view key);

}  // namespace parvel
