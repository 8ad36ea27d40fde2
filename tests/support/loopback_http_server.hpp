#pragma once
// An HTTP server on 127.0.0.1 inside the test process, on a port the system picks, for the
// tests of everything that speaks HTTP (downloads, uploads, the probe). Register routes on
// routes() before start(); the server stops when the object dies.
#include <httplib.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <thread>

namespace parvel::test {

class LoopbackHttpServer {
public:
    LoopbackHttpServer();
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    httplib::Server& routes() { return server_; }
    // Serves from a background thread; returns once requests are accepted.
    void start();

    int port() const { return port_; }
    // "http://127.0.0.1:<port>"
    std::string origin() const;
    // The origin followed by `path` (which starts with "/").
    std::string url(std::string_view path) const;
    // Requests received so far, whatever their route.
    size_t request_count() const { return requests_.load(); }

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    std::atomic<size_t> requests_{0};
};

// `size` bytes of a fixed pattern starting at `offset` of the pattern stream.
std::string pattern_bytes(std::uint64_t offset, size_t size);

// Answers with `size` bytes of the pattern, generated as they are sent (never held whole), with
// a Content-Length, or chunked when `chunked` is set.
void answer_with_pattern(httplib::Response& response, std::uint64_t size,
                         std::string content_type = "application/octet-stream", bool chunked = false);

}  // namespace parvel::test
