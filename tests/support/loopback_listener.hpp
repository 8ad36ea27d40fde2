#pragma once
// A TCP port on 127.0.0.1 that something holds: connections are accepted by the system (the
// backlog) but nobody ever reads or answers. Stands for a program that is not ours on a port.
#include <cstdint>

namespace parvel::test {

class LoopbackListener {
  public:
    // Listens on `port`, or on a port the system picks when 0.
    explicit LoopbackListener(std::uint16_t port = 0);
    ~LoopbackListener();
    LoopbackListener(const LoopbackListener&) = delete;
    LoopbackListener& operator=(const LoopbackListener&) = delete;

    std::uint16_t port() const { return port_; }

  private:
    int fd_ = -1;
    std::uint16_t port_ = 0;
};

// A port on 127.0.0.1 that nothing listened on a moment ago.
std::uint16_t free_loopback_port();

}  // namespace parvel::test
