/*
 * Parses and orders semantic versions. parse_semver strips the build part first, then the
 * pre-release part, and then requires exactly three numeric core parts. operator<=> compares the
 * core numbers first, then a release against a pre-release, then the pre-release identifiers one
 * by one through compare_identifiers.
 */
#include "plugins/updater/semver.hpp"

#include <algorithm>
#include <charconv>
#include <tuple>

namespace parvel {
namespace {

bool is_digits(std::string_view s) {
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool is_identifier(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
               c == '-';
    });
}

std::optional<std::uint64_t> numeric_part(std::string_view s) {
    // Leading zeros are refused ("01"), and from_chars refuses a value that does not fit in 64
    // bits.
    if (!is_digits(s) || (s.size() > 1 && s[0] == '0')) return std::nullopt;
    std::uint64_t value = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return value;
}

std::vector<std::string_view> split(std::string_view s, char sep) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (true) {
        const size_t end = s.find(sep, start);
        // Empty parts are kept, so "1..2" yields an empty middle part that the identifier checks
        // then refuse.
        parts.push_back(s.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos) return parts;
        start = end + 1;
    }
}

std::strong_ordering compare_identifiers(const std::string& a, const std::string& b) {
    const bool a_num = is_digits(a);
    const bool b_num = is_digits(b);
    if (a_num && b_num) {
        // Equal-length digit strings without leading zeros compare as numbers do.
        if (a.size() != b.size()) return a.size() <=> b.size();
        return a.compare(b) <=> 0;
    }
    // Numeric identifiers sort before alphanumeric ones.
    if (a_num != b_num) return a_num ? std::strong_ordering::less : std::strong_ordering::greater;
    return a.compare(b) <=> 0;
}

}  // namespace

std::strong_ordering SemVer::operator<=>(const SemVer& other) const {
    if (auto c = std::tie(major, minor, patch) <=> std::tie(other.major, other.minor, other.patch);
        c != 0) {
        return c;
    }
    if (pre_release.empty() || other.pre_release.empty()) {
        // true > false, so the side without a pre-release is the greater: 1.0.0-rc.1 < 1.0.0.
        return pre_release.empty() <=> other.pre_release.empty();
    }
    const size_t common = std::min(pre_release.size(), other.pre_release.size());
    for (size_t i = 0; i < common; ++i) {
        if (auto c = compare_identifiers(pre_release[i], other.pre_release[i]); c != 0) return c;
    }
    // When all shared identifiers are equal, the longer list wins: 1.0.0-alpha < 1.0.0-alpha.1.
    return pre_release.size() <=> other.pre_release.size();
}

std::string to_string(const SemVer& v) {
    std::string out =
        std::to_string(v.major) + "." + std::to_string(v.minor) + "." + std::to_string(v.patch);
    for (size_t i = 0; i < v.pre_release.size(); ++i)
        out += (i == 0 ? "-" : ".") + v.pre_release[i];
    if (!v.build.empty()) out += "+" + v.build;
    return out;
}

std::optional<SemVer> parse_semver(std::string_view text) {
    SemVer v;
    // The build is cut off first, so a '-' inside it, as in "1.0.0+exp-1", is not taken as the
    // start of a pre-release.
    if (const size_t plus = text.find('+'); plus != std::string_view::npos) {
        v.build = std::string(text.substr(plus + 1));
        for (auto part : split(v.build, '.')) {
            if (!is_identifier(part)) return std::nullopt;
        }
        text = text.substr(0, plus);
    }
    // The first '-' starts the pre-release; later ones belong to identifiers, as in "1.0.0-rc-1".
    if (const size_t dash = text.find('-'); dash != std::string_view::npos) {
        for (auto part : split(text.substr(dash + 1), '.')) {
            // Numeric pre-release identifiers must pass numeric_part, unlike build identifiers,
            // which may keep leading zeros.
            if (!is_identifier(part) || (is_digits(part) && !numeric_part(part)))
                return std::nullopt;
            v.pre_release.emplace_back(part);
        }
        text = text.substr(0, dash);
    }
    const auto core = split(text, '.');
    if (core.size() != 3) return std::nullopt;
    auto major = numeric_part(core[0]);
    auto minor = numeric_part(core[1]);
    auto patch = numeric_part(core[2]);
    if (!major || !minor || !patch) return std::nullopt;
    v.major = *major;
    v.minor = *minor;
    v.patch = *patch;
    return v;
}

}  // namespace parvel
