/*
 * Extracts the scheme, host and port of http and https addresses and, from two such origins,
 * decides whether a redirect is followed, followed without the caller's headers, or refused.
 */
#include "http_probe/redirect_policy.hpp"

#include <charconv>

#include "kit/text.hpp"

namespace parvel {

std::optional<UrlOrigin> url_origin(std::string_view url) {
    const size_t scheme_end = url.find("://");
    if (scheme_end == std::string_view::npos) return std::nullopt;
    UrlOrigin origin;
    origin.scheme = ascii_lower(url.substr(0, scheme_end));
    if (origin.scheme == "http") {
        origin.port = 80;
    } else if (origin.scheme == "https") {
        origin.port = 443;
    } else {
        return std::nullopt;
    }

    std::string_view authority = url.substr(scheme_end + 3);
    authority = authority.substr(0, authority.find_first_of("/?#"));
    if (const size_t at = authority.rfind('@'); at != std::string_view::npos) {
        authority.remove_prefix(at + 1);
    }
    // The port follows the last colon, unless that colon belongs to a bracketed IPv6 address.
    std::string_view host = authority;
    const size_t colon = authority.rfind(':');
    if (colon != std::string_view::npos && authority.find(']', colon) == std::string_view::npos) {
        host = authority.substr(0, colon);
        const std::string_view port = authority.substr(colon + 1);
        // An empty port after the colon keeps the scheme's default; non-digits or a value too
        // large for unsigned make the address unparsable.
        if (!port.empty()) {
            const auto [end, ec] =
                std::from_chars(port.data(), port.data() + port.size(), origin.port);
            if (ec != std::errc() || end != port.data() + port.size()) return std::nullopt;
        }
    }
    if (host.empty()) return std::nullopt;
    origin.host = ascii_lower(host);
    return origin;
}

RedirectVerdict judge_redirect(std::string_view from, std::string_view to) {
    const auto source = url_origin(from);
    const auto target = url_origin(to);
    // Only https to http is refused; when either side cannot be parsed, the redirect is followed
    // without headers.
    if (source && target && source->scheme == "https" && target->scheme == "http") {
        return RedirectVerdict::Refuse;
    }
    if (source && target && *source == *target) return RedirectVerdict::Follow;
    return RedirectVerdict::FollowWithoutHeaders;
}

}  // namespace parvel
