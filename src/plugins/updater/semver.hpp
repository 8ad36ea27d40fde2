#pragma once
// Semantic versions ("1.4.0", "2.0.0-beta.2+build.7") and their precedence.
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace parvel {

struct SemVer {
    std::uint64_t major = 0;
    std::uint64_t minor = 0;
    std::uint64_t patch = 0;
    std::vector<std::string> pre_release;  // dot-separated identifiers; empty for a release
    std::string build;                     // ignored by comparisons

    // Precedence: build metadata does not count; a pre-release sorts before its release.
    std::strong_ordering operator<=>(const SemVer& other) const;
    bool operator==(const SemVer& other) const { return (*this <=> other) == 0; }
};

// "1.2.3-beta.1+build" (the build part only when there is one).
std::string to_string(const SemVer& version);

// Strict form: no leading "v", no leading zeros, no missing parts.
std::optional<SemVer> parse_semver(std::string_view text);

}  // namespace parvel
