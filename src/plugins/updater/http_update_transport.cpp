/*
 * Reaches the update server through platform::http_fetch and http_send. A manifest comes in one
 * response, limited in time and size, and is returned with its status even when that status is not
 * a success. A package is streamed: the head's status and length, then each chunk, go to the
 * caller's PackageReceiver.
 */
#include "plugins/updater/http_update_transport.hpp"

#include <charconv>

#include "kit/error.hpp"
#include "platform/http_client.hpp"
#include "plugins/updater/messages.hpp"

namespace parvel {
namespace msg = updater_text;
using namespace std::chrono_literals;

namespace {

constexpr std::chrono::milliseconds kManifestTimeout = 30s;
// 1 << 20 caps the manifest body at 1,048,576 bytes.
constexpr std::uint64_t kManifestMaxBytes = 1 << 20;
// Bounds a stalled download; generous, since a package is large and a link may be slow.
constexpr std::chrono::milliseconds kDownloadTimeout = 30min;

// "1234" gives 1234; "12ab", " 12", an empty value or a number beyond 64 bits give nullopt,
// because from_chars must succeed and consume the whole text.
std::optional<std::uint64_t> content_length(const platform::HttpResponseHead& head) {
    auto text = head.header("Content-Length");
    if (!text) return std::nullopt;
    std::uint64_t value = 0;
    auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), value);
    if (ec != std::errc() || end != text->data() + text->size()) return std::nullopt;
    return value;
}

}  // namespace

ManifestAnswer HttpUpdateTransport::fetch_manifest(const std::string& url) {
    platform::HttpRequest request;
    request.url = url;
    request.headers = {{"Accept", "application/json"}};
    request.timeout = kManifestTimeout;
    request.max_body_bytes = kManifestMaxBytes;
    platform::HttpResponse response = platform::http_fetch(std::move(request));
    // Only a transport failure fails here; a 404 still returns with its status for the caller to
    // judge.
    if (!response.ok()) fail(with_cause(msg::kRequestFailed, response.failure->description));
    return {response.head.status, std::move(response.body)};
}

void HttpUpdateTransport::download_package(const std::string& url,
                                           const PackageReceiver& receiver) {
    platform::HttpRequest request;
    request.url = url;
    request.timeout = kDownloadTimeout;
    // The announced length must be that of the bytes received, for the progress to add up.
    request.accept_gzip = false;
    platform::HttpReceiver http;
    http.on_head = [&](const platform::HttpResponseHead& head) {
        return receiver.on_head(head.status, content_length(head));
    };
    http.on_data = receiver.on_data;
    platform::HttpExchange exchange = platform::http_send(std::move(request), http);
    // An exchange that ended as Aborted returns normally; every other failure throws
    // kDownloadFailed with the client's description.
    if (!exchange.ok() && exchange.failure->kind != platform::HttpErrorKind::Aborted) {
        fail(with_cause(msg::kDownloadFailed, exchange.failure->description));
    }
}

}  // namespace parvel
