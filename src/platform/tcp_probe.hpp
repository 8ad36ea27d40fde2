#pragma once
// Whether something accepts TCP connections at an address, without talking to it.
#include <chrono>
#include <cstdint>
#include <string>

namespace parvel::platform {

// Opens a TCP connection to the IPv4 address `host` (dotted form) and `port`, giving up after
// `timeout`, and closes it at once without sending anything. True when the connection opened;
// every failure (refused, timed out, a bad address) is false.
bool tcp_connects(const std::string& host, std::uint16_t port, std::chrono::milliseconds timeout);

}  // namespace parvel::platform
