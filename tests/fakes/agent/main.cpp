// A stand-in for the agent service program.
//
// Every run appends one JSON line to the file named by FAKE_AGENT_RECORD (when set):
//   {"pid":N,"args":[...],"cwd":"...","env":{"HOST":..,"PORT":..,"PARVEL_AGENT_HOME":..,
//    "API_KEY":..,"BASE_URL":..,"MODEL_NAME":..}}
// Without arguments it serves: it listens on HOST:PORT and ends when a client sends
// "shutdown". With "--shutdown" it sends that to HOST:PORT and ends; with
// FAKE_AGENT_IGNORE_SHUTDOWN=1 it never ends by itself instead (to test forced ends).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::string json_string(const char* text) {
    if (text == nullptr) return "null";
    std::string out = "\"";
    for (const char* p = text; *p != '\0'; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

void record(int argc, char** argv) {
    const char* path = std::getenv("FAKE_AGENT_RECORD");
    if (path == nullptr) return;
    std::string line = "{\"pid\":" + std::to_string(::getpid()) + ",\"args\":[";
    for (int i = 1; i < argc; ++i) line += (i > 1 ? "," : "") + json_string(argv[i]);
    char cwd[PATH_MAX];
    line += "],\"cwd\":" + json_string(::getcwd(cwd, sizeof cwd)) + ",\"env\":{";
    const char* names[] = {"HOST", "PORT", "PARVEL_AGENT_HOME", "API_KEY", "BASE_URL", "MODEL_NAME"};
    for (size_t i = 0; i < sizeof names / sizeof names[0]; ++i) {
        line += (i > 0 ? "," : "") + json_string(names[i]) + ":" + json_string(std::getenv(names[i]));
    }
    line += "}}\n";
    if (FILE* f = std::fopen(path, "a")) {
        std::fputs(line.c_str(), f);
        std::fclose(f);
    }
}

sockaddr_in agent_address() {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    const char* port = std::getenv("PORT");
    address.sin_port = htons(static_cast<uint16_t>(std::atoi(port != nullptr ? port : "8787")));
    const char* host = std::getenv("HOST");
    ::inet_pton(AF_INET, host != nullptr ? host : "127.0.0.1", &address.sin_addr);
    return address;
}

int serve() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    const sockaddr_in address = agent_address();
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 16) != 0) {
        std::perror("fake agent: listen");
        return 1;
    }
    while (true) {
        const int client = ::accept(fd, nullptr, nullptr);
        if (client < 0) continue;
        char buf[16] = {};
        const ssize_t n = ::recv(client, buf, sizeof buf - 1, 0);
        ::close(client);
        if (n > 0 && std::strncmp(buf, "shutdown", 8) == 0) return 0;
    }
}

int shutdown_service() {
    if (const char* ignore = std::getenv("FAKE_AGENT_IGNORE_SHUTDOWN"); ignore != nullptr && ignore[0] == '1') {
        while (true) ::pause();
    }
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    const sockaddr_in address = agent_address();
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
        ::send(fd, "shutdown", 8, MSG_NOSIGNAL);
    }
    ::close(fd);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    record(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "--shutdown") == 0) return shutdown_service();
    return serve();
}
