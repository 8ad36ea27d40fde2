// http_probe without a network: the address check, the method, the headers and what is refused
// before anything is sent, the redirect policy, and the argument errors.
#include "http_probe/http_probe.hpp"

#include <gtest/gtest.h>

#include "http_probe/probe_request.hpp"
#include "http_probe/redirect_policy.hpp"
#include "kit/error.hpp"
#include "support/command_error.hpp"
#include "support/shell_fixture.hpp"
#include "support/test_env.hpp"

namespace parvel {
namespace {

TEST(HttpProbeRequest, OnlyHttpAndHttpsAddressesAreTried) {
    for (const char* url : {"", "   ", "\u3000", "ftp://example.com/", "http:/example.com",
                            "https:example.com", "mailto:a@example.com", "//example.com"}) {
        SCOPED_TRACE(url);
        EXPECT_EQ(test::error_of([&] { http_probe({url, "GET", {}, {}}); }), "只支持 http / https 地址");
    }
    // Passes the check; the client cannot use it.
    EXPECT_TRUE(test::error_of([] { http_probe({"http://", "GET", {}, {}}); }).starts_with("请求失败: "));
    // The scheme in capitals and white space around pass; the letters stay as written.
    const auto request =
        probe_client_request({"\u3000 HTTPS://Example.COM/Path \u00a0", "", {}, {}});
    // The address is trimmed of Unicode white space, the ideographic and no-break spaces included.
    // The upper-case scheme is accepted, and neither the scheme nor the host is lower-cased in
    // what the client receives.
    EXPECT_EQ(request.url, "HTTPS://Example.COM/Path");
}

// An empty or blank method becomes GET. Any other method is trimmed of Unicode white space, with
// CR LF at the ends counting as white space, and then upper-cased. The hyphen in "m-search" is a
// legal method character.
TEST(HttpProbeRequest, MethodIsTrimmedAndUpperCasedOrRefused) {
    const struct {
        std::string given;
        std::string sent;
    } cases[] = {
        {"", "GET"},
        {"  \t", "GET"},
        {" post ", "POST"},
        {"Patch", "PATCH"},
        {"\u3000delete\u3000", "DELETE"},
        {"m-search", "M-SEARCH"},
        {"get\r\n", "GET"},  // line breaks at the ends are white space
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        EXPECT_EQ(probe_method(c.given), c.sent);
    }
    // Refused: an inner space, an inner CR LF that would start a request line and a header, a
    // non-ASCII letter, and an embedded NUL. The explicit length 5 is needed, or the literal would
    // stop at the NUL and be a plain GET.
    for (const std::string& bad : {std::string("GET /admin HTTP/1.1\r\nX: y"), std::string("GE T"),
                                   std::string("PÖST"), std::string("GET\0X", 5)}) {
        SCOPED_TRACE(bad);
        const std::string error = test::error_of([&] { probe_method(bad); });
        EXPECT_TRUE(error.starts_with("请求失败: the method ")) << error;
    }
}

// Headers with an empty or blank name are dropped. So is any header whose value holds a CR or LF
// anywhere, even at the end where trimming could have removed it. Other values are trimmed of
// Unicode white space. A repeated Authorization keeps only the last one, at its own position. Name
// matching is case-exact, so "authorization" and "Authorization" both stay. Other repeated names
// are all kept.
TEST(HttpProbeRequest, HeadersAreCleanedUpInOrder) {
    using H = std::vector<platform::HttpHeader>;
    auto pairs = [](const H& headers) {
        std::vector<std::pair<std::string, std::string>> out;
        for (const auto& h : headers) out.emplace_back(h.name, h.value);
        return out;
    };
    const struct {
        std::vector<HttpProbeHeader> given;
        std::vector<std::pair<std::string, std::string>> sent;
    } cases[] = {
        {{{"  ", "skipped"}, {"", "skipped"}}, {}},
        {{{"A", "ends in a line feed\n"}, {"B", "a\rb"}, {"C", " kept "}}, {{"C", "kept"}}},
        {{{" Accept ", "\u3000application/json\t"}}, {{"Accept", "application/json"}}},
        {{{"Authorization", "Bearer one"},
          {"X-Trace", "1"},
          {"Authorization", "Bearer two"},
          {"X-Trace", "2"}},
         {{"X-Trace", "1"}, {"Authorization", "Bearer two"}, {"X-Trace", "2"}}},
        {{{"authorization", "a"}, {"Authorization", "b"}},
         {{"authorization", "a"}, {"Authorization", "b"}}},
        {{{"x-id", "1"}, {"x-id", "2"}}, {{"x-id", "1"}, {"x-id", "2"}}},
        {{{"X-Empty", ""}, {"X-Inner", "a\tb 中文"}}, {{"X-Empty", ""}, {"X-Inner", "a\tb 中文"}}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pairs(probe_headers(c.given)), c.sent);
    }
}

// Unlike a line break in a value, these faults refuse the whole list. They are CR or LF in a name,
// a space, a colon, a non-ASCII name, a NUL or a DEL in a value. The list fails even when an
// earlier header is fine. The faulty header is always last, so its name is the trace.
TEST(HttpProbeRequest, HeadersThatWouldBreakTheRequestAreRefused) {
    const std::vector<HttpProbeHeader> refused[] = {
        {{"X-A\r\nInjected", "v"}},
        {{"X-A\nHost", "v"}},
        {{"Bad Name", "v"}},
        {{"X-A:", "v"}},
        {{"名字", "v"}},
        {{"X-Ok", "v"}, {"X-Nul", std::string("a\0b", 3)}},
        {{"X-Del", "a\x7f"}},
    };
    for (const auto& headers : refused) {
        SCOPED_TRACE(headers.back().name);
        EXPECT_TRUE(test::error_of([&] { probe_headers(headers); }).starts_with("请求失败: "));
    }
}

TEST(HttpProbeRedirects, HeadersStayWithTheirOriginAndHttpsNeverFallsBack) {
    using V = RedirectVerdict;
    const struct {
        std::string from;
        std::string to;
        V verdict;
    } cases[] = {
        {"http://a.example/x", "http://a.example/y?q", V::Follow},
        {"http://a.example/", "http://a.example:80/", V::Follow},
        {"HTTP://A.Example/x", "http://a.example/", V::Follow},
        {"https://a.example/", "https://a.example:443/z", V::Follow},
        {"http://user:pw@a.example/", "http://a.example/", V::Follow},
        {"http://[::1]:8080/", "http://[::1]:8080/x", V::Follow},
        {"http://[::1]/", "http://[::1]:80/", V::Follow},
        {"http://a.example/", "http://b.example/", V::FollowWithoutHeaders},
        {"http://a.example/", "http://a.example.evil/", V::FollowWithoutHeaders},
        {"http://a.example/", "https://a.example/", V::FollowWithoutHeaders},
        {"http://a.example:8080/", "http://a.example:8081/", V::FollowWithoutHeaders},
        {"http://a.example/", "http://a.example@b.example/", V::FollowWithoutHeaders},
        {"http://127.0.0.1/", "http://[::1]/", V::FollowWithoutHeaders},
        {"https://a.example/", "http://a.example/", V::Refuse},
        {"https://a.example/", "http://b.example/", V::Refuse},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from + " -> " + c.to);
        EXPECT_EQ(judge_redirect(c.from, c.to), c.verdict);
    }
    // url_origin lower-cases the scheme and host, keeps the brackets of an IPv6 host, and fills in
    // 80 for http. It gives nullopt for a port that overflows or a scheme other than http or
    // https.
    EXPECT_EQ(url_origin("https://Host.Example:8443/p"),
              (UrlOrigin{"https", "host.example", 8443}));
    EXPECT_EQ(url_origin("http://[::1]"), (UrlOrigin{"http", "[::1]", 80}));
    EXPECT_EQ(url_origin("http://host:99999999999/"), std::nullopt);
    EXPECT_EQ(url_origin("ftp://host/"), std::nullopt);
}

// Each of these fails while `req` is being read, so it never reaches the address check. The cases
// are a missing or null req, a missing url or method, headers given as an object, a header without
// a value, a numeric body and a numeric url.
TEST(HttpProbeCommand, RequestOfTheWrongShapeIsAnArgumentError) {
    test::ShellFixture f;
    for (const char* args : {
             R"({})",
             R"({"req":null})",
             R"({"req":{"method":"GET"}})",
             R"({"req":{"url":"http://127.0.0.1:1/"}})",
             R"({"req":{"url":"http://127.0.0.1:1/","method":"GET","headers":{}}})",
             R"({"req":{"url":"http://127.0.0.1:1/","method":"GET","headers":[{"name":"A"}]}})",
             R"({"req":{"url":"http://127.0.0.1:1/","method":"GET","body":5}})",
             R"({"req":{"url":7,"method":"GET"}})",
         }) {
        SCOPED_TRACE(args);
        const Answer a = f.call("http_probe", args);
        ASSERT_EQ(a.kind, Answer::Kind::Error);
        EXPECT_TRUE(a.text.starts_with("invalid args `req` for command `http_probe`: ")) << a.text;
    }
    // Other keys are ignored; absent headers and a null body are fine. The address is checked
    // in the job.
    const Answer a =
        f.call("http_probe",
               R"({"req":{"url":"ftp://x","method":"","headers":null,"body":null,"mode":"cors"}})");
    // The extra "mode" key, null headers and a null body all pass argument reading. The ftp
    // address therefore fails later, in the job, with the scheme message and no argument-error
    // prefix.
    EXPECT_EQ(a.text, "只支持 http / https 地址");
}

}  // namespace
}  // namespace parvel
