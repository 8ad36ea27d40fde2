#pragma once
// Which redirects a probe follows, and with which of the caller's headers.
#include <optional>
#include <string>
#include <string_view>

namespace parvel {

// Scheme, host and port of an absolute http or https URL, the scheme and host in lower case
// and the port filled in from the scheme when the URL leaves it out.
struct UrlOrigin {
    std::string scheme;
    std::string host;
    unsigned port = 0;

    bool operator==(const UrlOrigin&) const = default;
};

std::optional<UrlOrigin> url_origin(std::string_view url);

enum class RedirectVerdict {
    Follow,                // same origin: the caller's headers go along
    FollowWithoutHeaders,  // another origin: the caller's headers (API keys) stay behind
    Refuse,                // from https to http
};

RedirectVerdict judge_redirect(std::string_view from, std::string_view to);

}  // namespace parvel
