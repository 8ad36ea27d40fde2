/*
 * Runs a cpp-httplib server on a loopback port in its own thread, and serves generated pattern
 * data. Every request passes a pre-routing handler that counts it and then hands it on to the
 * registered routes. The pattern is one fixed pseudo-random period, built once and reused. For any
 * offset, pattern_bytes and answer_with_pattern therefore give the same bytes, so a test can check
 * a download against pattern_bytes.
 */
#include "support/loopback_http_server.hpp"

#include <algorithm>
#include <stdexcept>

namespace parvel::test {

LoopbackHttpServer::LoopbackHttpServer() {
    server_.set_pre_routing_handler([this](const httplib::Request&, httplib::Response&) {
        ++requests_;
        // Unhandled lets routing go on, so counting never answers a request itself.
        return httplib::Server::HandlerResponse::Unhandled;
    });
}

LoopbackHttpServer::~LoopbackHttpServer() {
    // listen_after_bind returns only once the server stops, so the join would wait forever without
    // this stop.
    server_.stop();
    if (thread_.joinable()) thread_.join();
}

void LoopbackHttpServer::start() {
    // Binding here gives port() its value before start returns; the thread then only listens on
    // the bound socket.
    port_ = server_.bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("cannot bind a loopback port");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // stop() only reaches a server that is running.
    while (!server_.is_running()) std::this_thread::yield();
}

std::string LoopbackHttpServer::origin() const { return "http://127.0.0.1:" + std::to_string(port_); }

std::string LoopbackHttpServer::url(std::string_view path) const { return origin() + std::string(path); }

namespace {

// The pattern repeats with a period that is no power of two, so equal blocks are rare.
constexpr size_t kPatternPeriod = 1'000'003;

const std::string& pattern_period() {
    static const std::string period = [] {
        std::string bytes(kPatternPeriod, '\0');
        // Each byte is the low byte of a 32-bit xorshift step from a fixed seed, so the period is
        // the same in every run and every process.
        std::uint32_t state = 2463534242u;
        for (char& c : bytes) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            c = static_cast<char>(state & 0xFF);
        }
        return bytes;
    }();
    return period;
}

}  // namespace

std::string pattern_bytes(std::uint64_t offset, size_t size) {
    const std::string& period = pattern_period();
    std::string out;
    out.reserve(size);
    size_t at = static_cast<size_t>(offset % kPatternPeriod);
    while (out.size() < size) {
        // Copies up to the period's end, then wraps to its start; an offset of 1'000'005 starts at
        // byte 2 of the period.
        const size_t n = std::min(size - out.size(), kPatternPeriod - at);
        out.append(period, at, n);
        at = 0;
    }
    return out;
}

void answer_with_pattern(httplib::Response& response, std::uint64_t size, std::string content_type,
                         bool chunked) {
    static constexpr size_t kPiece = 64 * 1024;
    auto provide = [size](size_t offset, httplib::DataSink& sink) {
        // A chunked answer has no length, so it ends only when done() is called here.
        if (offset >= size) {
            sink.done();
            return true;
        }
        // Straight from the pattern's period, without a copy.
        const size_t at = static_cast<size_t>(offset % kPatternPeriod);
        // A write stops at the piece size, at the bytes still owed, or at the period's end, since
        // the period is one contiguous string. At offset 999'995 only 8 bytes go out, and the next
        // call starts again at byte 0.
        const size_t n = static_cast<size_t>(
            std::min<std::uint64_t>({kPiece, size - offset, kPatternPeriod - at}));
        return sink.write(pattern_period().data() + at, n);
    };
    if (chunked) {
        response.set_chunked_content_provider(
            content_type, [provide](size_t offset, httplib::DataSink& sink) { return provide(offset, sink); });
    } else {
        response.set_content_provider(
            size, content_type,
            [provide](size_t offset, size_t, httplib::DataSink& sink) { return provide(offset, sink); });
    }
}

}  // namespace parvel::test
