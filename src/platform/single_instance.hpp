#pragma once
// One running instance per data folder: a lock file held for the process's life, and a Unix
// socket on which the first instance hears from later launches. Both are keyed to the data
// folder, not to the session, so launches that see different runtime folders still find each
// other. They lie beside the data folder, never in it (it must stay untouched until the setup
// hook has migrated an earlier one); a socket path too long for a socket address goes to a
// private folder under /tmp instead, named after the lock file's device and inode. Both ends check that
// the peer runs as the same user.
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

// "/tmp/<prefix>-<uid>", created with mode 0700 and refused unless it is a real folder owned by
// us with that mode.
Expected<std::filesystem::path> private_temp_folder(const std::string& prefix);

// The first instance's side: holds the lock and serves the socket on a thread of its own.
class InstanceServer {
public:
    using Handler = std::function<void(const LaunchRequest&)>;
    virtual ~InstanceServer() = default;
};

// What claiming the instance gave.
struct InstanceClaim {
    // Set for the first instance: keep it until the process has done everything at its end.
    std::unique_ptr<InstanceServer> server;
    // True when another instance holds the lock (hand the launch over, then end).
    bool other_running = false;
};

// Takes the lock `<data folder>.lock` (its parent made when missing) and serves the socket, or
// reports that another instance holds it. `handler` runs on the server's thread for each later
// launch.
Expected<InstanceClaim> claim_instance(const std::filesystem::path& data_folder, InstanceServer::Handler handler);

// Hands a launch to the instance running on `data_folder` and waits for its receipt. Retries
// for up to `patience` while that instance is still setting up its socket.
Expected<std::monostate> hand_over_launch(const std::filesystem::path& data_folder, const LaunchRequest& request,
                                          std::chrono::milliseconds patience);

// The launch as this process sees it: its arguments (without the program) and folder.
LaunchRequest current_launch();

}  // namespace parvel::platform
