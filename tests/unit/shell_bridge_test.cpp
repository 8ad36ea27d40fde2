/*
 * Exercises the bridge between a page and the shell piece by piece: the invoke key and its Z85
 * text, the URL paths that name a command or an answer ticket, call bodies decoded by content type
 * (JSON, a framed head with binary segments, a single segment, raw bytes), the guard that decides
 * who may call, the injected bridge script, and whole calls through serve_bridge_call and
 * start_bridge_call. BridgeFixture supplies a dispatcher with one task command and one inline
 * command, a registry holding a plug-in named window, and the app's grants. Its call method blocks
 * on a promise until the completion callback delivers the HTTP answer.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <latch>
#include <thread>

#include "config/app_config.hpp"
#include "config/grants.hpp"
#include "command/bridge_calls.hpp"
#include "runtime/elastic_pool.hpp"
#include "shell/answer_tickets.hpp"
#include "shell/bridge_guard.hpp"
#include "shell/bridge_script.hpp"
#include "shell/core_plugins.hpp"
#include "shell/invoke_key.hpp"
#include "support/deep_json.hpp"
#include "support/shell_fixture.hpp"
#include "support/test_env.hpp"

namespace parvel {
namespace {

Bytes bytes_of(std::string_view s) { return Bytes(s.begin(), s.end()); }
std::string text_of(const Bytes& b) { return std::string(b.begin(), b.end()); }

// A framed body: length of the head, the head, then the segments.
Bytes framed(const std::string& head, const std::vector<Bytes>& segments) {
    Bytes out;
    // Writes the head length as four bytes, least significant first, so an 11-byte head gives 11,
    // 0, 0, 0.
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(head.size() >> shift));
    out.insert(out.end(), head.begin(), head.end());
    // Segments go back to back with no separators; their lengths travel only in the head's binary
    // list, so the decoder splits them by those counts.
    for (const auto& s : segments) out.insert(out.end(), s.begin(), s.end());
    return out;
}

TEST(InvokeKey, Z85AndKeyShape) {
    // A fixed eight-byte input must encode to a fixed ten-character string, since Z85 turns each
    // four bytes into five characters.
    const std::uint8_t hello[] = {0x86, 0x4F, 0xD2, 0x6F, 0xB5, 0x59, 0xF7, 0x5B};
    EXPECT_EQ(z85_encode(hello), "HelloWorld");
    const std::string a = make_invoke_key(), b = make_invoke_key();
    // Twenty characters is what Z85 makes of 16 bytes.
    EXPECT_EQ(a.size(), 20u);
    EXPECT_NE(a, b);
    // The key is written into the bridge script and sent back with calls, so it may hold no quote,
    // backslash, backtick or space.
    EXPECT_EQ(a.find_first_of("\"'\\` "), std::string::npos);
    EXPECT_TRUE(same_key(a, a));
    EXPECT_FALSE(same_key(a, b));
    // same_key also refuses a key of a different length, here the 19-character suffix.
    EXPECT_FALSE(same_key(a, a.substr(1)));
}

TEST(BridgeWire, CommandFromPath) {
    EXPECT_EQ(ipc_command("/__ipc/greet"), "greet");
    // Percent escapes in the last segment are undone, which is how plug-in commands containing ':'
    // and '|' are named.
    EXPECT_EQ(ipc_command("/__ipc/plugin%3Astore%7Cget"), "plugin:store|get");
    // An empty name, any other path, and the prefix anywhere but at the start all give no command.
    EXPECT_EQ(ipc_command("/__ipc/"), std::nullopt);
    EXPECT_EQ(ipc_command("/index.html"), std::nullopt);
    EXPECT_EQ(ipc_command("/x/__ipc/greet"), std::nullopt);
}

TEST(BridgeWire, AnswerTicketFromPath) {
    EXPECT_EQ(answer_ticket("/__answer/17"), 17u);
    // The largest 64-bit value still parses; one more overflows and is refused below, as are
    // signs, junk before or after the digits, a second segment and the wrong prefix.
    EXPECT_EQ(answer_ticket("/__answer/18446744073709551615"), 18446744073709551615u);
    for (const char* path : {"/__answer/", "/__answer/-1", "/__answer/1x", "/__answer/1/2", "/__answer/ 1",
                             "/__answer/18446744073709551616", "/x/__answer/1", "/__ipc/1"}) {
        EXPECT_EQ(answer_ticket(path), std::nullopt) << path;
    }
}

TEST(AnswerTickets, OnlyTheCallersWindowCollectsEachOnceAndAWindowHoldsABoundedNumber) {
    AnswerTickets tickets;
    const auto first = tickets.put("main", bytes_of("one"));
    const auto second = tickets.put("main", bytes_of("two"));
    EXPECT_NE(first, second);
    // Tickets belong to the window that put them: another label cannot take one, and taking
    // removes it, so the second take fails.
    EXPECT_EQ(tickets.take("other", first), std::nullopt);
    EXPECT_EQ(text_of(*tickets.take("main", first)), "one");
    EXPECT_EQ(tickets.take("main", first), std::nullopt);

    std::vector<std::uint64_t> held;
    // kPerWindow further tickets push the window past its bound and evict its oldest, so second,
    // put before them, is gone while the newest remains.
    for (std::size_t i = 0; i < AnswerTickets::kPerWindow; ++i) held.push_back(tickets.put("main", bytes_of("x")));
    EXPECT_EQ(tickets.take("main", second), std::nullopt);  // the oldest went first
    EXPECT_TRUE(tickets.take("main", held.back()).has_value());

    // forget drops every ticket of the window at once.
    tickets.forget("main");
    EXPECT_EQ(tickets.take("main", held.front()), std::nullopt);
}

TEST(BridgeWire, BodiesByContentType) {
    // A media type with parameters still selects JSON decoding.
    auto json = decode_call_body("application/json; charset=utf-8", bytes_of(R"({"name":"Ann"})"));
    ASSERT_TRUE(json);
    EXPECT_EQ(json->text("name"), "Ann");

    // An empty type and empty body decode to an argument set with nothing in it, not to an error.
    auto empty = decode_call_body("", {});
    ASSERT_TRUE(empty);
    EXPECT_FALSE(empty->optional_text("name"));

    // The head lists each binary argument as a name and a byte length: 'bytes' takes the
    // three-byte segment and 'more' takes zero bytes.
    auto with_bytes = decode_call_body(
        "application/x-parvel-args",
        framed(R"({"args":{"workflowId":"wf-1"},"binary":[["bytes",3],["more",0]]})", {{1, 2, 255}}));
    ASSERT_TRUE(with_bytes) << with_bytes.error();
    EXPECT_EQ(with_bytes->text("workflowId"), "wf-1");
    EXPECT_EQ(with_bytes->bytes("bytes"), (Bytes{1, 2, 255}));
    EXPECT_TRUE(with_bytes->bytes("more").empty());

    auto two_segments =
        decode_call_body("application/x-parvel-args",
                         framed(R"({"args":{},"binary":[["a",2],["b",3]]})", {{1, 2}, {3, 4, 5}}));
    ASSERT_TRUE(two_segments) << two_segments.error();
    EXPECT_EQ(two_segments->bytes("a"), (Bytes{1, 2}));
    EXPECT_EQ(two_segments->bytes("b"), (Bytes{3, 4, 5}));

    // octet-stream keeps the whole body as one raw value, and asking it for a named argument
    // throws CommandError.
    auto raw = decode_call_body("application/octet-stream", {9, 8});
    ASSERT_TRUE(raw);
    EXPECT_TRUE(raw->is_raw_body());
    EXPECT_EQ(raw->raw_body(), (Bytes{9, 8}));
    EXPECT_THROW(raw->text("name"), CommandError);
}

TEST(BridgeWire, MalformedFramedBodies) {
    // Each body breaks one rule of the framed layout: fewer than four length bytes, a stated head
    // of 50 bytes in a six-byte body, a head that is an array or not JSON, a negative length,
    // segments longer or shorter than the bytes present, and args that is not an object.
    const std::pair<const char*, Bytes> cases[] = {
        {"short", {1, 0}},
        {"head past the end", {50, 0, 0, 0, '{', '}'}},
        {"head not an object", framed("[1]", {})},
        {"head not JSON", framed("{", {})},
        {"bad binary entry", framed(R"({"args":{},"binary":[["a",-1]]})", {})},
        {"segment past the end", framed(R"({"args":{},"binary":[["a",5]]})", {{1, 2}})},
        {"bytes left over", framed(R"({"args":{},"binary":[["a",1]]})", {{1, 2}})},
        {"args not an object", framed(R"({"args":[],"binary":[]})", {})},
    };
    for (const auto& [name, body] : cases) {
        auto args = decode_call_body("application/x-parvel-args", body);
        ASSERT_FALSE(args) << name;
        // Every refusal carries the same prefix, so malformed bodies can be told from other
        // errors.
        EXPECT_TRUE(args.error().starts_with("malformed call body: ")) << name;
    }
}

TEST(BridgeWire, BodyLengthFromItsHead) {
    // stated_body_length reads only the start of a body and works out from the head how long the
    // whole body is.
    const Bytes two = framed(R"({"args":{},"binary":[["a",2],["b",30]]})", {{1, 2}});
    // two holds the head and segment a's 2 bytes, while b states 30 more bytes still to come, so
    // the whole body is two.size() + 30.
    const size_t whole = two.size() + 30;
    // A segment length of 4294967296, which is 2^32, gets no length.
    const Bytes huge = framed(R"({"args":{},"binary":[["a",4294967296]]})", {});
    // The type matches without regard to case or parameters. With no binary list the length is the
    // four length bytes plus the head, 4 + 11 for the 11-character {"args":{}}. Ten bytes of two
    // end inside the head, so there is no answer yet, and a JSON type never has a stated length.
    const struct {
        const char* name;
        std::string_view type;
        Bytes start;
        std::optional<size_t> length;
    } cases[] = {
        {"head and part of the segments", "application/x-parvel-args", two, whole},
        {"type with parameters", "Application/X-Parvel-Args; v=1", two, whole},
        {"no segments", "application/x-parvel-args", framed(R"({"args":{}})", {}), 4 + 11},
        {"head not complete yet", "application/x-parvel-args", Bytes(two.begin(), two.begin() + 10),
         std::nullopt},
        {"malformed head", "application/x-parvel-args", framed("[1]", {}), std::nullopt},
        {"beyond the limit", "application/x-parvel-args", huge, std::nullopt},
        {"JSON body", "application/json", two, std::nullopt},
    };
    // The header argument stays empty here because framed bodies carry their head inside the body.
    for (const auto& c : cases) EXPECT_EQ(stated_body_length(c.type, "", c.start), c.length) << c.name;

    // A segment body's head is its header: the length is known before any byte is read.
    const std::string head = "%7B%22args%22%3A%7B%7D%2C%22binary%22%3A%5B%5B%22a%22%2C7%5D%5D%7D";
    // For a segment body the head comes from the header string and no body byte is needed; its
    // single declared length, 7, is the answer.
    EXPECT_EQ(stated_body_length("application/x-parvel-segment", head, {}), 7u);
    // A header that does not parse gives no length, and a JSON type ignores the header altogether.
    EXPECT_EQ(stated_body_length("application/x-parvel-segment", "%7B", {}), std::nullopt);
    EXPECT_EQ(stated_body_length("application/json", head, {}), std::nullopt);
}

TEST(BridgeWire, SegmentBodiesAreTheirOneBinaryArgument) {
    const std::string head = "%7B%22args%22%3A%7B%22name%22%3A%22%E7%89%87.mp4%22%7D%2C%22binary%22%3A%5B%5B%22bytes%22%2C3%5D%5D%7D";
    // The header supplies the named arguments, and the body becomes the one binary argument, whose
    // declared length must equal the body's 3 bytes.
    auto args = decode_call_body("application/x-parvel-segment", {7, 8, 9}, head);
    ASSERT_TRUE(args) << args.error();
    EXPECT_EQ(args->text("name"), "\xE7\x89\x87.mp4");
    EXPECT_EQ(args->bytes("bytes"), (Bytes{7, 8, 9}));

    // Each header breaks one requirement: it is present, it parses, it has exactly one binary
    // entry, and that entry's length equals the body's 3 bytes.
    const std::pair<const char*, std::string> malformed[] = {
        {"no head", ""},
        {"head not JSON", "%7B"},
        {"two binary arguments", R"({"args":{},"binary":[["a",1],["b",2]]})"},
        {"no binary argument", R"({"args":{},"binary":[]})"},
        {"length differs from the body", R"({"args":{},"binary":[["a",4]]})"},
    };
    for (const auto& [name, header] : malformed) {
        auto refused = decode_call_body("application/x-parvel-segment", {7, 8, 9}, header);
        ASSERT_FALSE(refused) << name;
        EXPECT_TRUE(refused.error().starts_with("malformed call body: ")) << name;
    }
}

TEST(BridgeWire, Answers) {
    // Each Answer kind maps to a status and content type: JSON and raw bytes are 200, an error is
    // 400 as UTF-8 plain text, and refused_answer gives 403.
    auto json = http_answer(Answer::json("[1]"));
    EXPECT_EQ(json.status, 200);
    EXPECT_EQ(json.content_type, "application/json");
    EXPECT_EQ(text_of(json.body), "[1]");
    auto raw = http_answer(Answer::raw({0, 1}));
    EXPECT_EQ(raw.status, 200);
    EXPECT_EQ(raw.content_type, "application/octet-stream");
    EXPECT_EQ(raw.body, (Bytes{0, 1}));
    auto error = http_answer(Answer::error("非法的 workflow_id"));
    EXPECT_EQ(error.status, 400);
    EXPECT_EQ(error.content_type, "text/plain; charset=utf-8");
    EXPECT_EQ(text_of(error.body), "非法的 workflow_id");
    EXPECT_EQ(refused_answer("x").status, 403);
}

TEST(BridgeGuard, WhoMayCall) {
    // Twenty characters, the length make_invoke_key produces, so only the comparison decides the
    // key cases.
    const std::string key = "0123456789abcdefghij";
    const std::string page = "app://localhost/index.html?wf=wf-1";
    const std::string page_with_fragment = page + "#a";
    struct Case {
        const char* name;
        CallSource source;
        bool allowed;
    };
    // Builds a CallSource from the request URL, the calling view's label (none when the view is
    // unknown), the URL the view shows, the HTTP method, the key sent and the Referer.
    auto src = [&](std::optional<std::string> label, std::string_view uri, std::string_view method,
                   std::optional<std::string_view> k, std::optional<std::string_view> referer,
                   std::string_view request = "app://localhost/__ipc/greet") {
        return CallSource{request, std::move(label), uri, method, k, referer};
    };
    const Case cases[] = {
        {"top frame with key", src("main", page, "POST", key, page), true},
        {"fragment ignored", src("main", page_with_fragment, "POST", key, page), true},
        {"bare origin page", src("main", "app://localhost/", "POST", key, "app://localhost/"), true},
        {"unknown view", src(std::nullopt, page, "POST", key, page), false},
        {"GET", src("main", page, "GET", key, page), false},
        {"no key", src("main", page, "POST", std::nullopt, page), false},
        {"wrong key", src("main", page, "POST", "0123456789abcdefghiX", page), false},
        {"short key", src("main", page, "POST", "0123", page), false},
        {"view shows a foreign page", src("main", "http://127.0.0.1:9/", "POST", key, "http://127.0.0.1:9/"), false},
        {"look-alike origin", src("main", "app://localhost.evil/", "POST", key, "app://localhost.evil/"), false},
        {"subframe", src("main", page, "POST", key, "app://localhost/index.html?sub"), false},
        {"srcdoc frame", src("main", page, "POST", key, "about:srcdoc"), false},
        {"no referer", src("main", page, "POST", key, std::nullopt), false},
        {"other host", src("main", page, "POST", key, page, "app://other-host/__ipc/greet"), false},
        {"port", src("main", page, "POST", key, page, "app://localhost:8080/__ipc/greet"), false},
        {"user info", src("main", page, "POST", key, page, "app://localhost@other/__ipc/greet"), false},
        {"look-alike host", src("main", page, "POST", key, page, "app://localhost.evil/__ipc/greet"), false},
        {"host in capitals", src("main", page, "POST", key, page, "app://LOCALHOST/__ipc/greet"), false},
    };
    for (const auto& c : cases) {
        // refusal_of returns a reason when it refuses and nothing when it allows.
        EXPECT_EQ(!refusal_of(c.source, key).has_value(), c.allowed) << c.name;
    }
    // A message names its view only: ours, still showing the application.
    EXPECT_FALSE(refusal_of_message({"main", page}).has_value());
    // An unknown view, a foreign page or a look-alike origin is each refused.
    EXPECT_TRUE(refusal_of_message({std::nullopt, page}).has_value());
    EXPECT_TRUE(refusal_of_message({"main", "http://127.0.0.1:9/"}).has_value());
    EXPECT_TRUE(refusal_of_message({"main", "app://localhost.evil/"}).has_value());
}

TEST(BridgeScript, CarriesLabelKeyAndListenSwitch) {
    // The fields are label, key, whether the page may listen, and plug-in script appended at the
    // end; the quote inside the key must come out escaped within its string literal.
    const std::string script = bridge_script({"wf-wf-1", "ab\"cd", true, "/*plugin*/"});
    EXPECT_NE(script.find(R"(const label = "wf-wf-1";)"), std::string::npos);
    EXPECT_NE(script.find(R"(const key = "ab\"cd";)"), std::string::npos);
    EXPECT_NE(script.find("const canListen = true;"), std::string::npos);
    EXPECT_TRUE(script.ends_with("/*plugin*/"));
    EXPECT_NE(bridge_script({"login-window", "k", false, ""}).find("const canListen = false;"), std::string::npos);
    EXPECT_EQ(emit_script("store://change", Json{{"a", "\u2028"}}),
              R"(window.__PARVEL__ && window.__PARVEL__._emit("store://change", {"a":"\u2028"});)");
}

// A plug-in standing in for a shell facility in these tests.
class EchoLabelPlugin : public Plugin {
public:
    // Registering under the name window puts its commands under the window entries of the app
    // grants.
    std::string_view name() const override { return "window"; }
    std::vector<PluginCommand> commands() override {
        // minimize answers with the caller's label, which shows the label reaching plug-in calls.
        return {{"minimize", [](PluginCall& call) -> Reply { return Json(call.caller_label); }}};
    }
};

struct BridgeFixture {
    test::ShellFixture shell;
    // echo_bytes runs as a task and returns its binary argument; greet runs inline, which
    // QuickCallsNeverWaitBehindTasks relies on.
    Dispatcher commands{{
        {"echo_bytes", RunMode::Task, [](CommandCall& c) -> Reply { return c.args.bytes("data"); }},
        {"greet", RunMode::Inline, [](CommandCall& c) -> Reply { return Json("hi " + c.args.text("name")); }},
    }};
    std::shared_ptr<PluginRegistry> plugins = std::make_shared<PluginRegistry>();
    BridgeFixture() { plugins->add(std::make_unique<EchoLabelPlugin>()); }

    // The routes hold raw pointers to commands and the grants, so the fixture must outlive every
    // call made with them.
    BridgeRoutes routes() const { return {&commands, plugins, &config::app_grants()}; }

    HttpAnswer call(std::string command, std::string label, std::string type, Bytes body) {
        std::promise<HttpAnswer> done;
        auto answer = done.get_future();
        // The callback may run on another thread; get() blocks until it has set the answer, which
        // keeps done alive for as long as the callback uses it.
        serve_bridge_call(routes(), shell.shell, {std::move(command), std::move(label), std::move(type), std::move(body)},
                          [&](HttpAnswer a) { done.set_value(std::move(a)); });
        return answer.get();
    }
};

TEST(BridgeCalls, BinaryArgumentAndAnswerRoundTrip) {
    BridgeFixture f;
    // 3 << 20 is 3145728, the length declared in the head; each byte is i * 7 cut to eight bits so
    // the payload is not uniform.
    Bytes payload(3 << 20);
    for (size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<std::uint8_t>(i * 7);
    auto a = f.call("echo_bytes", "main", "application/x-parvel-args",
                    framed(R"({"args":{},"binary":[["data",3145728]]})", {payload}));
    EXPECT_EQ(a.status, 200);
    EXPECT_EQ(a.content_type, "application/octet-stream");
    EXPECT_EQ(a.body, payload);
}

TEST(BridgeCalls, QuickCallsNeverWaitBehindTasks) {
    using namespace std::chrono_literals;
    BridgeFixture f;
    // Every thread of the task runtime held by work that hangs, as by probes of a server that
    // never answers; the work outlives the test, so what it waits on is shared.
    struct Hang {
        std::latch release{1};
        std::atomic<int> running = 0;
    };
    // Each task holds its own shared_ptr, so the latch and counter stay alive if tasks are still
    // waking after the test returns.
    auto hang = std::make_shared<Hang>();
    // The loop starts one task more than kRuntimeThreads, so besides filling every thread one task
    // waits queued; the wait below ends once 1024 run or 20 s pass.
    constexpr int kRuntimeThreads = 1024;
    for (int i = 0; i <= kRuntimeThreads; ++i) {
        runtime().spawn([hang] {
            ++hang->running;
            hang->release.wait();
        });
    }
    const auto full_by = std::chrono::steady_clock::now() + 20s;
    while (hang->running < kRuntimeThreads && std::chrono::steady_clock::now() < full_by) {
        std::this_thread::sleep_for(1ms);
    }
    std::promise<HttpAnswer> done;
    auto answer = done.get_future();
    // greet is an inline command, so its answer is expected within 2 s even though every task
    // thread is blocked.
    start_bridge_call(f.routes(), f.shell.shell, {"greet", "main", "application/json", bytes_of(R"({"name":"Ann"})")},
                      [&](HttpAnswer a) { done.set_value(std::move(a)); });
    const bool answered = answer.wait_for(2s) == std::future_status::ready;
    // Released before the assertion so a failure does not return with every runtime thread still
    // blocked; answer.wait() then lets the callback finish with done before done goes out of
    // scope.
    hang->release.count_down();
    answer.wait();
    ASSERT_TRUE(answered);
    EXPECT_EQ(text_of(answer.get().body), R"("hi Ann")");
}

TEST(BridgeCalls, Routing) {
    BridgeFixture f;
    struct Case {
        const char* command;
        const char* label;
        int status;
        const char* body;
    };
    // Each failure is a 400 with text: an unknown command, a plug-in command the window lacks a
    // grant for, an unknown command in a granted plug-in, and an unknown plug-in. set_size is
    // absent from the plug-in yet gets the grant refusal, while title reaches the command lookup.
    const Case cases[] = {
        {"greet", "main", 200, R"("hi Ann")"},
        {"nope", "main", 400, "Command nope not found"},
        {"plugin:window|minimize", "wf-wf-7", 200, R"("wf-wf-7")"},
        {"plugin:window|minimize", "login-window", 400, "window.minimize not allowed on window login-window"},
        {"plugin:window|set_size", "main", 400, "window.set_size not allowed on window main"},
        {"plugin:window|title", "main", 400, "command title not found in plugin window"},
        {"plugin:store|get", "main", 400, "plugin store not found"},
    };
    for (const auto& c : cases) {
        // Every case sends the same JSON body; only greet reads it.
        auto a = f.call(c.command, c.label, "application/json", bytes_of(R"({"name":"Ann"})"));
        EXPECT_EQ(a.status, c.status) << c.command;
        EXPECT_EQ(text_of(a.body), c.body) << c.command;
    }
    // One byte cannot hold the four-byte head length, so the framed decoder refuses it.
    auto bad = f.call("greet", "main", "application/x-parvel-args", {1});
    EXPECT_EQ(bad.status, 400);
}

// Deeply nested JSON from a page is refused before anything copies or writes it (an event
// payload is written into the script that delivers it), and the shell answers the next call.
TEST(BridgeCalls, DeeplyNestedJsonIsRefused) {
    BridgeFixture f;
    // Only the event plug-in is taken from the core set, so its emit command handles the first
    // case.
    for (auto& plugin : core_plugins(config::app_config())) {
        if (plugin->name() == "event") f.plugins->add(std::move(plugin));
    }
    // The event case nests 100000 arrays in a payload; the framed case nests 50000 inside the
    // head, where greet would read name.
    const struct {
        const char* name;
        const char* command;
        const char* type;
        Bytes body;
    } cases[] = {
        {"event payload", "plugin:event|emit", "application/json",
         bytes_of(R"({"event":"e","payload":)" + test::nested_arrays(100000) + "}")},
        {"framed head", "greet", "application/x-parvel-args",
         framed(R"({"args":{"name":)" + test::nested_arrays(50000) + "}}", {})},
    };
    for (const auto& c : cases) {
        auto a = f.call(c.command, "main", c.type, c.body);
        EXPECT_EQ(a.status, 400) << c.name;
        EXPECT_NE(text_of(a.body).find("JSON nested deeper than 512 levels"), std::string::npos)
            << c.name << ": " << text_of(a.body);
        // After each refusal an ordinary call still answers, so the deep input left the shell
        // working.
        EXPECT_EQ(text_of(f.call("greet", "main", "application/json", bytes_of(R"({"name":"Ann"})")).body),
                  R"("hi Ann")");
    }
    // Exactly 512 levels are accepted, so the limit named in the refusal is inclusive.
    EXPECT_EQ(f.call("plugin:event|emit", "main", "application/json",
                     bytes_of(R"({"event":"e","payload":)" + test::nested_arrays(512) + "}"))
                  .status,
              200);
}

}  // namespace
}  // namespace parvel
