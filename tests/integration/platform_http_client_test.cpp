#include "platform/http_client.hpp"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "support/deflate.hpp"
#include "support/loopback_http_server.hpp"

namespace parvel::platform {
namespace {

using test::LoopbackHttpServer;

// Only the URL and a 20-second timeout are set, and every other field keeps HttpRequest's
// defaults, which the GET routes below accept. The long timeout keeps a slow machine from failing
// a test by timeout. Only the stall test shortens it.
HttpRequest get(std::string url) {
    HttpRequest request;
    request.url = std::move(url);
    request.timeout = std::chrono::seconds(20);
    return request;
}

// Serves /hop/<n> as a redirect to /hop/<n-1>, and /hop/0 as the content.
void add_redirect_chain(LoopbackHttpServer& server, int status = 302) {
    // The regex admits only digits, so std::stoi always gets a number. /hop/2 answers 302 to
    // /hop/1, which answers 302 to /hop/0, which answers 200 "arrived". So /hop/n costs exactly n
    // redirects.
    server.routes().Get(R"(/hop/(\d+))",
                        [status](const httplib::Request& req, httplib::Response& res) {
                            const int n = std::stoi(req.matches[1]);
                            if (n == 0) {
                                res.set_content("arrived", "text/plain");
                                return;
                            }
                            res.status = status;
                            res.set_header("Location", "/hop/" + std::to_string(n - 1));
                            // Each redirect carries a body of its own, so a test can check that
                            // redirect bodies never reach the final content.
                            res.set_content("a redirect's own body", "text/plain");
                        });
}

TEST(HttpClient, FetchesBodyStatusAndHeaders) {
    LoopbackHttpServer server;
    // The handler echoes the Accept and Accept-Encoding headers it received back as response
    // headers, so the test can see the client's defaults.
    server.routes().Get("/fixed", [](const httplib::Request& req, httplib::Response& res) {
        res.set_header("X-Seen-Accept", req.get_header_value("Accept"));
        res.set_header("X-Seen-Encoding", req.get_header_value("Accept-Encoding"));
        // The type is not text, so the server sends the body as is even though the client offers
        // gzip.
        res.set_content("hello body", "image/png");
    });
    server.start();

    const HttpResponse r = http_fetch(get(server.url("/fixed")));
    ASSERT_TRUE(r.ok()) << r.failure->description;
    EXPECT_EQ(r.head.status, 200);
    EXPECT_EQ(r.body, "hello body");
    EXPECT_EQ(r.head.url, server.url("/fixed"));
    EXPECT_EQ(r.head.redirects, 0);
    // Header lookup ignores case: "CONTENT-TYPE" finds Content-Type. An absent header yields an
    // empty optional.
    EXPECT_EQ(r.head.header("CONTENT-TYPE"), "image/png");
    EXPECT_EQ(r.head.header("x-seen-accept"), "*/*");
    EXPECT_EQ(r.head.header("x-seen-encoding"), "gzip");
    EXPECT_FALSE(r.head.header("x-absent").has_value());
}

TEST(HttpClient, SendsMethodHeadersAndBody) {
    LoopbackHttpServer server;
    server.routes().Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
        res.set_content(req.get_header_value("X-Token") + "|" + req.body, "text/plain");
    });
    server.start();

    HttpRequest request = get(server.url("/echo"));
    request.method = "POST";
    request.headers = {{"X-Token", "t1"}, {"Content-Type", "application/octet-stream"}};
    // The explicit length keeps the embedded NUL: 7 bytes of "payload", 1 NUL and 8 of "with nul"
    // make 16. The echo shows the body is sent by length, not as a C string.
    request.body = std::string("payload\0with nul", 16);
    const HttpResponse r = http_fetch(request);
    ASSERT_TRUE(r.ok()) << r.failure->description;
    EXPECT_EQ(r.body, "t1|" + request.body);
}

TEST(HttpClient, DecodesGzipAndLimitsTheDecodedBytes) {
    const std::string plain = test::pattern_bytes(0, 200'000);
    LoopbackHttpServer server;
    server.routes().Get("/gz", [&plain](const httplib::Request&, httplib::Response& res) {
        res.set_header("Content-Encoding", "gzip");
        res.set_content(test::gzip_compress(plain), "application/octet-stream");
    });
    server.start();

    const HttpResponse whole = http_fetch(get(server.url("/gz")));
    ASSERT_TRUE(whole.ok()) << whole.failure->description;
    EXPECT_EQ(whole.body, plain);

    HttpRequest limited = get(server.url("/gz"));
    // The limit is 199,999, one byte below the decoded size. The compressed body is far smaller,
    // so only a limit counted on decoded bytes can trip here.
    limited.max_body_bytes = plain.size() - 1;  // the compressed size is far below this
    const HttpResponse cut = http_fetch(limited);
    ASSERT_FALSE(cut.ok());
    EXPECT_EQ(cut.failure->kind, HttpErrorKind::BodyTooLarge);
    // Exceeding the limit is reported at the Body stage, after the head was accepted.
    EXPECT_EQ(cut.failure->stage, HttpStage::Body);
}

TEST(HttpClient, BodyLimitAcceptsExactlyTheLimit) {
    LoopbackHttpServer server;
    server.routes().Get("/sized", [](const httplib::Request&, httplib::Response& res) {
        // The two routes differ only in the last argument to answer_with_pattern, so the limit is
        // checked both with and without chunked transfer.
        test::answer_with_pattern(res, 100'000);
    });
    server.routes().Get("/chunked", [](const httplib::Request&, httplib::Response& res) {
        test::answer_with_pattern(res, 100'000, "application/octet-stream", true);
    });
    server.start();

    // The limit is inclusive. A body of exactly 100,000 bytes passes, and one byte less of
    // allowance fails with BodyTooLarge.
    for (const char* path : {"/sized", "/chunked"}) {
        HttpRequest request = get(server.url(path));
        request.max_body_bytes = 100'000;
        EXPECT_TRUE(http_fetch(request).ok()) << path;
        request.max_body_bytes = 99'999;
        const HttpResponse over = http_fetch(request);
        ASSERT_FALSE(over.ok()) << path;
        EXPECT_EQ(over.failure->kind, HttpErrorKind::BodyTooLarge) << path;
    }
}

TEST(HttpClient, StreamsChunkedAndDrippedBodiesInOrder) {
    LoopbackHttpServer server;
    server.routes().Get("/chunked", [](const httplib::Request&, httplib::Response& res) {
        test::answer_with_pattern(res, 1'000'000, "application/octet-stream", true);
    });
    server.routes().Get("/drip", [](const httplib::Request&, httplib::Response& res) {
        // Not a text type: the server would gzip text and send it in one piece at the end.
        res.set_chunked_content_provider(
            "application/octet-stream", [](size_t offset, httplib::DataSink& sink) {
                // offset counts the bytes already written. Each write adds 2, so the provider
                // writes at offsets 0, 2, …, 18, ten writes in all, and stops at 20. Because
                // offset is always even, every write sends "ab", which is why the expected body is
                // "ab" ten times.
                if (offset >= 20) {
                    sink.done();
                    return true;
                }
                // The 5 ms pause between writes makes the pieces arrive separately, so pieces > 1
                // shows the client hands data over as it comes rather than at the end.
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                return sink.write(offset % 2 == 0 ? "ab" : "cd", 2);
            });
    });
    server.start();

    std::string streamed;
    size_t pieces = 0;
    HttpReceiver receiver;
    // Returning true keeps the transfer going, and a false return aborts it, as the next test
    // shows. Pieces must arrive in order for the concatenation to equal the pattern.
    receiver.on_data = [&](std::span<const std::uint8_t> piece) {
        streamed.append(reinterpret_cast<const char*>(piece.data()), piece.size());
        ++pieces;
        return true;
    };
    ASSERT_TRUE(http_send(get(server.url("/chunked")), receiver).ok());
    EXPECT_EQ(streamed, test::pattern_bytes(0, 1'000'000));

    // The receiver captures these by reference and is reused for the second request, so both are
    // reset first.
    streamed.clear();
    pieces = 0;
    ASSERT_TRUE(http_send(get(server.url("/drip")), receiver).ok());
    EXPECT_EQ(streamed, "abababababababababab");
    EXPECT_GT(pieces, 1u);
}

TEST(HttpClient, ReceiverCanStopBeforeOrDuringTheBody) {
    LoopbackHttpServer server;
    server.routes().Get("/big", [](const httplib::Request&, httplib::Response& res) {
        test::answer_with_pattern(res, 10'000'000);
    });
    server.start();

    HttpReceiver at_head;
    // on_head returns false for a 200, so the exchange stops right after the head. The head is
    // still filled in, which is why status reads 200.
    at_head.on_head = [](const HttpResponseHead& head) { return head.status != 200; };
    const HttpExchange stopped = http_send(get(server.url("/big")), at_head);
    ASSERT_FALSE(stopped.ok());
    EXPECT_EQ(stopped.failure->kind, HttpErrorKind::Aborted);
    EXPECT_EQ(stopped.head.status, 200);

    size_t received = 0;
    HttpReceiver midway;
    // on_data keeps returning true until 100,000 bytes have been counted. received < 10,000,000
    // then shows the transfer really ended early, at the Body stage.
    midway.on_data = [&received](std::span<const std::uint8_t> piece) {
        received += piece.size();
        return received < 100'000;
    };
    const HttpExchange cut = http_send(get(server.url("/big")), midway);
    ASSERT_FALSE(cut.ok());
    EXPECT_EQ(cut.failure->kind, HttpErrorKind::Aborted);
    EXPECT_EQ(cut.failure->stage, HttpStage::Body);
    EXPECT_LT(received, 10'000'000u);
}

TEST(HttpClient, ErrorStatusesAreHandedOverWithTheirBody) {
    LoopbackHttpServer server;
    server.routes().Get(
        R"(/status/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            res.status = std::stoi(req.matches[1]);
            res.set_content("status body " + std::string(req.matches[1]), "text/plain");
        });
    server.start();

    // Error statuses are not transport failures. ok() stays true, the server's body is delivered,
    // and http_status_failure formats "<url>: status code <n>".
    for (const int status : {400, 404, 500, 503}) {
        const HttpResponse r = http_fetch(get(server.url("/status/" + std::to_string(status))));
        ASSERT_TRUE(r.ok()) << r.failure->description;
        EXPECT_EQ(r.head.status, status);
        EXPECT_EQ(r.body, "status body " + std::to_string(status));
        EXPECT_EQ(http_status_failure(r.head), server.url("/status/" + std::to_string(status)) +
                                                   ": status code " + std::to_string(status));
    }
}

TEST(HttpClient, FollowsFourRedirectsAndFailsOnTheFifth) {
    LoopbackHttpServer server;
    add_redirect_chain(server);
    server.start();

    // /hop/4 needs four redirects and lands. /hop/5 needs five and fails with TooManyRedirects at
    // the Request stage.
    const HttpResponse four = http_fetch(get(server.url("/hop/4")));
    ASSERT_TRUE(four.ok()) << four.failure->description;
    EXPECT_EQ(four.body, "arrived");  // no redirect body leaks into the content
    EXPECT_EQ(four.head.redirects, 4);
    // head.url is where the chain ended, and first_url is the URL that was requested.
    EXPECT_EQ(four.head.url, server.url("/hop/0"));
    EXPECT_EQ(four.head.first_url, server.url("/hop/4"));

    const HttpResponse five = http_fetch(get(server.url("/hop/5")));
    ASSERT_FALSE(five.ok());
    EXPECT_EQ(five.failure->kind, HttpErrorKind::TooManyRedirects);
    EXPECT_EQ(five.failure->stage, HttpStage::Request);
    EXPECT_EQ(five.failure->description, "Too Many Redirects: reached max redirects (5)");
}

TEST(HttpClient, StatusFailureNamesTheFirstUrlAfterRedirects) {
    LoopbackHttpServer server;
    server.routes().Get("/moved", [](const httplib::Request&, httplib::Response& res) {
        // /missing has no route, so the redirect ends in the server's 404.
        res.set_redirect("/missing", 301);
    });
    server.start();

    const HttpResponse r = http_fetch(get(server.url("/moved")));
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.head.status, 404);
    // After a redirect, the message names the final URL and adds the first one in "(redirected
    // from …)".
    EXPECT_EQ(http_status_failure(r.head), server.url("/missing") +
                                               ": status code 404 (redirected from " +
                                               server.url("/moved") + ")");
}

TEST(HttpClient, RedirectWithoutLocationIsTheFinalAnswer) {
    LoopbackHttpServer server;
    // A 302 with no Location header is not followed. It comes back as the final response with its
    // own body.
    server.routes().Get("/bare", [](const httplib::Request&, httplib::Response& res) {
        res.status = 302;
        res.set_content("no location", "text/plain");
    });
    server.start();

    const HttpResponse r = http_fetch(get(server.url("/bare")));
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.head.status, 302);
    EXPECT_EQ(r.body, "no location");
}

TEST(HttpClient, RedirectHookSeesEachHopAndMayDropHeadersOrStop) {
    // Two servers listen on different ports, so the redirect crosses to another origin.
    LoopbackHttpServer target;
    target.routes().Get("/land", [](const httplib::Request& req, httplib::Response& res) {
        res.set_content("token=" + req.get_header_value("X-Token"), "text/plain");
    });
    target.start();
    LoopbackHttpServer origin;
    origin.routes().Get("/away", [&target](const httplib::Request&, httplib::Response& res) {
        res.set_redirect(target.url("/land"), 307);
    });
    origin.start();

    HttpRequest request = get(origin.url("/away"));
    request.headers = {{"X-Token", "secret"}};
    std::vector<std::string> hops;
    // The hook runs once per hop and gets the source URL, the target URL and the status. It may
    // edit the next request before it is sent.
    request.on_redirect = [&](const RedirectHop& hop, HttpRequest& next) {
        hops.push_back(hop.from + " -> " + hop.to + " " + std::to_string(hop.status));
        next.headers.clear();  // another origin: the token stays home
        return true;
    };
    const HttpResponse followed = http_fetch(request);
    ASSERT_TRUE(followed.ok()) << followed.failure->description;
    // "token=" with nothing after it shows the cleared headers reached the target.
    EXPECT_EQ(followed.body, "token=");
    ASSERT_EQ(hops.size(), 1u);
    EXPECT_EQ(hops[0], origin.url("/away") + " -> " + target.url("/land") + " 307");

    // Returning false stops at the redirect itself, so the 307 becomes the final answer. The
    // target's request count stays at 1, the one made by the first fetch.
    request.on_redirect = [](const RedirectHop&, HttpRequest&) { return false; };
    const HttpResponse kept = http_fetch(request);
    ASSERT_TRUE(kept.ok());
    EXPECT_EQ(kept.head.status, 307);
    EXPECT_EQ(target.request_count(), 1u);
}

TEST(HttpClient, SeeOtherTurnsAPostIntoAGet) {
    LoopbackHttpServer server;
    server.routes().Post("/form", [](const httplib::Request&, httplib::Response& res) {
        res.set_redirect("/result", 303);
    });
    server.routes().Get("/result", [](const httplib::Request& req, httplib::Response& res) {
        res.set_content("got " + req.method + " with " + std::to_string(req.body.size()),
                        "text/plain");
    });
    server.start();

    HttpRequest request = get(server.url("/form"));
    request.method = "POST";
    request.body = "x=1";
    // The 303 turns the POST into a GET and drops the body, so /result sees method GET and a body
    // of 0 bytes.
    const HttpResponse r = http_fetch(request);
    ASSERT_TRUE(r.ok()) << r.failure->description;
    EXPECT_EQ(r.body, "got GET with 0");
}

TEST(HttpClient, SpeaksOnlyHttpAndHttps) {
    LoopbackHttpServer server;
    server.routes().Get("/to-file", [](const httplib::Request&, httplib::Response& res) {
        // The redirect target uses a non-HTTP scheme. The scheme check therefore applies to
        // redirect targets as well as to the URL first requested.
        res.set_redirect("file:///etc/passwd", 302);
    });
    server.start();

    struct Case {
        std::string url;
        HttpErrorKind kind;
    };
    const std::vector<Case> cases = {
        {"file:///etc/passwd", HttpErrorKind::UnknownScheme},
        {"ftp://127.0.0.1/x", HttpErrorKind::UnknownScheme},
        {"gopher://127.0.0.1/", HttpErrorKind::UnknownScheme},
        {server.url("/to-file"), HttpErrorKind::UnknownScheme},
        {"", HttpErrorKind::BadUrl},
        {"http://", HttpErrorKind::BadUrl},
        {"no scheme at all", HttpErrorKind::BadUrl},
    };
    // Every case fails before any exchange, at the Request stage. Unsupported schemes give
    // UnknownScheme, and URLs that cannot be parsed give BadUrl.
    for (const auto& c : cases) {
        const HttpResponse r = http_fetch(get(c.url));
        ASSERT_FALSE(r.ok()) << c.url;
        EXPECT_EQ(r.failure->kind, c.kind) << c.url << ": " << r.failure->description;
        EXPECT_EQ(r.failure->stage, HttpStage::Request) << c.url;
    }
    EXPECT_EQ(http_fetch(get("ftp://127.0.0.1/x")).failure->description,
              "ftp://127.0.0.1/x: Unknown Scheme: scheme \"ftp\" is not supported");
}

TEST(HttpClient, ConnectionFailuresNameTheUrl) {
    // A port that was just in use and is closed now.
    int closed_port = 0;
    {
        // The server is destroyed at the end of this block, so its port is no longer listening
        // when the fetch runs.
        LoopbackHttpServer gone;
        gone.start();
        closed_port = gone.port();
    }
    const std::string url = "http://127.0.0.1:" + std::to_string(closed_port) + "/";
    const HttpResponse r = http_fetch(get(url));
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.failure->kind, HttpErrorKind::ConnectionFailed);
    // Only the prefix is fixed. The rest of the description comes from the connection error.
    EXPECT_TRUE(r.failure->description.starts_with(url + ": Connection Failed: "))
        << r.failure->description;
}

// A body that stalls after its first bytes until the test lets it go.
class StalledBody {
  public:
    // The flag is set under the mutex before notifying, so a waiter cannot miss it.
    void release() {
        std::lock_guard lock(mutex_);
        released_ = true;
        cv_.notify_all();
    }
    void wait() {
        std::unique_lock lock(mutex_);
        // The predicate covers spurious wakeups and a release() that happens before wait() is
        // called.
        cv_.wait(lock, [this] { return released_; });
    }

  private:
    std::mutex mutex_;
    std::condition_variable cv_;
    bool released_ = false;
};

TEST(HttpClient, OverallTimeoutEndsAStalledBodyAsABodyFailure) {
    StalledBody stall;
    LoopbackHttpServer server;
    server.routes().Get("/stall", [&stall](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider("application/octet-stream",
                                         [&stall](size_t offset, httplib::DataSink& sink) {
                                             // The first call sends 5 bytes, so the head and the
                                             // start of the body arrive. Every later call blocks
                                             // in wait() until release().
                                             if (offset == 0) return sink.write("first", 5);
                                             stall.wait();
                                             sink.done();
                                             return true;
                                         });
    });
    server.start();

    HttpRequest request = get(server.url("/stall"));
    // 300 ms ends the request while the body is stalled, long after the head arrived.
    request.timeout = std::chrono::milliseconds(300);
    const HttpResponse r = http_fetch(request);
    // Released only after the fetch returns. This lets the provider blocked in wait() finish
    // before server, and then stall, go out of scope.
    stall.release();
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.failure->stage, HttpStage::Body);
    // Status 200 shows the head was received before the timeout hit the body.
    EXPECT_EQ(r.head.status, 200);
    EXPECT_FALSE(r.failure->description.empty());
}

}  // namespace
}  // namespace parvel::platform
