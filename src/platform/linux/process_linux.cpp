#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <thread>

#include "kit/clock.hpp"
#include "kit/os_error.hpp"
#include "platform/process.hpp"

extern char** environ;

namespace parvel::platform {
namespace fs = std::filesystem;
using namespace std::chrono;

namespace {

// Longest single wait, so that a deadline on an injected test clock is noticed while waiting.
constexpr milliseconds kWaitSlice{100};
constexpr size_t kReadChunk = 64 * 1024;

// Called through syscall(): this glibc's <sys/pidfd.h> lacks C linkage for C++.
int open_pidfd(pid_t pid) {
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
}
int signal_pidfd(int pidfd, int sig) {
    return static_cast<int>(::syscall(SYS_pidfd_send_signal, pidfd, sig, nullptr, 0));
}

void close_fd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

void set_nonblocking(int fd) {
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
}

// The parent's and the child's end of one standard stream.
struct StreamEnds {
    int parent = -1;
    int child = -1;
};

ExitStatus decode_status(int raw) {
    if (WIFSIGNALED(raw)) return ExitStatus{0, WTERMSIG(raw)};
    return ExitStatus{WEXITSTATUS(raw), 0};
}

// A write to a pipe whose reader has gone raises SIGPIPE, which would end this whole process.
// Block it on this thread for the write and swallow the one the write raised.
ssize_t write_without_sigpipe(int fd, const void* data, size_t size) {
    sigset_t pipe_only;
    sigemptyset(&pipe_only);
    sigaddset(&pipe_only, SIGPIPE);
    sigset_t pending;
    sigpending(&pending);
    const bool already_pending = sigismember(&pending, SIGPIPE) == 1;
    sigset_t old_mask;
    pthread_sigmask(SIG_BLOCK, &pipe_only, &old_mask);
    const ssize_t n = ::write(fd, data, size);
    const int saved = errno;
    if (n < 0 && saved == EPIPE && !already_pending) {
        const timespec no_wait{};
        while (sigtimedwait(&pipe_only, nullptr, &no_wait) < 0 && errno == EINTR) {
        }
    }
    pthread_sigmask(SIG_SETMASK, &old_mask, nullptr);
    errno = saved;
    return n;
}

std::vector<std::string> child_environment(const ProcessSetup& launch) {
    std::vector<std::string> entries;
    if (!launch.clean_env) {
        for (char** e = environ; e != nullptr && *e != nullptr; ++e) entries.emplace_back(*e);
    }
    auto remove = [&entries](const std::string& name) {
        std::erase_if(entries, [&name](const std::string& entry) {
            return entry.size() > name.size() && entry[name.size()] == '=' &&
                   entry.compare(0, name.size(), name) == 0;
        });
    };
    for (const auto& name : launch.env_remove) remove(name);
    for (const auto& [name, value] : launch.env_set) {
        remove(name);
        entries.push_back(name + "=" + value);
    }
    return entries;
}

std::vector<char*> c_strings(std::vector<std::string>& texts) {
    std::vector<char*> out;
    out.reserve(texts.size() + 1);
    for (auto& t : texts) out.push_back(t.data());
    out.push_back(nullptr);
    return out;
}

// Prepares one standard stream of the child; false with errno set when a pipe cannot be made.
bool plan_stream(posix_spawn_file_actions_t& actions, Stdio mode, int target, bool child_reads,
                 StreamEnds& ends) {
    switch (mode) {
        case Stdio::Inherit:
            return true;
        case Stdio::Null:
            return posix_spawn_file_actions_addopen(&actions, target, "/dev/null",
                                                    child_reads ? O_RDONLY : O_WRONLY, 0) == 0;
        case Stdio::Pipe: {
            int fds[2];
            if (::pipe2(fds, O_CLOEXEC) != 0) return false;
            ends.child = child_reads ? fds[0] : fds[1];
            ends.parent = child_reads ? fds[1] : fds[0];
            return posix_spawn_file_actions_adddup2(&actions, ends.child, target) == 0;
        }
    }
    return true;
}

class SpawnSetup {
  public:
    SpawnSetup() {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attr);
    }
    ~SpawnSetup() {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attr);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
};

}  // namespace

struct Process::State {
    pid_t pid = -1;
    int pidfd = -1;  // -1 where the kernel has none; waits then poll with short sleeps
    int in_fd = -1;
    int out_fd = -1;
    int err_fd = -1;

    std::string input;
    size_t input_written = 0;
    bool close_after_input = false;

    // What a capped output keeps, and how many bytes the cap dropped.
    struct Output {
        ByteBuffer bytes;
        OutputCap cap;
        std::uint64_t dropped = 0;

        // Brings the bytes within the cap. A kept tail is cut only once the excess is as large
        // as the tail itself, so that the bytes are moved a bounded number of times.
        void settle(bool exact) {
            const size_t max = cap.max_bytes;
            if (bytes.size() <= max) return;
            const size_t excess = bytes.size() - max;
            if (!cap.keep_tail) {
                bytes.resize(max);
            } else if (exact || excess >= std::max(max, kReadChunk)) {
                bytes.erase(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(excess));
            } else {
                return;
            }
            dropped += excess;
        }
    };
    Output out;
    Output err;
    std::unique_ptr<std::uint8_t[]> scratch;  // one read's bytes before they are kept
    std::optional<std::string> output_error;
    std::optional<std::string> input_error;

    // Guards `status`: once the child is reaped its pid may belong to another process, so
    // kill() and the reaping never overlap.
    std::mutex mutex;
    std::optional<ExitStatus> status;

    ~State() {
        close_fd(in_fd);
        close_fd(out_fd);
        close_fd(err_fd);
        if (pid > 0 && !status) reap_later();
        close_fd(pidfd);
    }

    void reap_later() {
        int raw = 0;
        if (::waitpid(pid, &raw, WNOHANG) != 0) return;
        try {
            std::thread([pid = pid] {
                int ignored = 0;
                while (::waitpid(pid, &ignored, 0) < 0 && errno == EINTR) {
                }
            }).detach();
        } catch (const std::system_error&) {
            // Out of threads: the ended child stays a zombie until this process exits.
        }
    }

    void write_input() {
        while (input_written < input.size()) {
            const ssize_t n = write_without_sigpipe(in_fd, input.data() + input_written,
                                                    input.size() - input_written);
            if (n > 0) {
                input_written += static_cast<size_t>(n);
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && errno == EAGAIN) return;
            input_error = n < 0 ? last_os_error() : std::string("the child took no input");
            input.clear();
            input_written = 0;
            break;
        }
        finish_input_if_done();
    }

    void finish_input_if_done() {
        if (in_fd >= 0 && close_after_input && input_written >= input.size()) {
            close_fd(in_fd);
            input.clear();
            input_written = 0;
        }
    }

    void read_output(int& fd, Output& output) {
        if (!scratch) scratch = std::make_unique<std::uint8_t[]>(kReadChunk);
        const ssize_t n = ::read(fd, scratch.get(), kReadChunk);
        if (n > 0) {
            output.bytes.insert(output.bytes.end(), scratch.get(), scratch.get() + n);
            output.settle(false);
            return;
        }
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
        if (n < 0 && !output_error) output_error = last_os_error();
        close_fd(fd);
    }

    bool input_pending() const { return in_fd >= 0 && input_written < input.size(); }
};

Process::Process(std::unique_ptr<State> state) : state_(std::move(state)) {}
Process::Process(Process&& other) noexcept = default;
Process& Process::operator=(Process&& other) noexcept = default;
Process::~Process() = default;

Expected<Process> Process::start(const ProcessSetup& launch) {
    SpawnSetup setup;
    StreamEnds in, out, err;
    auto close_all = [&] {
        for (StreamEnds* e : {&in, &out, &err}) {
            close_fd(e->child);
            close_fd(e->parent);
        }
    };
    if (!plan_stream(setup.actions, launch.stdin_mode, STDIN_FILENO, true, in) ||
        !plan_stream(setup.actions, launch.stdout_mode, STDOUT_FILENO, false, out) ||
        !plan_stream(setup.actions, launch.stderr_mode, STDERR_FILENO, false, err)) {
        const std::string cause = last_os_error();
        close_all();
        return Failure{cause};
    }
    // Nothing but the three standard streams reaches the child, whoever opened what meanwhile.
    posix_spawn_file_actions_addclosefrom_np(&setup.actions, STDERR_FILENO + 1);
    if (launch.working_dir) {
        posix_spawn_file_actions_addchdir_np(&setup.actions, launch.working_dir->c_str());
    }
    sigset_t no_signals;
    sigemptyset(&no_signals);
    sigset_t all_signals;
    sigfillset(&all_signals);
    posix_spawnattr_setsigmask(&setup.attr, &no_signals);
    posix_spawnattr_setsigdefault(&setup.attr, &all_signals);
    posix_spawnattr_setflags(&setup.attr,
                             POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::error_code ec;
    const fs::path program = fs::absolute(launch.program, ec);
    std::string program_text = ec ? launch.program.string() : program.string();
    std::vector<std::string> argv_texts;
    argv_texts.reserve(launch.args.size() + 1);
    argv_texts.push_back(launch.program.string());
    argv_texts.insert(argv_texts.end(), launch.args.begin(), launch.args.end());
    std::vector<std::string> env_texts = child_environment(launch);
    auto argv = c_strings(argv_texts);
    auto envp = c_strings(env_texts);

    pid_t pid = -1;
    const int rc = ::posix_spawn(&pid, program_text.c_str(), &setup.actions, &setup.attr,
                                 argv.data(), envp.data());
    for (StreamEnds* e : {&in, &out, &err}) close_fd(e->child);
    if (rc != 0) {
        close_all();
        return Failure{os_error_text(rc)};
    }

    auto state = std::make_unique<State>();
    state->pid = pid;
    state->pidfd = open_pidfd(pid);
    state->in_fd = in.parent;
    state->out_fd = out.parent;
    state->err_fd = err.parent;
    state->out.cap = launch.stdout_cap;
    state->err.cap = launch.stderr_cap;
    for (int fd : {state->in_fd, state->out_fd, state->err_fd}) {
        if (fd >= 0) set_nonblocking(fd);
    }
    return Process(std::move(state));
}

int Process::pid() const {
    return state_->pid;
}

void Process::feed_stdin(std::string data) {
    State& s = *state_;
    s.input.append(data);
    s.close_after_input = true;
    if (s.in_fd < 0) {
        s.input.clear();
        return;
    }
    s.finish_input_if_done();
}

void Process::close_stdin() {
    State& s = *state_;
    close_fd(s.in_fd);
    s.input.clear();
    s.input_written = 0;
}

bool Process::drain(std::optional<Deadline> deadline) {
    State& s = *state_;
    s.finish_input_if_done();
    while (s.input_pending() || s.out_fd >= 0 || s.err_fd >= 0) {
        int timeout_ms = -1;
        if (deadline) {
            const auto left = *deadline - process_clock().steady_now();
            if (left <= nanoseconds::zero()) return false;
            timeout_ms = static_cast<int>(
                ceil<milliseconds>(std::min<nanoseconds>(left, kWaitSlice)).count());
        }
        pollfd fds[3];
        nfds_t count = 0;
        if (s.input_pending()) fds[count++] = {s.in_fd, POLLOUT, 0};
        if (s.out_fd >= 0) fds[count++] = {s.out_fd, POLLIN, 0};
        if (s.err_fd >= 0) fds[count++] = {s.err_fd, POLLIN, 0};
        const int ready = ::poll(fds, count, timeout_ms);
        if (ready < 0) {
            if (errno == EINTR) continue;
            // Without poll nothing can be read any more: report it as the outputs' failure.
            if (!s.output_error) s.output_error = last_os_error();
            close_fd(s.out_fd);
            close_fd(s.err_fd);
            continue;
        }
        for (nfds_t i = 0; i < count; ++i) {
            if (fds[i].revents == 0) continue;
            if (fds[i].fd == s.in_fd) {
                s.write_input();
            } else if (fds[i].fd == s.out_fd) {
                s.read_output(s.out_fd, s.out);
            } else if (fds[i].fd == s.err_fd) {
                s.read_output(s.err_fd, s.err);
            }
        }
    }
    return true;
}

ByteBuffer& Process::stdout_bytes() {
    state_->out.settle(true);
    return state_->out.bytes;
}
ByteBuffer& Process::stderr_bytes() {
    state_->err.settle(true);
    return state_->err.bytes;
}
std::uint64_t Process::stdout_dropped() {
    state_->out.settle(true);
    return state_->out.dropped;
}
std::uint64_t Process::stderr_dropped() {
    state_->err.settle(true);
    return state_->err.dropped;
}
const std::optional<std::string>& Process::output_error() const {
    return state_->output_error;
}
const std::optional<std::string>& Process::input_error() const {
    return state_->input_error;
}

Expected<std::optional<ExitStatus>> Process::try_wait() {
    State& s = *state_;
    std::lock_guard lock(s.mutex);
    if (s.status) return s.status;
    int raw = 0;
    pid_t r;
    do {
        r = ::waitpid(s.pid, &raw, WNOHANG);
    } while (r < 0 && errno == EINTR);
    if (r == 0) return std::optional<ExitStatus>{};
    if (r < 0) return Failure{last_os_error()};
    s.status = decode_status(raw);
    return s.status;
}

Expected<ExitStatus> Process::wait() {
    State& s = *state_;
    if (auto done = try_wait(); !done || *done) {
        if (!done) return Failure{done.error()};
        return **done;
    }
    // Wait without reaping, so that kill() never meets a pid that has been handed on.
    siginfo_t info{};
    const idtype_t by = s.pidfd >= 0 ? P_PIDFD : P_PID;
    const auto id = static_cast<id_t>(s.pidfd >= 0 ? s.pidfd : s.pid);
    int r;
    do {
        r = ::waitid(by, id, &info, WEXITED | WNOWAIT);
    } while (r < 0 && errno == EINTR);
    const int wait_errno = errno;
    auto done = try_wait();
    if (!done) return Failure{done.error()};
    if (*done) return **done;
    return Failure{os_error_text(r < 0 ? wait_errno : ECHILD)};
}

Expected<std::optional<ExitStatus>> Process::wait_until(Deadline deadline) {
    State& s = *state_;
    milliseconds backoff{1};
    while (true) {
        auto done = try_wait();
        if (!done || *done) return done;
        const auto left = deadline - process_clock().steady_now();
        if (left <= nanoseconds::zero()) return std::optional<ExitStatus>{};
        const auto slice = std::min<nanoseconds>(left, kWaitSlice);
        if (s.pidfd >= 0) {
            pollfd pfd{s.pidfd, POLLIN, 0};
            ::poll(&pfd, 1, static_cast<int>(ceil<milliseconds>(slice).count()));
        } else {
            std::this_thread::sleep_for(std::min<nanoseconds>(slice, backoff));
            backoff = std::min(backoff * 2, milliseconds{20});
        }
    }
}

Expected<std::optional<ExitStatus>> Process::wait_for(nanoseconds limit) {
    return wait_until(process_clock().steady_now() + limit);
}

bool Process::kill() {
    State& s = *state_;
    std::lock_guard lock(s.mutex);
    if (s.status) return false;
    if (s.pidfd >= 0) return signal_pidfd(s.pidfd, SIGKILL) == 0;
    return ::kill(s.pid, SIGKILL) == 0;
}

}  // namespace parvel::platform
