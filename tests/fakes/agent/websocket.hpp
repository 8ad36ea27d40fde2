#pragma once
// The server side of the WebSocket wire format, as far as the stand-in needs it: the handshake's
// accept value and whole (unfragmented) frames.
#include <optional>
#include <string>
#include <string_view>

namespace fake_agent {

enum class Opcode : unsigned char { text = 0x1, close = 0x8, ping = 0x9, pong = 0xA };

struct Frame {
    unsigned char opcode;
    std::string payload;
};

// The Sec-WebSocket-Accept value for a client's Sec-WebSocket-Key.
std::string accept_value(std::string_view key);

// The value of a request header (name matched without regard to case), or nothing.
std::optional<std::string> header_value(std::string_view request, std::string_view name);

// A server frame: final, unmasked.
std::string encode_frame(Opcode opcode, std::string_view payload);

// Takes the first complete client frame off the buffer, unmasked; nothing while it is incomplete.
std::optional<Frame> take_frame(std::string& buffer);

}  // namespace fake_agent
