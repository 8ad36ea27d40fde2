// Stand-in for the local AI agent service.
//
// Service run (no arguments): serves on HOST:PORT until a client sends "shutdown"; a client that
// connects and closes without sending anything is a probe and is tolerated. Pages connect to the
// WebSocket "/agent" there, several at a time; their chat scripts the answers (chat.hpp).
// Shutdown run ("--shutdown"): asks the service on HOST:PORT to stop and waits until it has.
//
// Behaviour is chosen through the environment:
//   FAKE_AGENT_MODE      serve (default) | exit (exit 3 at once) | silent (run, never listen)
//   FAKE_AGENT_SHUTDOWN  obey (default) | ignore (exit at once) | hang (never end) |
//                        freeze (never end, and stop the program that started it with SIGSTOP, so
//                        that a test finds it inside its wait for this run however slow it is)
//   FAKE_AGENT_RECORD    file to which every run appends one JSON line:
//                        {"pid", "argv", "cwd", "env"}
//   FAKE_AGENT_FRAMES    file to which every frame a page sends is appended as it came, one a line
// Every run ends by itself after two minutes, so a failed test leaves nothing behind for long.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string>

#include "service.hpp"

extern char** environ;

namespace {

constexpr unsigned kLifetimeSeconds = 120;

std::string env_or(const char* name, const char* fallback) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : fallback;
}

void record_run(int argc, char** argv) {
    const std::string path = env_or("FAKE_AGENT_RECORD", "");
    if (path.empty()) return;
    nlohmann::json line;
    line["pid"] = ::getpid();
    line["argv"] = nlohmann::json::array();
    for (int i = 0; i < argc; ++i) line["argv"].push_back(argv[i]);
    char cwd[PATH_MAX];
    line["cwd"] = ::getcwd(cwd, sizeof cwd) != nullptr ? cwd : "";
    line["env"] = nlohmann::json::object();
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        const size_t eq = text.find('=');
        if (eq != std::string::npos) line["env"][text.substr(0, eq)] = text.substr(eq + 1);
    }
    const std::string text =
        line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return;
    (void)!::write(fd, text.data(), text.size());
    ::close(fd);
}

sockaddr_in service_address() {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(std::atoi(env_or("PORT", "8787").c_str())));
    ::inet_pton(AF_INET, env_or("HOST", "127.0.0.1").c_str(), &address.sin_addr);
    return address;
}

int shutdown_service() {
    const std::string how = env_or("FAKE_AGENT_SHUTDOWN", "obey");
    if (how == "ignore") return 0;
    if (how == "freeze") ::kill(::getppid(), SIGSTOP);
    if (how == "hang" || how == "freeze") {
        while (true) ::pause();
    }
    const int client = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in address = service_address();
    if (::connect(client, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return 0;
    (void)!::write(client, "shutdown\n", 9);
    char buffer[64];
    while (::read(client, buffer, sizeof buffer) > 0) {
    }
    ::close(client);
    // The service closes its listening socket when it exits; wait until the port is free.
    while (true) {
        const int probe = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const bool answered =
            ::connect(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
        ::close(probe);
        if (!answered) return 0;
        ::usleep(5000);
    }
}

}  // namespace

int main(int argc, char** argv) {
    ::alarm(kLifetimeSeconds);
    record_run(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "--shutdown") == 0) return shutdown_service();
    const std::string mode = env_or("FAKE_AGENT_MODE", "serve");
    if (mode == "exit") return 3;
    if (mode == "silent") {
        while (true) ::pause();
    }
    return fake_agent::serve(service_address());
}
