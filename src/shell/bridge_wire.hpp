#pragma once
// The bridge's wire format (docs/bridge.md): which command a request names, how its body turns
// into arguments, and how an answer turns into a response.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "ipc/args.hpp"
#include "ipc/invoke.hpp"
#include "kit/expected.hpp"

namespace parvel {

inline constexpr std::string_view kIpcPathPrefix = "/__ipc/";
inline constexpr std::string_view kKeyHeader = "X-Parvel-Key";
inline constexpr std::string_view kJsonBody = "application/json";
inline constexpr std::string_view kFramedBody = "application/x-parvel-args";
inline constexpr std::string_view kRawBody = "application/octet-stream";
// A body that is one binary argument as it is, its head in the X-Parvel-Args header.
inline constexpr std::string_view kSegmentBody = "application/x-parvel-segment";
inline constexpr std::string_view kArgsHeader = "X-Parvel-Args";

// The command of a request path "/__ipc/<percent-encoded command>", or nothing for any other
// path.
std::optional<std::string> ipc_command(std::string_view path);

// Where the page collects an answer of bytes to a call made through the message handler: this
// prefix, then the answer's ticket (decimal).
inline constexpr std::string_view kAnswerPathPrefix = "/__answer/";
std::optional<std::uint64_t> answer_ticket(std::string_view path);

// The whole length of a framed body as its head states it, once `start` holds the head, or of a
// segment body as its head (the X-Parvel-Args header) states it, so a reader can size its
// buffer once. Nothing for other bodies, an incomplete or malformed head (decoding reports that),
// or a length above kMaxFramedBodyLength.
inline constexpr std::uint64_t kMaxFramedBodyLength = std::uint64_t(1) << 32;
std::optional<size_t> stated_body_length(std::string_view content_type, std::string_view args_header,
                                         std::span<const std::uint8_t> start);

// Arguments from a request body by its content type (parameters such as "; charset" ignored) and,
// for a segment body, the X-Parvel-Args header. A body that breaks the format gives the failure
// text.
Expected<Args> decode_call_body(std::string_view content_type, Bytes body, std::string_view args_header = {});

// What goes back to the page.
struct HttpAnswer {
    int status = 200;
    std::string content_type;
    Bytes body;
};

HttpAnswer http_answer(Answer answer);
// 403: the call was refused before any command saw it.
HttpAnswer refused_answer(std::string_view reason);

}  // namespace parvel
