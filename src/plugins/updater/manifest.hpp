#pragma once
// The update manifest that the update endpoint serves (docs/updater.md):
//   {"version": "1.2.0", "notes": "...", "pub_date": "2026-11-20T11:21:45Z",
//    "platforms": {"linux-x86_64": {"url": "http://...", "signature": "<base64 of .minisig>"}}}
#include <optional>
#include <string>
#include <string_view>

#include "plugins/updater/semver.hpp"

namespace parvel {

struct UpdateManifest {
    SemVer version;
    std::string version_text;
    std::optional<std::string> notes;
    std::optional<std::string> pub_date;
    std::string url;        // the package for the target platform
    std::string signature;  // base64 of its ".minisig" file
};

// Throws CommandError "更新清单无效: <what>".
UpdateManifest parse_update_manifest(std::string_view body, std::string_view target);

}  // namespace parvel
