/*
 * Opens a listening loopback socket and holds it until the object dies. free_loopback_port opens
 * such a socket on a port the system picks, reads the port back and closes it at once.
 */
#include "support/loopback_listener.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace parvel::test {

LoopbackListener::LoopbackListener(std::uint16_t port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0) throw std::runtime_error("socket failed");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd_, 64) != 0) {
        ::close(fd_);
        throw std::runtime_error("cannot listen on the loopback port");
    }
    // With port 0 the system chose the port, so the real number is read back from the bound
    // socket.
    socklen_t length = sizeof address;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
}

LoopbackListener::~LoopbackListener() {
    if (fd_ >= 0) ::close(fd_);
}

std::uint16_t free_loopback_port() {
    return LoopbackListener().port();
}

}  // namespace parvel::test
