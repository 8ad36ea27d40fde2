#pragma once
// One running instance per user: a lock file held for the process's life, and a Unix socket on
// which the first instance hears from later launches. Both live in the user's runtime folder,
// never in the data folder; both ends check that the peer runs as the same user.
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "kit/expected.hpp"

namespace parvel::platform {

struct LaunchRequest {
    std::vector<std::string> args;
    std::string cwd;
};

// $XDG_RUNTIME_DIR when it is an absolute path to a folder of ours; else "/tmp/<prefix>-<uid>",
// created with mode 0700 and refused unless it is a real folder owned by us with that mode.
Expected<std::filesystem::path> user_runtime_dir(const std::string& fallback_prefix);

// The first instance's side: holds the lock and serves the socket on a thread of its own.
class InstanceServer {
public:
    using Handler = std::function<void(const LaunchRequest&)>;
    virtual ~InstanceServer() = default;
};

// What claiming the instance gave.
struct InstanceClaim {
    // Set for the first instance: keep it for the process's life.
    std::unique_ptr<InstanceServer> server;
    // True when another instance holds the lock (hand the launch over, then end).
    bool other_running = false;
};

// Takes the lock `<dir>/<name>.lock` and serves `<dir>/<name>.sock`, or reports that another
// instance holds it. `handler` runs on the server's thread for each later launch.
Expected<InstanceClaim> claim_instance(const std::filesystem::path& dir, const std::string& name,
                                       InstanceServer::Handler handler);

// Hands a launch to the running instance and waits for its receipt. Retries for up to
// `patience` while that instance is still setting up its socket.
Expected<std::monostate> hand_over_launch(const std::filesystem::path& dir, const std::string& name,
                                          const LaunchRequest& request, std::chrono::milliseconds patience);

// The launch as this process sees it: its arguments (without the program) and folder.
LaunchRequest current_launch();

}  // namespace parvel::platform
