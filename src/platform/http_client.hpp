#pragma once
// A blocking HTTP and HTTPS client: one exchange per call, redirects followed under the caller's
// policy, the body handed to the caller piece by piece as it arrives. Only http and https are
// spoken, for the first request and for every redirect.
#include <chrono>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace parvel::platform {

struct HttpHeader {
    std::string name;
    std::string value;
};

// The final answer of an exchange, before its body.
struct HttpResponseHead {
    long status = 0;
    std::string url;        // the URL that gave this answer
    std::string first_url;  // the URL first requested
    int redirects = 0;      // redirects followed to get here
    std::vector<HttpHeader> headers;

    // The value of the first header of that name (compared without case), trimmed.
    std::optional<std::string> header(std::string_view name) const;
};

struct RedirectHop {
    const std::string& from;  // the URL that answered with the redirect
    const std::string& to;    // the absolute URL it points to
    long status;
    int number;  // 1 for the first redirect of the exchange
};

// Request: no final answer arrived. Body: the final answer arrived and reading its body failed.
enum class HttpStage { Request, Body };

enum class HttpErrorKind {
    BadUrl,
    UnknownScheme,
    DnsFailed,
    ConnectionFailed,
    TooManyRedirects,
    BadStatus,
    BadHeader,
    NetworkError,
    BodyTooLarge,  // the body passed the request's limit
    Aborted,       // the receiver stopped the exchange
};

struct HttpFailure {
    HttpStage stage;
    HttpErrorKind kind;
    // Request stage: "[<url>: ]<kind>[: <detail>]". Body stage: the read error's own text.
    std::string description;
};

struct HttpRequest {
    std::string method = "GET";
    std::string url;
    std::vector<HttpHeader> headers;
    std::string body;
    // Bounds the whole exchange, from connecting to the last byte, redirects included; 0: none.
    std::chrono::milliseconds timeout{0};
    std::chrono::milliseconds connect_timeout{30'000};
    // Redirect answers followed in a row; one more fails with TooManyRedirects.
    int max_redirects = 4;
    // Sends "Accept-Encoding: gzip" and decodes such a body; limits count decoded bytes.
    bool accept_gzip = true;
    std::uint64_t max_body_bytes = std::numeric_limits<std::uint64_t>::max();
    // Asked before each redirect is followed. It may change the next request (drop headers
    // meant for another origin); false takes the redirect answer as the final one.
    std::function<bool(const RedirectHop& hop, HttpRequest& next)> on_redirect;
};

struct HttpReceiver {
    // The final answer's head; false ends the exchange before its body (Aborted).
    std::function<bool(const HttpResponseHead& head)> on_head;
    // The next piece of the decoded body; false ends the exchange (Aborted).
    std::function<bool(std::span<const std::uint8_t> piece)> on_data;
};

struct HttpExchange {
    HttpResponseHead head;  // valid once the final answer arrived
    std::optional<HttpFailure> failure;
    bool ok() const { return !failure.has_value(); }
};

// Runs one exchange. An answer with an error status is no failure here: it is handed over like
// any other, and the caller decides what it means.
HttpExchange http_send(HttpRequest request, const HttpReceiver& receiver);

struct HttpResponse {
    HttpResponseHead head;
    std::string body;
    std::optional<HttpFailure> failure;
    bool ok() const { return !failure.has_value(); }
};

// Runs one exchange and collects the body (within the request's limit).
HttpResponse http_fetch(HttpRequest request);

// "<url>: status code <status>", then " (redirected from <first url>)" after redirects.
std::string http_status_failure(const HttpResponseHead& head);

}  // namespace parvel::platform
