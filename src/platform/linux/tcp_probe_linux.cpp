/*
 * Tests whether a TCP connection to an IPv4 address and port can be opened within a time-out. A
 * non-blocking socket starts the connect, poll waits for it to become writable, and SO_ERROR then
 * tells whether the connection succeeded. The socket is closed when the Socket wrapper goes out of
 * scope.
 */
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "platform/tcp_probe.hpp"

namespace parvel::platform {
namespace {

class Socket {
  public:
    Socket() : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0)) {}
    ~Socket() {
        if (fd_ >= 0) ::close(fd_);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int fd() const { return fd_; }

  private:
    int fd_;
};

}  // namespace

bool tcp_connects(const std::string& host, std::uint16_t port, std::chrono::milliseconds timeout) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    // Only numeric IPv4 addresses are accepted; host names are not resolved and yield false.
    if (::inet_pton(AF_INET, host.c_str(), &address.sin_addr) != 1) return false;

    Socket socket;
    if (socket.fd() < 0) return false;
    if (::connect(socket.fd(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
        return true;
    }
    if (errno != EINPROGRESS) return false;

    // The time-out is a real one: the probe waits on the network, not on the process clock.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
        // Rounding up keeps a sub-millisecond remainder from becoming a zero wait, e.g. 0.4 ms
        // left becomes 1 ms. After EINTR the remaining time is recomputed.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd pfd{socket.fd(), POLLOUT, 0};
        const int ready = ::poll(&pfd, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return false;
        int error = 0;
        socklen_t length = sizeof error;
        // A writable socket may still have failed to connect; SO_ERROR holds the connection's
        // outcome.
        if (::getsockopt(socket.fd(), SOL_SOCKET, SO_ERROR, &error, &length) != 0) return false;
        return error == 0;
    }
}

}  // namespace parvel::platform
