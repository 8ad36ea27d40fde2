/*
 * Runs one HTTP request for the page and turns the answer into JSON. The command reads the "req"
 * record, runs http_probe as a job and serialises the result. http_probe builds the client request
 * from the page's request, installs a redirect judge and a body sink capped at 2 MiB, then maps
 * the exchange to a status, lossily decoded text and a cut reason. A refused redirect or a failure
 * before any answer raises an error, while a failure during reading keeps the partial body.
 */
#include "http_probe/http_probe.hpp"

#include <algorithm>
#include <span>

#include "http_probe/messages.hpp"
#include "http_probe/probe_request.hpp"
#include "http_probe/redirect_policy.hpp"
#include "kit/error.hpp"
#include "kit/text.hpp"

namespace parvel {

namespace {

constexpr size_t kMaxBodyBytes = 2 * 1024 * 1024;

// Collects the first kMaxBodyBytes of the content and stops reading there.
class CappedBody {
  public:
    // Example: with 2,097,000 bytes held and a 1000-byte piece, room is 152, so 152 bytes are
    // kept, over_limit becomes true and false is returned, which tells the client to stop reading.
    bool take(std::span<const std::uint8_t> piece) {
        const size_t room = kMaxBodyBytes - bytes_.size();
        const size_t n = std::min(room, piece.size());
        bytes_.append(reinterpret_cast<const char*>(piece.data()), n);
        over_limit_ = n < piece.size();
        return !over_limit_;
    }
    const std::string& bytes() const { return bytes_; }
    // Content arrived past the limit and was left unread.
    bool over_limit() const { return over_limit_; }

  private:
    std::string bytes_;
    bool over_limit_ = false;
};

// Null stands for the whole content, so a caller tests one field to learn whether the body is
// partial.
Json truncation_json(const HttpProbeResponse& response) {
    switch (response.cut) {
        case HttpProbeCut::None:
            return nullptr;
        case HttpProbeCut::Limit:
            return Json{{"reason", "limit"}};
        case HttpProbeCut::Read:
            return Json{{"reason", "read"}, {"error", response.read_error}};
    }
    return nullptr;
}

HttpProbeHeader read_header(const RecordReader& r) {
    return {r.text("name"), r.text("value")};
}

HttpProbeRequest read_request(const RecordReader& r) {
    HttpProbeRequest request;
    request.url = r.text("url");
    request.method = r.text("method");
    // A missing or null headers field leaves the list empty.
    if (const Json* headers = r.raw("headers"); headers != nullptr && !headers->is_null()) {
        request.headers = Args::records_of<HttpProbeHeader>(*headers, r.error_prefix(),
                                                            {"name", "value"}, read_header);
    }
    request.body = r.optional_text("body");
    return request;
}

Reply http_probe_command(CommandCall& call) {
    // The listed field order lets the record arrive as an array read by position as well as an
    // object.
    const HttpProbeRequest request = call.args.record<HttpProbeRequest>(
        "req", {"url", "method", "headers", "body"}, read_request);
    return run_job(http_probe_text::kTaskName,
                   [&] { return http_probe_response_json(http_probe(request)); });
}

}  // namespace

HttpProbeResponse http_probe(const HttpProbeRequest& request, const HttpProbeLimits& limits) {
    platform::HttpRequest client_request = probe_client_request(request);
    client_request.timeout = limits.timeout;

    std::optional<std::string> refused_redirect;
    // Each hop is judged from its own source and target; on a refusal the reason is kept for after
    // the exchange, and returning false stops following.
    client_request.on_redirect = [&refused_redirect](const platform::RedirectHop& hop,
                                                     platform::HttpRequest& next) {
        switch (judge_redirect(hop.from, hop.to)) {
            case RedirectVerdict::Follow:
                return true;
            case RedirectVerdict::FollowWithoutHeaders:
                // Every caller header is dropped for the next hop, not just credentials.
                next.headers.clear();
                return true;
            case RedirectVerdict::Refuse:
                refused_redirect = "refused to follow a redirect from https to http: " + hop.to;
                return false;
        }
        return false;
    };

    CappedBody body;
    platform::HttpReceiver receiver;
    // Once a redirect is refused, the answer that carried it is not taken as the probe's answer.
    receiver.on_head = [&refused_redirect](const platform::HttpResponseHead&) {
        return !refused_redirect;
    };
    receiver.on_data = [&body](std::span<const std::uint8_t> piece) { return body.take(piece); };

    const platform::HttpExchange exchange =
        platform::http_send(std::move(client_request), receiver);
    // Checked before the exchange's own failure, so the refusal is the reported cause.
    if (refused_redirect) fail(with_cause(http_probe_text::kRequestFailed, *refused_redirect));
    // A failure while the content is read keeps what arrived, and says the content is not whole;
    // only a missing answer fails.
    if (exchange.failure && exchange.failure->stage == platform::HttpStage::Request) {
        fail(with_cause(http_probe_text::kRequestFailed, exchange.failure->description));
    }
    const auto status = static_cast<std::uint16_t>(exchange.head.status);
    HttpProbeResponse response;
    response.status = status;
    response.ok = status >= 200 && status <= 299;
    response.body = utf8_lossy(body.bytes());
    // When both hold, the limit is reported and any read failure is dropped.
    if (body.over_limit()) {
        response.cut = HttpProbeCut::Limit;
    } else if (exchange.failure) {
        response.cut = HttpProbeCut::Read;
        response.read_error = exchange.failure->description;
    }
    return response;
}

Json http_probe_response_json(const HttpProbeResponse& response) {
    return Json{{"status", response.status},
                {"ok", response.ok},
                {"body", response.body},
                {"truncated", truncation_json(response)}};
}

std::vector<CommandEntry> http_probe_commands() {
    return {{"http_probe", RunMode::Task, http_probe_command}};
}

}  // namespace parvel
