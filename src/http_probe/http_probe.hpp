#pragma once
// http_probe: one HTTP or HTTPS request on behalf of the page, for the model services the user
// defines; the answer's status and text come back whatever the status.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "command/command.hpp"

namespace parvel {

struct HttpProbeHeader {
    std::string name;
    std::string value;
};

struct HttpProbeRequest {
    std::string url;
    std::string method;  // blank means GET
    std::vector<HttpProbeHeader> headers;
    std::optional<std::string> body;  // absent or empty: no content
};

// Why a body is not the whole content.
enum class HttpProbeCut {
    None,
    Limit,  // the content ran past 2 MiB
    Read,   // reading the content failed (the connection closed early, the time limit)
};

struct HttpProbeResponse {
    std::uint16_t status = 0;
    bool ok = false;   // 200 to 299
    std::string body;  // the first 2 MiB of the content, decoded lossily as UTF-8
    HttpProbeCut cut = HttpProbeCut::None;
    std::string read_error;  // the client's description, for HttpProbeCut::Read
};

struct HttpProbeLimits {
    // Bounds the whole exchange, from connecting to the last byte read.
    std::chrono::milliseconds timeout{30'000};
};

// Sends the request. Fails with "只支持 http / https 地址" for another scheme and with
// "请求失败: <cause>" when no answer arrives or the request cannot be sent as given.
HttpProbeResponse http_probe(const HttpProbeRequest& request, const HttpProbeLimits& limits = {});

// {"status":…,"ok":…,"body":…,"truncated":…}: `truncated` is null for the whole content, else
// {"reason":"limit"} or {"reason":"read","error":…}, so a caller never takes a part for the whole.
Json http_probe_response_json(const HttpProbeResponse& response);

std::vector<CommandEntry> http_probe_commands();

}  // namespace parvel
