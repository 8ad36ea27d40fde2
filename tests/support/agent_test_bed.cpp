#include "support/agent_test_bed.hpp"

#include <cerrno>
#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <thread>

#include "agent/agent_endpoint.hpp"
#include "agent/agent.hpp"
#include "platform/tcp_probe.hpp"
#include "support/loopback_listener.hpp"

namespace parvel::test {
namespace fs = std::filesystem;

bool process_exists(int pid) {
    // Signal 0 only checks for the process. EPERM means it exists but belongs to someone else.
    return ::kill(pid, 0) == 0 || errno == EPERM;
}

namespace {

// Every run of the stand-in ends itself after two minutes: what it has not done by then, it never
// will, however busy the machine.
constexpr auto kStandInLifetime = std::chrono::seconds(120);

// Checks in small real steps until `done` holds; false once the stand-in's lifetime has passed.
template <class Done>
bool wait_until(Done done) {
    const auto end = std::chrono::steady_clock::now() + kStandInLifetime;
    while (!done()) {
        // Gives up after 120 seconds and returns false. The callers turn this into an exception.
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace

AgentTestBed::AgentTestBed(fs::path stand_in)
    : stand_in(std::move(stand_in)), paths(*agent_paths(fixture.shell)) {
    port = free_loopback_port();
    set_agent_endpoint(AgentEndpoint{"127.0.0.1", port});
    record = fixture.dir.path() / "agent-runs.jsonl";
    record_env_ = std::make_unique<ScopedEnv>("FAKE_AGENT_RECORD", record.string());
    // A divisor of 20 turns a 2-second sleep into a 100 ms wait.
    use_clock(20);
}

AgentTestBed::~AgentTestBed() {
    stop_agent_child(paths, kAgentShutdownLimit);
    for (auto& agent : foreign_) {
        agent.kill();
        (void)agent.wait();
    }
    clock_scope_.reset();
    set_agent_endpoint(AgentEndpoint{});
}

void AgentTestBed::install_stand_in(const std::string& version) {
    const std::string dir = "app-" + version;
    fs::create_directories(paths.root / dir);
    fs::create_directories(paths.home);
    fs::copy_file(stand_in, paths.root / dir / agent_exe_name(),
                  fs::copy_options::overwrite_existing);
    // write_current yields an error text on failure, which becomes an exception here.
    if (auto failed = write_current(paths, Current{version, dir, 1})) {
        throw std::runtime_error("cannot write the install record: " + *failed);
    }
}

int AgentTestBed::start_foreign_agent() {
    platform::ProcessSetup setup;
    setup.program = stand_in;
    setup.env_set = {{"HOST", "127.0.0.1"}, {"PORT", std::to_string(port)}};
    auto agent = platform::Process::start(setup);
    if (!agent) throw std::runtime_error("cannot start the stand-in: " + agent.error());
    const int pid = agent->pid();
    foreign_.push_back(std::move(*agent));
    // A real wait, in small steps: the stand-in listens within milliseconds on a quiet machine.
    if (!wait_until([this] { return port_answers(); })) {
        throw std::runtime_error("the stand-in never listened");
    }
    return pid;
}

void AgentTestBed::use_clock(int divisor) {
    clock = std::make_shared<CompressedClock>(divisor);
    // The old scope is destroyed before the new one is created, so the two never exist at once.
    clock_scope_.reset();
    clock_scope_ = std::make_unique<ScopedProcessClock>(clock);
}

std::vector<AgentRun> AgentTestBed::runs() const {
    std::vector<AgentRun> out;
    // A missing record file yields no lines and an empty result. A malformed line makes parse
    // throw.
    std::ifstream in(record);
    std::string line;
    while (std::getline(in, line)) {
        const auto json = nlohmann::json::parse(line);
        AgentRun run;
        run.pid = json["pid"];
        run.argv = json["argv"].get<std::vector<std::string>>();
        run.cwd = json["cwd"];
        run.env = json["env"].get<std::map<std::string, std::string>>();
        out.push_back(std::move(run));
    }
    return out;
}

namespace {

template <class Count>
void wait_until_counted(size_t count, Count counted) {
    if (!wait_until([&] { return counted() >= count; })) {
        throw std::runtime_error("the stand-in never recorded its run");
    }
}

}  // namespace

void AgentTestBed::wait_for_service_runs(size_t count) const {
    wait_until_counted(count, [this] { return service_runs().size(); });
}

void AgentTestBed::wait_for_shutdown_runs(size_t count) const {
    wait_until_counted(count, [this] { return shutdown_runs().size(); });
}

std::vector<AgentRun> AgentTestBed::service_runs() const {
    std::vector<AgentRun> out;
    for (auto& run : runs()) {
        // A shutdown run has exactly two arguments, the second "--shutdown". Every other run
        // counts as a service run.
        if (!run.is_shutdown()) out.push_back(run);
    }
    return out;
}

std::vector<AgentRun> AgentTestBed::shutdown_runs() const {
    std::vector<AgentRun> out;
    for (auto& run : runs()) {
        if (run.is_shutdown()) out.push_back(run);
    }
    return out;
}

bool AgentTestBed::port_answers() const {
    // Each probe waits at most 200 ms for the connection.
    return platform::tcp_connects("127.0.0.1", port, std::chrono::milliseconds(200));
}

}  // namespace parvel::test
