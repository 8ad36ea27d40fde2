#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <condition_variable>
#include <functional>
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

// A background child's niceness: its share of a busy CPU is about a tenth of a normal
// program's, yet it keeps ahead of batch work run at nicer levels.
constexpr int kBackgroundNice = 10;
// ioprio_set(2) values (<linux/ioprio.h> is not meant for programs): the ordinary best-effort
// class at its lowest level, 7; the idle class.
constexpr int kIoprioWhoProcess = 1;
constexpr int kIoprioClassShift = 13;
constexpr int kIoprioClassBestEffort = 2;
constexpr int kIoprioClassIdle = 3;
constexpr int kBackgroundIoPriority = (kIoprioClassBestEffort << kIoprioClassShift) | 7;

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

// Opens one standard stream of the child: `ends.child` is what the child gets (-1 keeps ours).
// False with errno set when it cannot be opened.
bool plan_stream(Stdio mode, bool child_reads, StreamEnds& ends) {
    switch (mode) {
        case Stdio::Inherit:
            return true;
        case Stdio::Null:
            ends.child = ::open("/dev/null", (child_reads ? O_RDONLY : O_WRONLY) | O_CLOEXEC);
            return ends.child >= 0;
        case Stdio::Pipe: {
            int fds[2];
            if (::pipe2(fds, O_CLOEXEC) != 0) return false;
            ends.child = child_reads ? fds[0] : fds[1];
            ends.parent = child_reads ? fds[1] : fds[0];
            return true;
        }
    }
    return true;
}

// Everything the child does between the clone and the exec, prepared beforehand: the child
// shares this process's memory until it execs, so it may only make system calls.
struct ChildPlan {
    std::array<int, 3> streams{-1, -1, -1};  // put in place of standard input, output, error
    const char* program = nullptr;
    char* const* argv = nullptr;
    char* const* envp = nullptr;
    const char* working_dir = nullptr;
    bool ends_with_parent = false;
    bool background = false;
    pid_t parent = 0;
    int error = 0;  // set by the child when a step fails
};

// In the child: priorities only go down here, which needs no privilege. A priority that cannot
// be lowered leaves the child as it is, running sooner than asked, never failing its start.
void run_in_background() {
    errno = 0;
    const int nice = ::getpriority(PRIO_PROCESS, 0);
    if (errno == 0 && nice < kBackgroundNice) ::setpriority(PRIO_PROCESS, 0, kBackgroundNice);
    const long io = ::syscall(SYS_ioprio_get, kIoprioWhoProcess, 0);
    if (io >= 0 && (io >> kIoprioClassShift) != kIoprioClassIdle) {
        ::syscall(SYS_ioprio_set, kIoprioWhoProcess, 0, kBackgroundIoPriority);
    }
}

[[noreturn]] void child_failed(ChildPlan& plan) {
    plan.error = errno;
    ::_exit(127);
}

int child_main(void* arg) {
    ChildPlan& plan = *static_cast<ChildPlan*>(arg);
    struct sigaction default_action {};
    default_action.sa_handler = SIG_DFL;
    for (int sig = 1; sig < NSIG; ++sig) {
        if (sig != SIGKILL && sig != SIGSTOP) ::sigaction(sig, &default_action, nullptr);
    }
    if (::setsid() < 0) child_failed(plan);
    if (plan.ends_with_parent) {
        if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) child_failed(plan);
        // The parent died before the signal was armed.
        if (::getppid() != plan.parent) ::_exit(127);
    }
    for (int target = 0; target < 3; ++target) {
        const int fd = plan.streams[target];
        if (fd < 0) continue;
        const int placed = fd == target ? ::fcntl(fd, F_SETFD, 0) : ::dup2(fd, target);
        if (placed < 0) child_failed(plan);
    }
    if (::close_range(STDERR_FILENO + 1, ~0U, 0) != 0) child_failed(plan);
    if (plan.working_dir != nullptr && ::chdir(plan.working_dir) != 0) child_failed(plan);
    if (plan.background) run_in_background();
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::execve(plan.program, plan.argv, plan.envp);
    child_failed(plan);
}

// Starts the child on the calling thread, which waits until it has exec'd (or failed).
Expected<pid_t> clone_child(ChildPlan& plan) {
    constexpr size_t kStackSize = 256 * 1024;
    void* stack = ::mmap(nullptr, kStackSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    if (stack == MAP_FAILED) return Failure{last_os_error()};
    plan.parent = ::getpid();
    // No handler of ours may run in the child while it shares our memory.
    sigset_t all, old;
    sigfillset(&all);
    ::pthread_sigmask(SIG_SETMASK, &all, &old);
    const pid_t pid =
        ::clone(child_main, static_cast<char*>(stack) + kStackSize, CLONE_VM | CLONE_VFORK | SIGCHLD, &plan);
    const int clone_errno = errno;
    ::pthread_sigmask(SIG_SETMASK, &old, nullptr);
    ::munmap(stack, kStackSize);
    if (pid < 0) return Failure{os_error_text(clone_errno)};
    if (plan.error != 0) {
        int ignored = 0;
        while (::waitpid(pid, &ignored, 0) < 0 && errno == EINTR) {
        }
        return Failure{os_error_text(plan.error)};
    }
    return pid;
}

// The kernel sends the parent-death signal when the child's parent *thread* ends, not the
// process. Children that must end with this process are therefore started from this thread,
// which lives as long as the process does.
class LifelongSpawner {
  public:
    static Expected<pid_t> spawn(ChildPlan& plan) {
        static std::mutex mutex;
        static LifelongSpawner* spawner = nullptr;
        static pid_t owner = 0;
        LifelongSpawner* current = nullptr;
        {
            std::lock_guard lock(mutex);
            // A forked copy of this process has no such thread: it starts its own.
            if (spawner == nullptr || owner != ::getpid()) {
                try {
                    // Never freed: the thread outlives static destruction at exit.
                    spawner = new LifelongSpawner();
                    owner = ::getpid();
                } catch (const std::system_error& e) {
                    spawner = nullptr;
                    return Failure{std::string("cannot start the spawning thread: ") + e.what()};
                }
            }
            current = spawner;
        }
        Expected<pid_t> pid = Failure{std::string()};
        current->run([&] { pid = clone_child(plan); });
        return pid;
    }

  private:
    LifelongSpawner() {
        std::thread thread([this] { loop(); });
        ::pthread_setname_np(thread.native_handle(), "parvel-spawner");
        thread.detach();
    }

    void run(const std::function<void()>& job) {
        std::lock_guard one_at_a_time(callers_);
        std::unique_lock lock(mutex_);
        job_ = &job;
        wake_.notify_all();
        wake_.wait(lock, [this] { return job_ == nullptr; });
    }

    void loop() {
        std::unique_lock lock(mutex_);
        while (true) {
            wake_.wait(lock, [this] { return job_ != nullptr; });
            (*job_)();
            job_ = nullptr;
            wake_.notify_all();
        }
    }

    std::mutex callers_;
    std::mutex mutex_;
    std::condition_variable wake_;
    const std::function<void()>* job_ = nullptr;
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
    StreamEnds in, out, err;
    auto close_all = [&] {
        for (StreamEnds* e : {&in, &out, &err}) {
            close_fd(e->child);
            close_fd(e->parent);
        }
    };
    if (!plan_stream(launch.stdin_mode, true, in) || !plan_stream(launch.stdout_mode, false, out) ||
        !plan_stream(launch.stderr_mode, false, err)) {
        const std::string cause = last_os_error();
        close_all();
        return Failure{cause};
    }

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
    const std::string working_dir = launch.working_dir ? launch.working_dir->string() : std::string();

    ChildPlan plan;
    plan.streams = {in.child, out.child, err.child};
    plan.program = program_text.c_str();
    plan.argv = argv.data();
    plan.envp = envp.data();
    plan.working_dir = launch.working_dir ? working_dir.c_str() : nullptr;
    plan.ends_with_parent = launch.ends_with_this_process;
    plan.background = launch.background;
    const Expected<pid_t> started =
        launch.ends_with_this_process ? LifelongSpawner::spawn(plan) : clone_child(plan);
    for (StreamEnds* e : {&in, &out, &err}) close_fd(e->child);
    if (!started) {
        close_all();
        return Failure{started.error()};
    }
    const pid_t pid = *started;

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
