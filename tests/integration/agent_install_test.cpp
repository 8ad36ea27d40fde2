/*
 * Integration tests of the parvel_agent_install command, driven through a test::AgentTestBed. A
 * PackageServer serves zip packages on loopback, and the fixture calls the command with version,
 * url, sha256 and size. The tests then check the answer, the broadcast parvel-agent-progress
 * events, the entries left under bed.paths.root and the agent processes. Routes added to the
 * server stay for the whole test, and served_ keeps each package on its own path. Several tests go
 * on to start, stop and shut the installed agent down through the same fixture, so the install
 * must finish first.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <future>
#include <set>
#include <thread>

#include "kit/digest.hpp"
#include "agent/agent.hpp"
#include "support/agent_test_bed.hpp"
#include "support/zip_writer.hpp"

namespace parvel {
namespace {

namespace fs = std::filesystem;

// One MiB in bytes; it sizes the padding entry and the download bodies, so a download spans many
// percentages.
constexpr std::uint64_t kMiB = 1'048'576;

// Serves packages from 127.0.0.1 on a port the system picks.
class PackageServer {
  public:
    // Binds before starting the thread so url() can report the port at once. It then spins until
    // the server runs, so a request made right after construction is not refused.
    PackageServer() {
        port_ = server_.bind_to_any_port("127.0.0.1");
        // listen_after_bind blocks on this thread until stop() is called.
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::yield();
    }
    // stop() has to come first: join() would otherwise wait forever on the listening thread.
    ~PackageServer() {
        server_.stop();
        thread_.join();
    }
    // Lets a test add handlers with their own status or blocking, beyond serve().
    httplib::Server& routes() { return server_; }
    // The body is moved into the handler, which serves the same bytes on every request to that
    // path.
    void serve(const std::string& path, std::string body) {
        server_.Get(path,
                    [body = std::move(body)](const httplib::Request&, httplib::Response& res) {
                        res.set_content(body, "application/zip");
                    });
    }
    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

  private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
};

// A package of the stand-in agent in "bin", made at least 1 MiB by a stored padding entry.
std::string stand_in_package() {
    // Two entries: the executable with regular-file mode bits that include execute permission, and
    // a padding entry of kMiB bytes. The two entries give the extract phase its 0, 50 and 100
    // steps.
    return test::make_zip({
        test::zip_file("agent/bin/" + agent_exe_name(),
                       test::read_file(test::stand_in_agent_path()), 0100755),
        test::zip_file("agent/pad.bin", std::string(kMiB, 'p')),
    });
}

// Each test gets a fresh bed and server, so root contents and routes never carry over between
// tests.
class AgentInstallTest : public ::testing::Test {
  protected:
    Answer install(const std::string& version, const std::string& url, const std::string& sha256,
                   std::uint64_t size) {
        const Json args = {{"version", version}, {"url", url}, {"sha256", sha256}, {"size", size}};
        return bed.fixture.call("parvel_agent_install", args.dump());
    }
    // Serves the package on "/package-N.zip", with N counting up from 1. The digest and size are
    // derived from the same bytes, so the download itself is always valid.
    Answer install(const std::string& version, const std::string& package) {
        const std::string path = "/package-" + std::to_string(++served_) + ".zip";
        server.serve(path, package);
        return install(version, server.url(path), sha256_hex(package), package.size());
    }

    // Keeps only progress events sent to every target ("*"), as (phase, percent) pairs in the
    // order they were emitted.
    std::vector<std::pair<std::string, int>> progress() const {
        std::vector<std::pair<std::string, int>> out;
        for (const auto& event : bed.fixture.shell.events()) {
            if (event.name != "parvel-agent-progress" || event.target != "*") continue;
            out.emplace_back(event.payload["phase"], event.payload["percent"]);
        }
        return out;
    }

    // File names directly under the agent root; failures must leave only "home".
    std::set<std::string> root_entries() const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(bed.paths.root)) {
            names.insert(entry.path().filename().string());
        }
        return names;
    }

    test::AgentTestBed bed{test::stand_in_agent_path()};
    PackageServer server;
    int served_ = 0;
};

TEST_F(AgentInstallTest, InstallsStartsStopsAndShutsTheAgentDown) {
    // The version contains a space, and the answer is that version as a JSON string.
    const Answer installed = install("1.2 beta", stand_in_package());
    ASSERT_EQ(installed.kind, Answer::Kind::Json) << installed.text;
    EXPECT_EQ(installed.text, "\"1.2 beta\"");

    // download 0 first, then each new percentage up to 100, then extract and ready.
    const auto events = progress();
    // At least download 0, download 100, extract 0, one extract step and ready.
    ASSERT_GE(events.size(), 5u);
    EXPECT_EQ(events.front(), (std::pair<std::string, int>{"download", 0}));
    EXPECT_EQ(events.back(), (std::pair<std::string, int>{"ready", 100}));
    std::vector<int> download;
    std::vector<int> extract;
    // Every phase other than "download" goes into extract, so "ready" ends that list with its 100.
    for (const auto& [phase, percent] : events) {
        (phase == "download" ? download : extract).push_back(percent);
    }
    EXPECT_EQ(download.back(), 100);
    // Comparison starts at index 2 because a first piece under 1 % reports 0 a second time; after
    // that each percentage is strictly higher.
    for (size_t i = 2; i < download.size(); ++i) EXPECT_LT(download[i - 1], download[i]);
    // extract 0, one per entry (two entries), then ready.
    EXPECT_EQ(extract, (std::vector<int>{0, 50, 100, 100}));

    // The space in "1.2 beta" becomes '-' in the folder name. installed_at_ms changes from run to
    // run, so only the prefix is compared.
    const std::string record = test::read_file(bed.paths.current);
    EXPECT_TRUE(
        record.starts_with(R"({"version":"1.2 beta","dir":"app-1.2-beta","installed_at_ms":)"))
        << record;
    // No download or extraction leftovers stay beside the installed folder and its record.
    EXPECT_EQ(root_entries(), (std::set<std::string>{"home", "current.json", "app-1.2-beta"}));

    EXPECT_EQ(
        bed.fixture.call("parvel_agent_start", R"({"apiKey":"k","baseUrl":"","model":""})").text,
        "\"started\"");
    const Json status = Json::parse(bed.fixture.call("parvel_agent_status", "{}").text);
    EXPECT_EQ(status["version"], "1.2 beta");
    EXPECT_TRUE(status["childRunning"]);
    EXPECT_TRUE(status["portListening"]);
    EXPECT_EQ(
        bed.fixture.call("parvel_agent_start", R"({"apiKey":"k","baseUrl":"","model":""})").text,
        "\"already-running\"");
    // Stop answers JSON null, and the port no longer answers afterwards.
    EXPECT_EQ(bed.fixture.call("parvel_agent_stop", "{}").text, "null");
    EXPECT_FALSE(bed.port_answers());

    EXPECT_EQ(
        bed.fixture.call("parvel_agent_start", R"({"apiKey":"k","baseUrl":"","model":""})").text,
        "\"started\"");
    agent_exit_shutdown(bed.fixture.shell);
    // Every process the bed recorded, service and shutdown runs alike, is gone after the exit
    // shutdown.
    for (const auto& run : bed.runs()) EXPECT_FALSE(test::process_exists(run.pid)) << run.pid;
    EXPECT_FALSE(bed.port_answers());
}

// Reinstalling while the agent runs: the old process ends through exactly one shutdown run, the
// child slot empties and app-1.0 is removed.
TEST_F(AgentInstallTest, AnInstallStopsTheOwnAgentBeforeReplacingIt) {
    ASSERT_EQ(install("1.0", stand_in_package()).text, "\"1.0\"");
    ASSERT_EQ(
        bed.fixture.call("parvel_agent_start", R"({"apiKey":"k","baseUrl":"","model":""})").text,
        "\"started\"");
    const int old_pid = bed.service_runs().at(0).pid;

    ASSERT_EQ(install("2.0", stand_in_package()).text, "\"2.0\"");
    EXPECT_FALSE(test::process_exists(old_pid));
    EXPECT_FALSE(agent_child_running());
    EXPECT_EQ(bed.shutdown_runs().size(), 1u);
    EXPECT_EQ(root_entries(), (std::set<std::string>{"home", "current.json", "app-2.0"}));
}

TEST_F(AgentInstallTest, AcceptsAnUpperCaseDigest) {
    const std::string package = stand_in_package();
    server.serve("/p.zip", package);
    std::string digest = sha256_hex(package);
    // The cast to unsigned char keeps toupper defined for every byte.
    for (char& c : digest) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(install("1.0", server.url("/p.zip"), digest, package.size()).text, "\"1.0\"");
}

TEST_F(AgentInstallTest, DownloadFailuresLeaveNothingBehind) {
    const std::string body(kMiB, 'b');
    const std::string digest = sha256_hex(body);
    server.serve("/body", body);
    server.serve("/longer", body + "b");
    server.serve("/empty", "");
    server.routes().Get("/missing", [](const httplib::Request&, httplib::Response& res) {
        res.status = 404;
        res.set_content("no such package", "text/plain");
    });
    struct Case {
        std::string label;
        std::string url;
        std::string sha256;
        std::uint64_t size;
        // A prefix ending in ": " is followed by detail that varies, so only the prefix and a
        // non-empty rest are checked.
        std::string error;  // whole message, or a prefix ending in ": "
    } cases[] = {
        {"error status", server.url("/missing"), digest, kMiB, "下载失败: "},
        {"nothing listens", "http://127.0.0.1:9/x.zip", digest, kMiB, "下载失败: "},
        {"bare scheme", "http://", digest, kMiB, "下载失败: "},
        {"one byte more than declared", server.url("/longer"), digest, kMiB,
         "下载超出清单声明的大小"},
        {"empty body", server.url("/empty"), digest, kMiB, "下载内容为空"},
        {"one byte short", server.url("/body"), digest, kMiB + 1,
         "下载不完整:声明 1048577 字节,实收 1048576"},
        {"digest differs", server.url("/body"), std::string(64, '0'), kMiB,
         "安装包校验失败(sha256 不符)"},
    };
    // All cases share one server and one root, and after each failure the root must hold only
    // "home" again.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const Answer answer = install("1.0", c.url, c.sha256, c.size);
        EXPECT_EQ(answer.kind, Answer::Kind::Error);
        if (c.error.ends_with(": ")) {
            EXPECT_TRUE(answer.text.starts_with(c.error)) << answer.text;
            EXPECT_GT(answer.text.size(), c.error.size());
        } else {
            EXPECT_EQ(answer.text, c.error);
        }
        EXPECT_EQ(root_entries(), std::set<std::string>{"home"});
    }
}

TEST_F(AgentInstallTest, ReportsEachNewDownloadPercentageAndNothingAfterAFailure) {
    // A first piece below 1 % reports 0 again; a digest failure ends the events.
    const std::string body(4 * kMiB, 'x');
    server.serve("/big", body);
    // The digest check fails only after the whole 4 MiB has been downloaded.
    const Answer answer = install("1.0", server.url("/big"), std::string(64, '0'), body.size());
    EXPECT_EQ(answer.text, "安装包校验失败(sha256 不符)");
    const auto events = progress();
    // Two zeros and a final 100 at the least.
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events[0], (std::pair<std::string, int>{"download", 0}));
    EXPECT_EQ(events[1], (std::pair<std::string, int>{"download", 0}));
    // After the repeated 0 every event is still a download and strictly higher; no extract or
    // ready follows the failure.
    for (size_t i = 2; i < events.size(); ++i) {
        EXPECT_EQ(events[i].first, "download");
        EXPECT_GT(events[i].second, events[i - 1].second);
    }
    EXPECT_EQ(events.back().second, 100);
}

TEST_F(AgentInstallTest, OneInstallationAtATime) {
    const std::string package = stand_in_package();
    std::promise<void> requested;
    std::promise<void> release;
    auto released = release.get_future().share();
    // The handler signals that the download has begun, then blocks until release. This holds the
    // first installation in progress for as long as the test needs.
    server.routes().Get("/slow.zip", [&](const httplib::Request&, httplib::Response& res) {
        requested.set_value();
        released.wait();
        res.set_content(package, "application/zip");
    });
    auto first = std::async(std::launch::async, [&] {
        return install("1.0", server.url("/slow.zip"), sha256_hex(package), package.size()).text;
    });
    // Waiting here makes sure the first install holds the lock before the second call.
    requested.get_future().wait();

    const Answer second = install("2.0", stand_in_package());
    EXPECT_EQ(second.text, "AI 服务安装已在进行中");
    // Released only after the second install has been refused.
    release.set_value();
    EXPECT_EQ(first.get(), "\"1.0\"");
    // The refused install left nothing behind, and only the first one's folder exists.
    EXPECT_EQ(root_entries(), (std::set<std::string>{"home", "current.json", "app-1.0"}));
    // And the lock is free again.
    EXPECT_EQ(install("2.0", stand_in_package()).text, "\"2.0\"");
}

}  // namespace
}  // namespace parvel
