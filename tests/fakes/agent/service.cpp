/*
 * Runs a single-threaded poll loop over one listening socket and every accepted connection. Each
 * connection is a Client holding the bytes read but not yet used, whether it has upgraded, and its
 * own Chat. Each read is appended to that input. Before the upgrade, on_plain_input looks for a
 * shutdown request or a complete handshake; after it, on_frames drains whole WebSocket frames and
 * hands text to the Chat. Handlers return an Outcome: keep leaves the connection open, drop closes
 * only it, and stop closes every connection and the listener and ends serve with 0.
 */
#include "service.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <list>
#include <string>
#include <vector>

#include "chat.hpp"
#include "websocket.hpp"

namespace fake_agent {
namespace {

// Once websocket is true, after the 101 answer has been written, input is parsed only as frames.
struct Client {
    explicit Client(int socket) : fd(socket) {}
    int fd;
    std::string input;
    bool websocket = false;
    Chat chat;
};

// Retries partial writes; on an error or a zero-byte write it stops without a word, so a vanished
// peer is noticed only by the next read.
void write_all(int fd, const std::string& data) {
    size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n <= 0) return;
        done += static_cast<size_t>(n);
    }
}

// Each frame a page sent, one line each, in the order they came; a test reads the file.
void record_frame(const std::string& payload) {
    const char* path = std::getenv("FAKE_AGENT_FRAMES");
    if (path == nullptr || *path == '\0') return;
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return;
    write_all(fd, payload + "\n");
    ::close(fd);
}

enum class Outcome { keep, drop, stop };

// Before the upgrade: the application's "shutdown", a probe, or a page's handshake.
Outcome on_plain_input(Client& client) {
    // The whole buffer is searched on each read, so the word is found even when it arrives split
    // across reads or after other bytes.
    if (client.input.find("shutdown") != std::string::npos) {
        write_all(client.fd, "bye\n");
        return Outcome::stop;
    }
    const size_t end = client.input.find("\r\n\r\n");
    // No blank line yet: keep buffering until the headers are complete.
    if (end == std::string::npos) return Outcome::keep;
    // The request keeps the last header's CRLF so header_value sees that line end; the headers and
    // blank line leave input, and any bytes sent after them stay there for on_frames.
    const std::string request = client.input.substr(0, end + 2);
    client.input.erase(0, end + 4);
    const auto key = header_value(request, "Sec-WebSocket-Key");
    // Only a GET for exactly /agent that carries a key is upgraded; anything else gets a 404 and
    // is dropped.
    if (request.rfind("GET /agent ", 0) != 0 || !key) {
        write_all(client.fd, "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        return Outcome::drop;
    }
    write_all(client.fd, "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                         "Sec-WebSocket-Accept: " + accept_value(*key) + "\r\n\r\n");
    client.websocket = true;
    return Outcome::keep;
}

Outcome on_frames(Client& client) {
    // Loops until no complete frame is left, so one read carrying several frames answers each, and
    // a partial frame waits in input for the next read.
    while (auto frame = take_frame(client.input)) {
        switch (frame->opcode) {
            case static_cast<unsigned char>(Opcode::text): {
                // Recorded before the chat answers, so the file has the frame even when the reply
                // ends the service.
                record_frame(frame->payload);
                const ChatReply reply = client.chat.on_frame(frame->payload);
                for (const std::string& text : reply.frames) write_all(client.fd, encode_frame(Opcode::text, text));
                if (reply.exit) return Outcome::stop;
                break;
            }
            case static_cast<unsigned char>(Opcode::ping):
                write_all(client.fd, encode_frame(Opcode::pong, frame->payload));
                break;
            // A close is answered with an empty close frame and the connection is dropped at once.
            case static_cast<unsigned char>(Opcode::close):
                write_all(client.fd, encode_frame(Opcode::close, ""));
                return Outcome::drop;
            // Continuation, binary and pong frames are consumed and ignored.
            default:
                break;
        }
    }
    return Outcome::keep;
}

// Called only on stop; upgraded pages get a close frame before the socket ends.
void close_client(const Client& client) {
    if (client.websocket) write_all(client.fd, encode_frame(Opcode::close, ""));
    ::close(client.fd);
}

}  // namespace

int serve(const sockaddr_in& address) {
    const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // SO_REUSEADDR lets a new run bind the port while connections of an earlier run are still in
    // TIME_WAIT.
    const int yes = 1;
    ::setsockopt(server, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    if (::bind(server, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || ::listen(server, 16) != 0) {
        return 4;
    }
    std::list<Client> clients;
    while (true) {
        // The poll set is rebuilt on each pass: slot 0 is the listener, and slot i is the i-th
        // client in list order.
        std::vector<pollfd> watched{{server, POLLIN, 0}};
        for (const Client& client : clients) watched.push_back({client.fd, POLLIN, 0});
        // A failed poll, such as one interrupted by a signal, simply retries.
        if (::poll(watched.data(), watched.size(), -1) < 0) continue;
        if (watched[0].revents & POLLIN) {
            const int fd = ::accept4(server, nullptr, nullptr, SOCK_CLOEXEC);
            // A client accepted here was not in this pass's poll set, so its index is at or past
            // watched.size() and it is skipped until the next pass.
            if (fd >= 0) clients.emplace_back(fd);
        }
        size_t index = 1;
        for (auto it = clients.begin(); it != clients.end(); ++index) {
            Outcome outcome = Outcome::keep;
            if (index < watched.size() && watched[index].revents != 0) {
                char buffer[65536];
                const ssize_t n = ::read(it->fd, buffer, sizeof buffer);
                // Zero means the peer closed and negative means a read error; both drop the
                // client.
                if (n <= 0) {
                    outcome = Outcome::drop;
                } else {
                    it->input.append(buffer, static_cast<size_t>(n));
                    if (!it->websocket) outcome = on_plain_input(*it);
                    // Frames may follow the handshake in the same read.
                    if (outcome == Outcome::keep && it->websocket) outcome = on_frames(*it);
                }
            }
            if (outcome == Outcome::stop) {
                for (const Client& client : clients) close_client(client);
                ::close(server);
                return 0;
            }
            if (outcome == Outcome::drop) {
                ::close(it->fd);
                // erase returns the next client, and index advances in the loop step in both
                // branches, so iterator and poll slot stay in step.
                it = clients.erase(it);
            } else {
                ++it;
            }
        }
    }
}

}  // namespace fake_agent
