#pragma once
// Whether something accepts TCP connections at an IPv4 address and port.
#include <chrono>
#include <cstdint>
#include <string>

namespace parvel::platform {

// Opens a connection within `timeout` and closes it at once without sending anything.
bool tcp_connects(const std::string& ipv4, std::uint16_t port, std::chrono::milliseconds timeout);

}  // namespace parvel::platform
