#pragma once
// Whether a downloaded package may be installed. The manifest travels over plain HTTP and its
// version is not signed, so an attacker could pair a high version number with an older, validly
// signed package to roll the application back. The signature's trusted comment therefore names
// the package's version ("timestamp:<t>\tfile:<name>\tversion:<v>"), and that signed version must
// be the one offered and newer than the running one.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "plugins/updater/semver.hpp"

namespace parvel {

// The value of one "name:value" field of a trusted comment (fields are separated by tabs).
std::optional<std::string> trusted_comment_field(std::string_view comment, std::string_view name);

// Throws CommandError with the reason when the package must not be installed.
void verify_update_package(const std::filesystem::path& package, std::string_view signature_base64,
                           std::string_view public_key_base64, const SemVer& offered,
                           const SemVer& current);

}  // namespace parvel
