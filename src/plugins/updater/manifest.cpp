/*
 * Turns a manifest body into an UpdateManifest for one target platform, and throws a CommandError
 * prefixed with kInvalidManifest at the first problem. Version, platforms and the target's url and
 * signature are required. Notes and pub_date are kept only when they are strings.
 */
#include "plugins/updater/manifest.hpp"

#include "kit/error.hpp"
#include "kit/json_depth.hpp"
#include "kit/json_write.hpp"
#include "plugins/updater/messages.hpp"

namespace parvel {
namespace msg = updater_text;

namespace {

[[noreturn]] void invalid(std::string_view what) {
    fail(with_cause(msg::kInvalidManifest, what));
}

std::string required_text(const Json& object, std::string_view field) {
    auto it = object.find(field);
    // Missing, non-string and empty values are all reported alike as a missing field, so
    // "version": "" fails as missing.
    if (it == object.end() || !it->is_string() || it->get_ref<const std::string&>().empty()) {
        invalid(msg::manifest_missing(field));
    }
    return it->get<std::string>();
}

std::optional<std::string> optional_text(const Json& object, std::string_view field) {
    auto it = object.find(field);
    // A non-string value such as "notes": 5 is dropped rather than failing.
    if (it == object.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

}  // namespace

UpdateManifest parse_update_manifest(std::string_view body, std::string_view target) {
    if (json_too_deep(body)) invalid(msg::kManifestNotJson);
    // Parsed with exceptions off; malformed text yields a discarded value, which is not an object
    // and fails below.
    const Json json = Json::parse(body, nullptr, false);
    if (!json.is_object()) invalid(msg::kManifestNotJson);

    UpdateManifest manifest;
    manifest.version_text = required_text(json, "version");
    auto version = parse_semver(manifest.version_text);
    if (!version) invalid(msg::manifest_bad_version(manifest.version_text));
    manifest.version = *version;
    manifest.notes = optional_text(json, "notes");
    manifest.pub_date = optional_text(json, "pub_date");

    auto platforms = json.find("platforms");
    if (platforms == json.end() || !platforms->is_object())
        invalid(msg::manifest_missing("platforms"));
    auto entry = platforms->find(target);
    if (entry == platforms->end() || !entry->is_object())
        invalid(msg::manifest_no_platform(target));
    manifest.url = required_text(*entry, "url");
    manifest.signature = required_text(*entry, "signature");
    return manifest;
}

}  // namespace parvel
