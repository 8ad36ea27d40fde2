// http_probe against servers on 127.0.0.1: what reaches the server (method, headers, body),
// what comes back (any status, the 2 MiB cut, lossy text), redirects, and exchanges that fail.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "http_probe/http_probe.hpp"
#include "kit/error.hpp"
#include "support/command_error.hpp"
#include "support/loopback_http_server.hpp"
#include "support/shell_fixture.hpp"
#include "support/test_env.hpp"

namespace parvel {
namespace {
using namespace std::chrono_literals;

// 2,097,152 bytes: the size at which the tests below expect the body to be cut.
constexpr size_t kTwoMiB = 2 * 1024 * 1024;

// What the echo route saw, as JSON: {"method", "headers": [[name, value]...], "body"}.
void echo(const httplib::Request& req, httplib::Response& res) {
    // The server library adds its connection details to the request's headers. Those four entries
    // are left out so only the headers that came over the wire are echoed, in order and with any
    // repeats.
    Json headers = Json::array();
    for (const auto& [name, value] : req.headers) {
        if (name != "REMOTE_ADDR" && name != "REMOTE_PORT" && name != "LOCAL_ADDR" &&
            name != "LOCAL_PORT") {
            headers.push_back(Json::array({name, value}));
        }
    }
    res.set_content(
        to_json_text(Json{{"method", req.method}, {"headers", headers}, {"body", req.body}}),
        "application/json");
}

// Every route shares the one echo handler, so each method the probe sends can be checked the same
// way.
void add_echo(httplib::Server& s, const std::string& path) {
    s.Get(path, echo);
    s.Post(path, echo);
    s.Put(path, echo);
    s.Patch(path, echo);
    s.Delete(path, echo);
    s.Options(path, echo);
}

// The values the echo saw under exactly `name`, in order.
std::vector<std::string> seen(const HttpProbeResponse& r, std::string_view name) {
    std::vector<std::string> values;
    const Json echoed = Json::parse(r.body);
    for (const auto& h : echoed["headers"]) {
        if (h[0].get<std::string>() == name) values.push_back(h[1].get<std::string>());
    }
    return values;
}

// Gives the message of the error http_probe is expected to raise.
std::string error_of(const HttpProbeRequest& request, HttpProbeLimits limits = {}) {
    return test::error_of([&] { http_probe(request, limits); });
}

// A port with a listening socket that nobody ever answers on.
class SilentListener {
  public:
    SilentListener() {
        // The address is zero-filled, so the socket is bound to port 0 and the kernel picks a free
        // port. getsockname() then reads that port back.
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        // With listen() active, the kernel completes connections into the backlog, but nothing
        // ever accepts or replies. A request therefore connects and then waits until its time
        // limit ends it.
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&addr), len) != 0 || ::listen(fd_, 8) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
            throw std::runtime_error("cannot listen on a loopback port");
        }
        port_ = ntohs(addr.sin_port);
    }
    ~SilentListener() { close(); }
    // Calling this twice is harmless because fd_ is reset to -1. Once closed, the port refuses
    // connections.
    void close() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

  private:
    int fd_ = -1;
    int port_ = 0;
};

class HttpProbeLoopback : public ::testing::Test {
  protected:
    // /stalls sends one piece and then blocks until `finished`, /closes-early sends less than it
    // announces, and the two redirects point at the same server and at `other` (a different port,
    // so a different origin).
    void SetUp() override {
        auto& r = server.routes();
        add_echo(r, "/echo");
        r.Get(R"(/status/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            // The route answers with whatever status its path names and a small page that names
            // that status.
            res.status = std::stoi(req.matches[1]);
            res.set_content("<h1>page for " + std::string(req.matches[1]) + "</h1>", "text/html");
        });
        r.Get("/text", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content(text_body, "text/plain");
        });
        r.Get("/stalls", [this](const httplib::Request&, httplib::Response& res) {
            // A type the server does not compress, so the first piece leaves at once.
            res.set_chunked_content_provider("application/octet-stream",
                                             [this](size_t offset, httplib::DataSink& sink) {
                                                 // The first call sends 7 bytes. The loop then holds
                                                 // the connection open until TearDown sets
                                                 // `finished`, so the server thread can stop.
                                                 if (offset == 0) return sink.write("partial", 7);
                                                 while (!finished) std::this_thread::sleep_for(5ms);
                                                 return false;
                                             });
        });
        r.Get("/closes-early", [](const httplib::Request&, httplib::Response& res) {
            // Announces 50 KB and closes the connection after 20 KB of it.
            res.set_content_provider(50 * 1024, "application/octet-stream",
                                     [](size_t offset, size_t, httplib::DataSink& sink) {
                                         // Returning false after 20 KB ends the response 30 KB
                                         // short of its declared length.
                                         if (offset > 0) return false;
                                         const std::string part(20 * 1024, 'p');
                                         return sink.write(part.data(), part.size());
                                     });
        });
        r.Get("/to-echo", [this](const httplib::Request&, httplib::Response& res) {
            res.set_redirect(server.url("/echo"), 302);
        });
        r.Post("/to-other", [this](const httplib::Request&, httplib::Response& res) {
            res.set_redirect(other.url("/echo"), 307);
        });
        server.start();
        add_echo(other.routes(), "/echo");
        other.start();
    }
    // Without this, the /stalls provider would keep spinning and the server could not shut down.
    void TearDown() override { finished = true; }

    HttpProbeResponse probe(std::string method, std::string path,
                            std::vector<HttpProbeHeader> headers = {},
                            std::optional<std::string> body = std::nullopt) {
        return http_probe(
            {server.url(path), std::move(method), std::move(headers), std::move(body)});
    }

    test::LoopbackHttpServer server;
    test::LoopbackHttpServer other;
    std::string text_body;
    std::atomic<bool> finished{false};
};

TEST_F(HttpProbeLoopback, SendsTheMethodTheHeadersAndTheBody) {
    // The method is trimmed and uppercased, and a body is sent with it.
    const HttpProbeResponse r = probe(" post ", "/echo",
                                      {{"Authorization", "Bearer one"},
                                       {"X-Trace", "1"},
                                       {"Authorization", "Bearer two"},
                                       {"X-Trace", "2"},
                                       {"x-trace", "3"},
                                       {"  ", "blank name"},
                                       {"X-Dropped", "line feed at the end\n"},
                                       {"Content-Type", "  application/json  "}},
                                      R"({"q":"你好"})");
    ASSERT_EQ(r.status, 200);
    EXPECT_TRUE(r.ok);
    const Json seen_json = Json::parse(r.body);
    EXPECT_EQ(seen_json["method"], "POST");
    EXPECT_EQ(seen_json["body"], R"({"q":"你好"})");
    // Repeats of Authorization collapse to the last value, while repeats of X-Trace are all sent.
    // A different case counts as a different name.
    EXPECT_EQ(seen(r, "Authorization"), std::vector<std::string>{"Bearer two"});
    EXPECT_EQ(seen(r, "X-Trace"), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(seen(r, "x-trace"), std::vector<std::string>{"3"});
    // A header whose name is blank, or whose value holds a line feed, is left out of the request.
    EXPECT_TRUE(seen(r, "X-Dropped").empty());
    EXPECT_EQ(seen(r, "Content-Type"), std::vector<std::string>{"application/json"});
    // {"q":"你好"} is 14 bytes: 6 before the Chinese, 6 for its two three-byte characters, and 2
    // after.
    EXPECT_EQ(seen(r, "Content-Length"), std::vector<std::string>{"14"});
}

// No Content-Type is added when the caller gives none, whichever of these methods carries the
// body.
TEST_F(HttpProbeLoopback, BodyWithoutAContentTypeGoesWithoutOne) {
    for (const char* method : {"POST", "PUT", "PATCH"}) {
        SCOPED_TRACE(method);
        const HttpProbeResponse r = probe(method, "/echo", {{"X-Trace", "1"}}, "a=1");
        EXPECT_EQ(Json::parse(r.body)["body"], "a=1");
        EXPECT_TRUE(seen(r, "Content-Type").empty());
    }
}

// An empty method becomes GET, and methods are uppercased whatever their case. A body that is
// empty or absent sends no content and no Transfer-Encoding.
TEST_F(HttpProbeLoopback, EmptyNullAndAbsentBodiesSendNoContent) {
    const struct {
        std::string method;
        std::string seen_method;
    } methods[] = {{"", "GET"}, {"Patch", "PATCH"}, {"delete", "DELETE"}};
    for (const auto& m : methods) {
        for (const auto& body : {std::optional<std::string>(""), std::optional<std::string>()}) {
            SCOPED_TRACE(m.method);
            const HttpProbeResponse r = probe(m.method, "/echo", {}, body);
            EXPECT_EQ(Json::parse(r.body)["method"], m.seen_method);
            EXPECT_EQ(Json::parse(r.body)["body"], "");
            EXPECT_TRUE(seen(r, "Transfer-Encoding").empty());
        }
    }
    // Through the command: a null body, and the answer's JSON shape.
    test::ShellFixture f;
    // Through the command, "body": null works like an absent body, and a body that was not cut
    // gives "truncated": null.
    const Answer a = f.call(
        "http_probe",
        to_json_text(Json{
            {"req", {{"url", server.url("/status/201")}, {"method", "get"}, {"body", nullptr}}}}));
    EXPECT_EQ(a.text,
              R"({"status":201,"ok":true,"body":"<h1>page for 201</h1>","truncated":null})");
}

TEST_F(HttpProbeLoopback, AddressWithCapitalSchemeAndBlanksAroundIsUsed) {
    // The scheme is matched regardless of case. An ideographic space before the address and a
    // no-break space after it are trimmed, and an empty method means GET.
    const HttpProbeResponse r = http_probe(
        {"\u3000 HTTP://127.0.0.1:" + std::to_string(server.port()) + "/echo \u00a0", "", {}, {}});
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(Json::parse(r.body)["method"], "GET");
}

// A HEAD answer gives an empty body.
TEST_F(HttpProbeLoopback, HeadAnswersWithoutWaitingForContent) {
    const HttpProbeResponse r = probe("head", "/echo");
    EXPECT_EQ(r.status, 200);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.body, "");
}

// Only 2xx is ok, but every status returns normally with its page; 204 carries no content.
TEST_F(HttpProbeLoopback, EveryStatusIsAnAnswerWithItsPage) {
    const struct {
        int status;
        bool ok;
    } cases[] = {{200, true},  {204, true},  {299, true}, {300, false},
                 {404, false}, {500, false}, {503, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        const HttpProbeResponse r = probe("GET", "/status/" + std::to_string(c.status));
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.ok, c.ok);
        EXPECT_EQ(r.body,
                  c.status == 204 ? "" : "<h1>page for " + std::to_string(c.status) + "</h1>");
    }
}

// Exactly 2 MiB is not cut, and anything over it is cut to 2 MiB. In the fourth case the limit
// keeps only the first byte of 中, which decodes to one U+FFFD (three bytes), so the body is 2 MiB
// + 2 bytes. Each invalid byte, and a dangling two-byte prefix at the end, becomes a single
// U+FFFD.
TEST_F(HttpProbeLoopback, ContentIsCutAt2MiBAndDecodedLossily) {
    const std::string replacement = "\uFFFD";
    const struct {
        std::string served;
        std::string body;
        HttpProbeCut cut;
    } cases[] = {
        {std::string(kTwoMiB, 'a'), std::string(kTwoMiB, 'a'), HttpProbeCut::None},
        {std::string(kTwoMiB + 1, 'b'), std::string(kTwoMiB, 'b'), HttpProbeCut::Limit},
        {std::string(3 * 1024 * 1024, 'b'), std::string(kTwoMiB, 'b'), HttpProbeCut::Limit},
        // The limit cuts a three-byte character after its first byte.
        {std::string(kTwoMiB - 1, 'c') + "中文", std::string(kTwoMiB - 1, 'c') + replacement,
         HttpProbeCut::Limit},
        {"ok \xff\xfe done \xe4\xb8", "ok " + replacement + replacement + " done " + replacement,
         HttpProbeCut::None},
        {"", "", HttpProbeCut::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.served.size());
        text_body = c.served;
        const HttpProbeResponse r = probe("GET", "/text");
        EXPECT_EQ(r.status, 200);
        // Comparing sizes first, then using EXPECT_TRUE for equality, keeps a multi-megabyte body
        // out of the failure message.
        EXPECT_EQ(r.body.size(), c.body.size());
        EXPECT_TRUE(r.body == c.body);
        EXPECT_EQ(r.cut, c.cut);
    }
    text_body = std::string(3 * 1024 * 1024, 'b');
    // A cut at the limit is reported as {"reason":"limit"} with no error text.
    EXPECT_EQ(http_probe_response_json(probe("GET", "/text"))["truncated"],
              Json({{"reason", "limit"}}));
}

TEST_F(HttpProbeLoopback, ReadErrorKeepsTheContentReadSoFarAndSaysItIsCut) {
    const struct {
        std::string path;
        std::string body;
    } cases[] = {
        // The time limit ends the stalled read; the head and the first piece arrive well before it.
        {"/stalls", "partial"},
        {"/closes-early", std::string(20 * 1024, 'p')},
    };
    // When a read fails, the probe still gives the status and the bytes read so far, marks the
    // body as cut for reading, and reports the read error's text in the JSON.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // A one-second limit ends the /stalls read. /closes-early fails on its own when the
        // connection closes short.
        const HttpProbeResponse r = http_probe({server.url(c.path), "GET", {}, {}},
                                               HttpProbeLimits{std::chrono::seconds(1)});
        EXPECT_EQ(r.status, 200);
        EXPECT_TRUE(r.ok);
        EXPECT_TRUE(r.body == c.body) << r.body.size();
        EXPECT_EQ(r.cut, HttpProbeCut::Read);
        EXPECT_FALSE(r.read_error.empty());
        const Json truncated = http_probe_response_json(r)["truncated"];
        EXPECT_EQ(truncated["reason"], "read");
        EXPECT_EQ(truncated["error"], r.read_error);
    }
}

// A 302 on the same origin carries Authorization and X-Api-Key on to the next request. A 307 to
// another port keeps the method and body but drops both of those headers.
TEST_F(HttpProbeLoopback, RedirectsCarryTheHeadersOnlyWithinTheOrigin) {
    const std::vector<HttpProbeHeader> secrets{{"Authorization", "Bearer key"}, {"X-Api-Key", "k"}};

    const HttpProbeResponse same = probe("GET", "/to-echo", secrets);
    EXPECT_EQ(same.status, 200);
    EXPECT_EQ(seen(same, "Authorization"), std::vector<std::string>{"Bearer key"});
    EXPECT_EQ(seen(same, "X-Api-Key"), std::vector<std::string>{"k"});

    const HttpProbeResponse moved = probe("POST", "/to-other", secrets, "payload");
    EXPECT_EQ(moved.status, 200);
    EXPECT_EQ(Json::parse(moved.body)["method"], "POST");  // 307 keeps method and content
    EXPECT_EQ(Json::parse(moved.body)["body"], "payload");
    EXPECT_TRUE(seen(moved, "Authorization").empty());
    EXPECT_TRUE(seen(moved, "X-Api-Key").empty());
}

// A refused connection, a listener that never answers within 300 ms, and a name under the reserved
// .invalid domain that does not resolve all raise an error with the same prefix.
TEST_F(HttpProbeLoopback, ExchangesWithoutAnAnswerFail) {
    SilentListener closed;
    const std::string closed_url = closed.url();
    // Closing the socket first means the URL's port now refuses connections.
    closed.close();
    EXPECT_TRUE(error_of({closed_url, "GET", {}, {}}).starts_with("请求失败: "))
        << error_of({closed_url, "GET", {}, {}});

    SilentListener silent;
    const std::string stalled =
        error_of({silent.url(), "GET", {}, {}}, HttpProbeLimits{std::chrono::milliseconds(300)});
    EXPECT_TRUE(stalled.starts_with("请求失败: ")) << stalled;

    EXPECT_TRUE(error_of({"http://nonexistent.invalid/", "GET", {}, {}}).starts_with("请求失败: "));
}

}  // namespace
}  // namespace parvel
