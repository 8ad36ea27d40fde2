#include "http_probe/probe_request.hpp"

#include <algorithm>

#include "http_probe/messages.hpp"
#include "kit/error.hpp"
#include "kit/json_write.hpp"
#include "kit/text.hpp"

namespace parvel {

namespace {

// Letters, digits and this punctuation set are the characters allowed in an RFC 9110 token.
bool is_token_char(char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

// Control characters other than the tab would end or corrupt the header line.
bool is_field_value(std::string_view value) {
    return std::none_of(value.begin(), value.end(), [](char ch) {
        const auto c = static_cast<unsigned char>(ch);
        return (c < 0x20 && c != '\t') || c == 0x7F;
    });
}

[[noreturn]] void refuse(std::string_view cause) {
    fail(with_cause(http_probe_text::kRequestFailed, cause));
}

std::string ascii_upper(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
}

bool is_extension_header(std::string_view name) {
    return name.starts_with("x-") || name.starts_with("X-");
}

// Only the scheme check is lower-cased; the returned address keeps its original case.
std::string checked_url(std::string_view url) {
    const std::string trimmed(trim_unicode_ws(url));
    const std::string lowered = ascii_lower(trimmed);
    if (!lowered.starts_with("http://") && !lowered.starts_with("https://")) {
        fail(std::string(http_probe_text::kOnlyHttp));
    }
    return trimmed;
}

}  // namespace

bool is_http_token(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), is_token_char);
}

std::string probe_method(std::string_view method) {
    const std::string upper = ascii_upper(trim_unicode_ws(method));
    if (upper.empty()) return "GET";
    if (!is_http_token(upper))
        refuse("the method " + json_string_literal(upper) + " is not an HTTP token");
    return upper;
}

std::vector<platform::HttpHeader> probe_headers(const std::vector<HttpProbeHeader>& headers) {
    std::vector<platform::HttpHeader> out;
    for (const auto& header : headers) {
        const std::string name(trim_unicode_ws(header.name));
        if (name.empty()) continue;
        // A line break is tested on the untrimmed value and skips the header silently, while any
        // other control character left after trimming fails the request.
        if (header.value.find_first_of("\r\n") != std::string::npos) continue;
        if (!is_http_token(name)) {
            refuse("the header name " + json_string_literal(name) + " is not an HTTP token");
        }
        std::string value(trim_unicode_ws(header.value));
        if (!is_field_value(value)) {
            refuse("the value of header " + name + " holds a control character");
        }
        // Matching is exact: "Accept" replaces an earlier "Accept" but not "accept"; two "X-Key"
        // headers are both kept, in order.
        if (!is_extension_header(name)) {
            std::erase_if(out, [&name](const platform::HttpHeader& h) { return h.name == name; });
        }
        out.push_back({name, std::move(value)});
    }
    return out;
}

platform::HttpRequest probe_client_request(const HttpProbeRequest& request) {
    platform::HttpRequest out;
    out.url = checked_url(request.url);
    out.method = probe_method(request.method);
    out.headers = probe_headers(request.headers);
    if (request.body) out.body = *request.body;
    return out;
}

}  // namespace parvel
