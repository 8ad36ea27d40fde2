// Stand-in for the editor bridge program. Everything it does is steered by environment
// variables, so a test sets them in its own process and the runner hands them down:
//
//   FAKE_BRIDGE_RECORD       folder to write "args" (one per line), "env" (the editor
//                            variables that are set, NAME=value per line), "stdin_kind"
//                            ("pipe" or "other") and "stdin" (all bytes of standard input)
//   FAKE_BRIDGE_STDERR_FILE  file whose bytes are written to standard error, unchanged
//   FAKE_BRIDGE_STDOUT_BYTES that many bytes are written to standard output
//   FAKE_BRIDGE_EXIT         exit status (default 0)
//   FAKE_BRIDGE_EXIT_FILE    file holding the exit status, read at each run (wins over
//                            FAKE_BRIDGE_EXIT), so one application run can see several
//   FAKE_BRIDGE_STARTED      file created once the outputs are written
//   FAKE_BRIDGE_RELEASE      file whose appearance ends the waits below
//   FAKE_BRIDGE_MODE         "" run and exit;
//                            "wait"         wait for the release, then exit;
//                            "hang"         never exit by itself (until the release);
//                            "ignore_stdin" like hang, and standard input is never read;
//                            "grandchild"   leave a grandchild holding the output pipes until
//                                           the release (it logs an error when it gives up),
//                                           and exit.
// Waits give up after 30 s, so that nothing outlives a broken test for long.
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>

namespace {

std::string env_or(const char* name, const char* fallback = "") {
    const char* value = std::getenv(name);
    return value != nullptr ? value : fallback;
}

bool exists(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0;
}

void touch(const std::string& path) {
    if (!path.empty()) std::ofstream(path, std::ios::binary).flush();
}

void write_all(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) return;
        done += static_cast<size_t>(n);
    }
}

std::string read_all(int fd) {
    std::string bytes;
    char buffer[65536];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
        bytes.append(buffer, static_cast<size_t>(n));
    return bytes;
}

std::string file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// False when it gave up waiting.
bool wait_for_release() {
    const std::string release = env_or("FAKE_BRIDGE_RELEASE");
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!exists(release)) {
        if (std::chrono::steady_clock::now() >= give_up) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

void record(int argc, char** argv, bool read_input) {
    const std::string dir = env_or("FAKE_BRIDGE_RECORD");
    if (dir.empty()) return;
    std::ofstream args(dir + "/args", std::ios::binary);
    for (int i = 1; i < argc; ++i) args << argv[i] << '\n';
    std::ofstream env(dir + "/env", std::ios::binary);
    for (const char* name : {"JIANYING_EXE", "RESOLVE_EXE", "RESOLVE_SCRIPT_FUSCRIPT"}) {
        if (const char* value = std::getenv(name)) env << name << '=' << value << '\n';
    }
    struct stat st {};
    const bool pipe = ::fstat(STDIN_FILENO, &st) == 0 && S_ISFIFO(st.st_mode);
    std::ofstream(dir + "/stdin_kind", std::ios::binary) << (pipe ? "pipe" : "other");
    if (read_input) std::ofstream(dir + "/stdin", std::ios::binary) << read_all(STDIN_FILENO);
}

void write_outputs() {
    const std::string err_file = env_or("FAKE_BRIDGE_STDERR_FILE");
    if (!err_file.empty()) write_all(STDERR_FILENO, file_bytes(err_file));
    const long out_bytes = std::atol(env_or("FAKE_BRIDGE_STDOUT_BYTES", "0").c_str());
    if (out_bytes > 0) write_all(STDOUT_FILENO, std::string(static_cast<size_t>(out_bytes), 'o'));
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = env_or("FAKE_BRIDGE_MODE");
    record(argc, argv, mode != "ignore_stdin");
    write_outputs();
    touch(env_or("FAKE_BRIDGE_STARTED"));

    if (mode == "grandchild") {
        if (::fork() == 0) {
            // Shows up in the log of a run that waited for the pipes to close.
            if (!wait_for_release())
                write_all(STDERR_FILENO, "ERROR the pipes were held to the end\n");
            _exit(0);
        }
    } else if (mode == "wait" || mode == "hang" || mode == "ignore_stdin") {
        wait_for_release();
        if (mode != "wait") return 99;  // released by the test, not ended by the runner
    }
    const std::string exit_file = env_or("FAKE_BRIDGE_EXIT_FILE");
    if (exists(exit_file)) return std::atoi(file_bytes(exit_file).c_str());
    return std::atoi(env_or("FAKE_BRIDGE_EXIT", "0").c_str());
}
