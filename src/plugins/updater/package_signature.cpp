/*
 * Decides whether a downloaded package may be installed. The minisign key and signature are parsed
 * and the file is verified against them first. Only then is the version named in the signature's
 * trusted_comment compared with the offered and the running versions.
 */
#include "plugins/updater/package_signature.hpp"

#include "kit/error.hpp"
#include "plugins/updater/messages.hpp"
#include "plugins/updater/minisign.hpp"

namespace parvel {
namespace msg = updater_text;

std::optional<std::string> trusted_comment_field(std::string_view comment, std::string_view name) {
    while (true) {
        const size_t tab = comment.find('\t');
        const std::string_view field = comment.substr(0, tab);
        // The character after the name must be ':', so "versionx:1" does not match "version"; the
        // first matching field wins.
        if (field.size() > name.size() && field.starts_with(name) && field[name.size()] == ':') {
            return std::string(field.substr(name.size() + 1));
        }
        if (tab == std::string_view::npos) return std::nullopt;
        comment.remove_prefix(tab + 1);
    }
}

void verify_update_package(const std::filesystem::path& package, std::string_view signature_base64,
                           std::string_view public_key_base64, const SemVer& offered,
                           const SemVer& current) {
    auto key = parse_minisign_public_key(public_key_base64);
    if (!key) fail(key.error());
    auto signature = parse_minisign_signature(signature_base64);
    if (!signature) fail(signature.error());
    if (auto wrong = minisign_verify(package, *signature, *key)) fail(*wrong);

    auto signed_text = trusted_comment_field(signature->trusted_comment, "version");
    auto signed_version = signed_text ? parse_semver(*signed_text) : std::nullopt;
    if (!signed_version) fail(with_cause(msg::kBadSignature, msg::kCommentWithoutVersion));
    // Equality ignores build metadata, so a signed "1.2.0+b7" matches an offered 1.2.0.
    if (*signed_version != offered) {
        fail(with_cause(msg::kBadSignature,
                        msg::comment_version_mismatch(*signed_text, to_string(offered))));
    }
    // Strictly newer: a signed version equal to the running one is refused as well.
    if (!(*signed_version > current)) {
        fail(with_cause(msg::kBadSignature,
                        msg::comment_version_not_newer(*signed_text, to_string(current))));
    }
}

}  // namespace parvel
