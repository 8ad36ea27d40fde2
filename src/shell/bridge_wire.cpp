/*
 * Turns bridge requests into calls and answers back into responses. The request path gives either
 * the command or, under the answer prefix, a decimal ticket. The content type picks the body
 * decoder. A framed body starts with a four-byte little-endian head length, then the JSON head,
 * then the binary segments back to back. A segment body is one binary argument whose head travels
 * percent-encoded in the args header. A raw body goes whole to Args, and anything else is read as
 * JSON text. stated_body_length reads the same heads early, and decoding later checks every stated
 * length against the bytes that arrived.
 */
#include "shell/bridge_wire.hpp"

#include <charconv>
#include <cstring>
#include <utility>
#include <vector>

#include "kit/json_depth.hpp"
#include "kit/text.hpp"
#include "shell/asset_resolver.hpp"

namespace parvel {
namespace {

// Prefix of every decoding failure text, so the page can tell a malformed body from a failure
// inside the command.
constexpr std::string_view kBadBody = "malformed call body: ";

// Keeps only the part before any ';', trimmed and lowercased, so "Application/JSON; charset=utf-8"
// compares equal to "application/json". With no ';', find gives npos and substr keeps the whole
// string.
std::string media_type(std::string_view content_type) {
    const std::string_view bare = content_type.substr(0, content_type.find(';'));
    return ascii_lower(trim_unicode_ws(bare));
}

// The parsed head: the JSON arguments, plus the binary segments' names and lengths in the order
// their bytes follow. For a framed body it also holds the offset just past the head; for a segment
// body that offset stays 0.
struct FramedHead {
    Json args;
    std::vector<std::pair<std::string, std::uint64_t>> segments;  // name and length, in order
    size_t end = 0;                                                // where the first segment starts
};

// A head's JSON text: {"args": {...}, "binary": [[name, length], ...]}.
Expected<FramedHead> parse_head(std::string_view head_text) {
    // Depth is checked on the raw text before parsing, so a deeply nested head is refused without
    // being parsed. The parse itself does not throw: text that is not JSON simply fails the object
    // test below.
    if (json_too_deep(head_text)) return Failure{std::string(kBadBody) + json_too_deep_message()};
    const Json head = Json::parse(head_text, nullptr, false);
    if (!head.is_object()) return Failure{std::string(kBadBody) + "head is not a JSON object"};
    FramedHead out;
    // Either key may be left out: no "args" means no JSON arguments, and no "binary" means no
    // segments. A key that is present but of the wrong kind is refused.
    out.args = head.contains("args") ? head["args"] : Json::object();
    const Json binary = head.contains("binary") ? head["binary"] : Json::array();
    if (!out.args.is_object() || !binary.is_array()) {
        return Failure{std::string(kBadBody) + "head needs an \"args\" object and a \"binary\" list"};
    }
    for (const auto& item : binary) {
        // A negative or fractional length fails is_number_unsigned, so every stated length is a
        // non-negative whole number.
        if (!item.is_array() || item.size() != 2 || !item[0].is_string() || !item[1].is_number_unsigned()) {
            return Failure{std::string(kBadBody) + "each binary entry is [name, length]"};
        }
        out.segments.emplace_back(item[0].get<std::string>(), item[1].get<std::uint64_t>());
    }
    return out;
}

// The head of a framed body, from as much of the body as is at hand.
Expected<FramedHead> read_framed_head(std::span<const std::uint8_t> body) {
    if (body.size() < 4) return Failure{std::string(kBadBody) + "no head length"};
    // The length is little-endian: bytes 10 00 00 00 give 16, so the head is body[4, 20) and end
    // becomes 20.
    const std::uint32_t head_size = std::uint32_t(body[0]) | (std::uint32_t(body[1]) << 8) |
                                    (std::uint32_t(body[2]) << 16) | (std::uint32_t(body[3]) << 24);
    // Compared with size minus 4, which cannot underflow after the check above, rather than adding
    // 4 to head_size.
    if (head_size > body.size() - 4) return Failure{std::string(kBadBody) + "head longer than the body"};
    auto out = parse_head(std::string_view(reinterpret_cast<const char*>(body.data()) + 4, head_size));
    // end is set only for a head that parsed.
    if (out) out->end = 4 + head_size;
    return out;
}

// The head of a segment body, from its header: it names exactly one binary argument.
Expected<FramedHead> read_segment_head(std::string_view args_header) {
    // The header value is percent-decoded before it is parsed as the JSON head.
    auto head = parse_head(percent_decode(args_header));
    if (head && head->segments.size() != 1) {
        return Failure{std::string(kBadBody) + "a segment body carries exactly one binary argument"};
    }
    return head;
}

// The body is the one binary argument, kept as it came.
Expected<Args> decode_segment(std::string_view args_header, Bytes body) {
    auto head = read_segment_head(args_header);
    if (!head) return Failure{head.error()};
    auto& [name, size] = head->segments.front();
    // The stated length must equal the body's length exactly, so a truncated or padded body is
    // refused.
    if (size != body.size()) return Failure{std::string(kBadBody) + "the body's length differs from its head's"};
    Args out = Args::from_json(head->args.dump());
    out.set_binary(std::move(name), std::move(body));
    return out;
}

// Validates every length before building anything. Each segment is compared with the bytes still
// left, so the running offset never passes the body's end, and the total must then land exactly on
// that end. Example: with end 20 and segments of 3 and 5, the body must be exactly 28 bytes.
Expected<Args> decode_framed(Bytes body) {
    auto head = read_framed_head(body);
    if (!head) return Failure{head.error()};
    size_t at = head->end;
    for (const auto& [name, size] : head->segments) {
        if (size > body.size() - at) return Failure{std::string(kBadBody) + "segments longer than the body"};
        at += size;
    }
    if (at != body.size()) return Failure{std::string(kBadBody) + "bytes after the last segment"};
    // Second pass: every segment except the last is copied out at its running offset.
    Args out = Args::from_json(head->args.dump());
    at = head->end;
    auto& segments = head->segments;
    for (size_t i = 0; i + 1 < segments.size(); ++i) {
        const auto& [name, size] = segments[i];
        out.set_binary(name, Bytes(body.begin() + at, body.begin() + at + size));
        at += size;
    }
    // With no segments, the body held only the head, and nothing more is taken from it.
    if (!segments.empty()) {
        // The last segment ends the body: it keeps the body's memory, moved down in place, rather
        // than a fresh copy (a large payload costs far more in new pages than in the move).
        body.erase(body.begin(), body.begin() + at);
        out.set_binary(std::move(segments.back().first), std::move(body));
    }
    return out;
}

// Copies the text's characters into a byte vector for a response body.
Bytes bytes_of(std::string_view text) { return Bytes(text.begin(), text.end()); }

}  // namespace

// Only paths under the ipc prefix name a command. The rest is percent-decoded, and a path that is
// exactly the prefix gives no command.
std::optional<std::string> ipc_command(std::string_view path) {
    if (!path.starts_with(kIpcPathPrefix)) return std::nullopt;
    std::string command = percent_decode(path.substr(kIpcPathPrefix.size()));
    if (command.empty()) return std::nullopt;
    return command;
}

// The whole rest of the path must be a decimal number that fits in 64 bits. "/__answer/42" gives
// 42, while "/__answer/42x", "/__answer/" or a number past 2^64−1 give nothing.
std::optional<std::uint64_t> answer_ticket(std::string_view path) {
    if (!path.starts_with(kAnswerPathPrefix)) return std::nullopt;
    const std::string_view digits = path.substr(kAnswerPathPrefix.size());
    std::uint64_t ticket = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), ticket);
    if (error != std::errc{} || end != digits.data() + digits.size() || digits.empty()) return std::nullopt;
    return ticket;
}

std::optional<size_t> stated_body_length(std::string_view content_type, std::string_view args_header,
                                         std::span<const std::uint8_t> start) {
    // For a segment body the length comes from the header alone, and `start` is not read. .front()
    // is reached only after read_segment_head has guaranteed exactly one segment.
    const std::string type = media_type(content_type);
    if (type == kSegmentBody) {
        auto head = read_segment_head(args_header);
        if (!head || head->segments.front().second > kMaxFramedBodyLength) return std::nullopt;
        return static_cast<size_t>(head->segments.front().second);
    }
    if (type != kFramedBody) return std::nullopt;
    auto head = read_framed_head(start);
    if (!head) return std::nullopt;
    // The framed total is the head's end plus each segment, each addition checked against the
    // remaining allowance under the cap. Example: end 20 with segments of 3 and 5 gives 28.
    std::uint64_t length = head->end;
    for (const auto& [name, size] : head->segments) {
        if (size > kMaxFramedBodyLength - length) return std::nullopt;
        length += size;
    }
    return static_cast<size_t>(length);
}

Expected<Args> decode_call_body(std::string_view content_type, Bytes body, std::string_view args_header) {
    // Framed, segment and raw bodies are matched first; any other type, including none, falls
    // through to JSON.
    const std::string type = media_type(content_type);
    if (type == kFramedBody) return decode_framed(std::move(body));
    if (type == kSegmentBody) return decode_segment(args_header, std::move(body));
    if (type == kRawBody) return Args::from_raw_body(std::move(body));
    // JSON, and anything a page sends without a type: an empty body means no arguments.
    if (body.empty()) return Args::from_json("{}");
    return Args::from_json(std::string(body.begin(), body.end()));
}

// Json and Bytes answers are 200 with their own content type. An Error answer breaks out of the
// switch to a 400 plain-text body holding the error text.
HttpAnswer http_answer(Answer answer) {
    switch (answer.kind) {
        case Answer::Kind::Json:
            return {200, std::string(kJsonBody), bytes_of(answer.text)};
        case Answer::Kind::Bytes:
            return {200, std::string(kRawBody), std::move(answer.bytes)};
        case Answer::Kind::Error:
            break;
    }
    return {400, "text/plain; charset=utf-8", bytes_of(answer.text)};
}

// 403 with the reason after a fixed prefix, in plain text.
HttpAnswer refused_answer(std::string_view reason) {
    return {403, "text/plain; charset=utf-8", bytes_of("bridge call refused: " + std::string(reason))};
}

}  // namespace parvel
