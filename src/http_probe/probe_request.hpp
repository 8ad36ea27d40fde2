#pragma once
// Turns the page's request into the client's: the address checked, the method and headers
// cleaned up and refused when they cannot go on the wire as given.
#include <string>
#include <string_view>
#include <vector>

#include "http_probe/http_probe.hpp"
#include "platform/http_client.hpp"

namespace parvel {

// True for an HTTP token (RFC 9110): the only text a method or a header name may be.
bool is_http_token(std::string_view text);

// Trimmed and upper-cased (ASCII letters only); blank means "GET".
std::string probe_method(std::string_view method);

// Blank names and values holding a line break are skipped; names and values are trimmed. A name
// without the "x-" prefix replaces what was set under exactly that name before.
std::vector<platform::HttpHeader> probe_headers(const std::vector<HttpProbeHeader>& headers);

// Everything but the time limit and the redirect policy.
platform::HttpRequest probe_client_request(const HttpProbeRequest& request);

}  // namespace parvel
