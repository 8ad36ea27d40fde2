// The HTTP client on libcurl. Redirects are followed here rather than by libcurl, so that every
// hop is checked (scheme, count, the caller's policy) and a redirect's own body never reaches
// the caller.
#include <curl/curl.h>
#include <strings.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <mutex>
#include <utility>
#include <variant>

#include "platform/http_client.hpp"

namespace parvel::platform {
namespace {

using SteadyClock = std::chrono::steady_clock;

// curl_global_init is not thread-safe, so it runs once per process however many exchanges start at
// the same time.
void init_curl_once() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

const char* kind_text(HttpErrorKind kind) {
    switch (kind) {
        case HttpErrorKind::BadUrl:
            return "Bad URL";
        case HttpErrorKind::UnknownScheme:
            return "Unknown Scheme";
        case HttpErrorKind::DnsFailed:
            return "Dns Failed";
        case HttpErrorKind::ConnectionFailed:
            return "Connection Failed";
        case HttpErrorKind::TooManyRedirects:
            return "Too Many Redirects";
        case HttpErrorKind::BadStatus:
            return "Bad Status";
        case HttpErrorKind::BadHeader:
            return "Bad Header";
        case HttpErrorKind::NetworkError:
            return "Network Error";
        case HttpErrorKind::BodyTooLarge:
            return "Body Too Large";
        case HttpErrorKind::Aborted:
            return "Aborted";
    }
    return "Network Error";
}

// Builds a text such as "URL: Dns Failed: detail"; an empty url or detail leaves out its part and
// its separator.
HttpFailure request_failure(std::string_view url, HttpErrorKind kind, std::string_view detail) {
    std::string text;
    if (!url.empty()) text.append(url).append(": ");
    text.append(kind_text(kind));
    if (!detail.empty()) text.append(": ").append(detail);
    return {HttpStage::Request, kind, std::move(text)};
}

bool iequals(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// Trims spaces and tabs at the front, and spaces, tabs and line ends at the back, since libcurl
// passes header lines with their CRLF.
std::string_view trim_blanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() &&
           (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n')) {
        s.remove_suffix(1);
    }
    return s;
}

// Frees a string from curl_url_get when the scope ends, on every return path.
struct CurlText {
    char* text = nullptr;
    ~CurlText() { curl_free(text); }
};

// Parses `ref` (relative to `base` when given) into a normalised absolute URL whose scheme is
// http or https.
std::variant<std::string, HttpFailure> checked_url(const std::string* base,
                                                   const std::string& ref) {
    std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> url(curl_url(), curl_url_cleanup);
    if (!url) return request_failure(ref, HttpErrorKind::BadUrl, "out of memory");
    // The result of setting the base is ignored; setting `ref` afterwards resolves it against the
    // base when it is relative and replaces the base when it is absolute.
    if (base != nullptr)
        curl_url_set(url.get(), CURLUPART_URL, base->c_str(), CURLU_NON_SUPPORT_SCHEME);
    const CURLUcode rc =
        curl_url_set(url.get(), CURLUPART_URL, ref.c_str(), CURLU_NON_SUPPORT_SCHEME);
    // CURLU_NON_SUPPORT_SCHEME lets any scheme parse, so an ftp URL, for instance, reaches the
    // scheme check below and is reported as UnknownScheme rather than BadUrl.
    if (rc != CURLUE_OK) return request_failure({}, HttpErrorKind::BadUrl, curl_url_strerror(rc));
    CurlText scheme;
    CurlText full;
    if (curl_url_get(url.get(), CURLUPART_SCHEME, &scheme.text, 0) != CURLUE_OK ||
        curl_url_get(url.get(), CURLUPART_URL, &full.text, 0) != CURLUE_OK) {
        return request_failure({}, HttpErrorKind::BadUrl, "the URL cannot be read back");
    }
    std::string name(scheme.text);
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (name != "http" && name != "https") {
        return request_failure(full.text, HttpErrorKind::UnknownScheme,
                               "scheme \"" + name + "\" is not supported");
    }
    return std::string(full.text);
}

bool is_redirect_status(long status) {
    return status >= 300 && status <= 398;
}

// TLS setup and certificate failures count as connection failures; any code not listed falls to
// NetworkError.
HttpErrorKind kind_of(CURLcode rc) {
    switch (rc) {
        case CURLE_UNSUPPORTED_PROTOCOL:
            return HttpErrorKind::UnknownScheme;
        case CURLE_URL_MALFORMAT:
            return HttpErrorKind::BadUrl;
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
            return HttpErrorKind::DnsFailed;
        case CURLE_COULDNT_CONNECT:
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_CACERT_BADFILE:
            return HttpErrorKind::ConnectionFailed;
        case CURLE_WEIRD_SERVER_REPLY:
            return HttpErrorKind::BadStatus;
        default:
            return HttpErrorKind::NetworkError;
    }
}

std::string curl_detail(CURLcode rc, const char* error_buffer) {
    // libcurl's error buffer is more specific than the generic text for the code, so it is
    // preferred whenever it was filled.
    std::string detail = error_buffer[0] != '\0' ? error_buffer : curl_easy_strerror(rc);
    while (!detail.empty() && (detail.back() == '\n' || detail.back() == '\r')) detail.pop_back();
    return detail;
}

const std::string& user_agent() {
    // Built once, from the version string of the libcurl actually loaded.
    static const std::string agent =
        std::string("libcurl/") + curl_version_info(CURLVERSION_NOW)->version;
    return agent;
}

// Rewrites the request that follows a redirect the way browsers do.
HttpRequest next_request(const HttpRequest& current, std::string url, long status) {
    HttpRequest next = current;
    next.url = std::move(url);
    // 307 and 308 keep the method and the body, while other redirects turn a request other than
    // GET or HEAD into a GET without a body: a POST answered 302 is followed as a GET, and a POST
    // answered 307 is sent again as a POST with its body.
    const bool keeps_method = status == 307 || status == 308;
    if (!keeps_method && current.method != "GET" && current.method != "HEAD") {
        next.method = "GET";
        next.body.clear();
    }
    return next;
}

// One exchange: the hops of a redirect chain on one curl handle (its connections are reused).
class Exchange {
  public:
    // The receiver is held by reference and must outlive run().
    Exchange(HttpRequest request, const HttpReceiver& receiver)
        : request_(std::move(request)), receiver_(receiver) {}

    // Each pass of the loop below is one hop. The callbacks fill hop_ and, for a redirect, next_,
    // which becomes the request of the following hop. The head returned is the final hop's, or an
    // empty head when the chain failed before reaching one.
    HttpExchange run() {
        init_curl_once();
        HttpExchange result;
        std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(),
                                                                 curl_easy_cleanup);
        if (!curl) {
            result.failure =
                request_failure({}, HttpErrorKind::NetworkError, "cannot create a handle");
            return result;
        }
        auto first = checked_url(nullptr, request_.url);
        if (auto* failure = std::get_if<HttpFailure>(&first)) {
            result.failure = std::move(*failure);
            return result;
        }
        request_.url = std::get<std::string>(first);
        // The normalised starting URL, copied into every head so that status messages can name
        // where a redirect chain began.
        first_url_ = request_.url;
        // One deadline covers the whole chain; configure gives each hop only the time that is
        // left.
        if (request_.timeout.count() > 0) deadline_ = SteadyClock::now() + request_.timeout;

        while (true) {
            if (auto failure = perform_hop(curl.get())) {
                result.failure = std::move(failure);
                break;
            }
            if (!hop_.redirect) break;
            ++redirects_;
            request_ = std::move(*next_);
            next_.reset();
        }
        result.head = std::move(final_head_);
        return result;
    }

  private:
    struct Hop {
        long status = 0;
        std::vector<HttpHeader> headers;
        bool redirect = false;  // its body is dropped and the next hop follows
        bool final = false;     // the caller has the head; the body is the caller's
    };

    // curl_easy_reset clears the previous hop's options but keeps the handle's open connections,
    // so a redirect to the same host can reuse one.
    std::optional<HttpFailure> perform_hop(CURL* curl) {
        hop_ = Hop{};
        error_buffer_[0] = '\0';
        curl_easy_reset(curl);
        std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headers(nullptr,
                                                                            curl_slist_free_all);
        if (auto failure = configure(curl, headers)) return failure;
        const CURLcode rc = curl_easy_perform(curl);
        // A callback set stop_ and returned 0 to abort the transfer. Its failure replaces the
        // write error that libcurl then reports, and std::exchange leaves stop_ empty for any
        // later hop.
        if (stop_) return std::exchange(stop_, std::nullopt);
        if (rc != CURLE_OK) {
            const std::string detail = curl_detail(rc, error_buffer_);
            // Once the head has gone to the receiver, the failure belongs to the body stage and
            // carries no URL prefix.
            if (hop_.final) return HttpFailure{HttpStage::Body, kind_of(rc), detail};
            HttpErrorKind kind = kind_of(rc);
            curl_off_t connect_time = 0;
            // A timeout with a connect time of zero means the connection never completed, so it is
            // reported as a connection failure.
            if (rc == CURLE_OPERATION_TIMEDOUT &&
                curl_easy_getinfo(curl, CURLINFO_CONNECT_TIME_T, &connect_time) == CURLE_OK &&
                connect_time == 0) {
                kind = HttpErrorKind::ConnectionFailed;
            }
            return request_failure(request_.url, kind, detail);
        }
        // Gets here when the transfer ended without a complete head that was not interim, for
        // instance when the server closed before the blank line.
        if (!hop_.final && !hop_.redirect) {
            return request_failure(request_.url, HttpErrorKind::BadStatus,
                                   "no answer was received");
        }
        return std::nullopt;
    }

    std::optional<HttpFailure> configure(
        CURL* curl, std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)>& headers) {
        curl_easy_setopt(curl, CURLOPT_URL, request_.url.c_str());
        // The first URL and every redirect are also limited to http and https inside libcurl
        // itself.
        curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        // libcurl never follows redirects itself; end_of_head decides and builds the next request.
        curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
        // Keeps libcurl from using signals for its timeouts, which would reach arbitrary threads.
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl, CURLOPT_USERAGENT, user_agent().c_str());
        // error_buffer_ was cleared at the start of the hop, so a message from an earlier hop is
        // never reported again.
        curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error_buffer_);
        curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &Exchange::header_line);
        curl_easy_setopt(curl, CURLOPT_HEADERDATA, this);
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Exchange::body_piece);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, this);
        if (request_.accept_gzip) curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "gzip");

        // No "Expect: 100-continue" round trip before a large body.
        headers.reset(curl_slist_append(nullptr, "Expect:"));
        bool has_content_type = false;
        for (const auto& h : request_.headers) {
            // libcurl sends "Name;" as a header with an empty value, whereas "Name:" alone would
            // remove the header.
            const std::string line = h.value.empty() ? h.name + ";" : h.name + ": " + h.value;
            headers.reset(curl_slist_append(headers.release(), line.c_str()));
            has_content_type = has_content_type || strcasecmp(h.name.c_str(), "Content-Type") == 0;
        }
        // A body goes out with the type the caller named, or none: never libcurl's form default.
        if (!has_content_type) headers.reset(curl_slist_append(headers.release(), "Content-Type:"));
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get());

        // A GET that carries a body skips this branch; it is sent through CURLOPT_CUSTOMREQUEST
        // together with its body.
        if (request_.method == "GET" && request_.body.empty()) {
            curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
        } else if (request_.method == "HEAD") {
            curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
        } else {
            if (request_.method != "POST") {
                curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request_.method.c_str());
            }
            // The body is given to libcurl by pointer, so it must live in request_ until
            // curl_easy_perform returns; request_ is replaced only between hops.
            curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request_.body.data());
            curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE,
                             static_cast<curl_off_t>(request_.body.size()));
        }

        // This limit applies to each hop on its own, unlike the overall deadline.
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS,
                         static_cast<long>(request_.connect_timeout.count()));
        if (deadline_) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                *deadline_ - SteadyClock::now());
            // Earlier hops may have used up the deadline; no further hop is started then.
            if (left.count() <= 0) {
                return request_failure(request_.url, HttpErrorKind::NetworkError, "timed out");
            }
            curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(left.count()));
        }
        return std::nullopt;
    }

    // In libcurl callbacks, returning fewer bytes than were given aborts the transfer. That is how
    // on_header_line and on_body_piece stop it after setting stop_.
    static size_t header_line(char* data, size_t size, size_t count, void* self) {
        auto* ex = static_cast<Exchange*>(self);
        const size_t n = size * count;
        return ex->on_header_line(std::string_view(data, n)) ? n : 0;
    }

    static size_t body_piece(char* data, size_t size, size_t count, void* self) {
        auto* ex = static_cast<Exchange*>(self);
        const size_t n = size * count;
        return ex->on_body_piece(reinterpret_cast<const std::uint8_t*>(data), n) ? n : 0;
    }

    bool on_header_line(std::string_view line) {
        // A status line opens each answer, interim 1xx answers included, so the headers of an
        // earlier answer are dropped here. The status is the three characters after the first
        // space: "HTTP/1.1 404 Not Found" gives 404.
        if (line.starts_with("HTTP/")) {
            hop_.headers.clear();
            const size_t space = line.find(' ');
            hop_.status = space == std::string_view::npos
                              ? 0
                              : std::atol(std::string(line.substr(space + 1, 3)).c_str());
            return true;
        }
        if (line == "\r\n" || line == "\n") return end_of_head();
        const size_t colon = line.find(':');
        // A line without a colon, such as a folded continuation line, is skipped.
        if (colon == std::string_view::npos) return true;
        hop_.headers.push_back({std::string(trim_blanks(line.substr(0, colon))),
                                std::string(trim_blanks(line.substr(colon + 1)))});
        return true;
    }

    bool end_of_head() {
        // An interim answer such as 100 Continue is not handed over; the real answer's status line
        // resets the headers again.
        if (hop_.status >= 100 && hop_.status < 200) return true;  // an interim answer
        HttpResponseHead head;
        head.status = hop_.status;
        head.url = request_.url;
        head.first_url = first_url_;
        head.redirects = redirects_;
        head.headers = std::move(hop_.headers);
        hop_.headers.clear();

        const auto location = head.header("location");
        // A redirect status without a Location header is treated as the final answer and goes to
        // the receiver.
        if (is_redirect_status(head.status) && location) {
            // With max_redirects at 2, the third redirect arrives while redirects_ is 2, and the
            // failure text names 3.
            if (redirects_ >= request_.max_redirects) {
                stop_ = request_failure(
                    {}, HttpErrorKind::TooManyRedirects,
                    "reached max redirects (" + std::to_string(redirects_ + 1) + ")");
                return false;
            }
            // Location may be relative, so it is resolved against the current hop's URL.
            auto target = checked_url(&request_.url, *location);
            if (auto* failure = std::get_if<HttpFailure>(&target)) {
                stop_ = std::move(*failure);
                return false;
            }
            HttpRequest next = next_request(request_, std::get<std::string>(target), head.status);
            const RedirectHop hop{request_.url, next.url, head.status, redirects_ + 1};
            // on_redirect may rewrite `next`, so its URL is checked again; when on_redirect
            // returns false, this redirect answer itself becomes the final one.
            if (!request_.on_redirect || request_.on_redirect(hop, next)) {
                if (auto checked = checked_url(nullptr, next.url);
                    std::holds_alternative<HttpFailure>(checked)) {
                    stop_ = std::get<HttpFailure>(std::move(checked));
                    return false;
                }
                next_ = std::move(next);
                hop_.redirect = true;
                return true;
            }
        }
        // From here on the head belongs to the caller, and the body pieces that follow go to
        // on_data.
        hop_.final = true;
        final_head_ = std::move(head);
        if (receiver_.on_head && !receiver_.on_head(final_head_)) {
            stop_ = HttpFailure{HttpStage::Body, HttpErrorKind::Aborted, "stopped by the receiver"};
            return false;
        }
        return true;
    }

    bool on_body_piece(const std::uint8_t* data, size_t n) {
        if (!hop_.final) return true;  // a redirect's own body
        // Comparing against the room left, rather than adding, cannot overflow because received_
        // never passes the limit. With a limit of 10 and 8 bytes received, a piece of 3 exceeds
        // the 2 bytes left.
        if (n > request_.max_body_bytes - received_) {
            stop_ = HttpFailure{
                HttpStage::Body, HttpErrorKind::BodyTooLarge,
                "the body is larger than " + std::to_string(request_.max_body_bytes) + " bytes"};
            return false;
        }
        received_ += n;
        if (receiver_.on_data && !receiver_.on_data(std::span<const std::uint8_t>(data, n))) {
            stop_ = HttpFailure{HttpStage::Body, HttpErrorKind::Aborted, "stopped by the receiver"};
            return false;
        }
        return true;
    }

    // The current hop's request; it is replaced by next_ after each redirect.
    HttpRequest request_;
    const HttpReceiver& receiver_;
    std::string first_url_;
    std::optional<SteadyClock::time_point> deadline_;
    int redirects_ = 0;
    Hop hop_;
    std::optional<HttpRequest> next_;
    HttpResponseHead final_head_;
    std::uint64_t received_ = 0;
    // Set by a callback before it aborts the transfer; perform_hop returns it in place of
    // libcurl's own error.
    std::optional<HttpFailure> stop_;
    // Given to libcurl by address in configure; it stays valid because the Exchange outlives the
    // curl handle created in run().
    char error_buffer_[CURL_ERROR_SIZE] = {};
};

}  // namespace

std::optional<std::string> HttpResponseHead::header(std::string_view name) const {
    // Header names are matched without regard to case, and the first match wins.
    for (const auto& h : headers) {
        if (iequals(h.name, name)) return h.value;
    }
    return std::nullopt;
}

HttpExchange http_send(HttpRequest request, const HttpReceiver& receiver) {
    return Exchange(std::move(request), receiver).run();
}

HttpResponse http_fetch(HttpRequest request) {
    HttpResponse response;
    HttpReceiver receiver;
    // The whole body is gathered in memory; the request's max_body_bytes bounds how large it can
    // grow.
    receiver.on_data = [&response](std::span<const std::uint8_t> piece) {
        response.body.append(reinterpret_cast<const char*>(piece.data()), piece.size());
        return true;
    };
    HttpExchange exchange = http_send(std::move(request), receiver);
    response.head = std::move(exchange.head);
    response.failure = std::move(exchange.failure);
    return response;
}

std::string http_status_failure(const HttpResponseHead& head) {
    std::string text = head.url + ": status code " + std::to_string(head.status);
    // For a chain with redirects the text reads like "URL: status code 404 (redirected from
    // FIRST_URL)".
    if (head.redirects > 0) text += " (redirected from " + head.first_url + ")";
    return text;
}

}  // namespace parvel::platform
