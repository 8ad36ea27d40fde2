#pragma once
// A scratch installation of the stand-in agent (tests/fakes/agent) for the agent service tests:
// a data folder, the agent endpoint moved to a free loopback port, a record of every run of the
// stand-in, and a compressed process clock. Whatever a test leaves running is ended afterwards.
#include <signal.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "agent/agent_paths.hpp"
#include "platform/process.hpp"
#include "support/compressed_clock.hpp"
#include "support/shell_fixture.hpp"
#include "support/test_env.hpp"

namespace parvel::test {

#ifdef PARVEL_BUILD_DIR
// Built from tests/fakes/agent; PARVEL_BUILD_DIR is defined for every test executable.
inline std::filesystem::path stand_in_agent_path() {
    return std::filesystem::path(PARVEL_BUILD_DIR) / "fakes" / "agent" / agent_exe_name();
}
#endif

// One run of the stand-in as it recorded itself.
struct AgentRun {
    int pid = 0;
    std::vector<std::string> argv;
    std::string cwd;
    std::map<std::string, std::string> env;
    bool is_shutdown() const { return argv.size() == 2 && argv[1] == "--shutdown"; }
};

// True while a process with this id exists (an unreaped child counts).
bool process_exists(int pid);

class AgentTestBed {
  public:
    // `stand_in`: the stand-in executable, stand_in_agent_path().
    explicit AgentTestBed(std::filesystem::path stand_in);
    ~AgentTestBed();

    // Copies the stand-in into "app-<version>" and writes the install record naming it.
    void install_stand_in(const std::string& version = "1.0");
    // Starts a stand-in service that this process's agent slot knows nothing of and returns
    // once it listens.
    int start_foreign_agent();
    // Replaces the process clock: each sleep really waits span / divisor (0: not at all).
    void use_clock(int divisor);

    std::vector<AgentRun> runs() const;
    // Wait for real, in small steps, until the stand-in has recorded `count` runs of a kind.
    void wait_for_service_runs(size_t count) const;
    void wait_for_shutdown_runs(size_t count) const;
    std::vector<AgentRun> service_runs() const;
    std::vector<AgentRun> shutdown_runs() const;
    bool port_answers() const;

    const std::filesystem::path stand_in;
    ShellFixture fixture;
    AgentPaths paths;
    std::uint16_t port = 0;
    std::shared_ptr<CompressedClock> clock;
    std::filesystem::path record;

  private:
    std::unique_ptr<ScopedEnv> record_env_;
    std::unique_ptr<ScopedProcessClock> clock_scope_;
    std::vector<platform::Process> foreign_;
};

}  // namespace parvel::test
