/*
 * Lets only one instance per data folder run. The first caller takes an exclusive flock on a lock
 * file beside the folder and serves a Unix socket from a background thread. Later launches
 * connect, send their arguments and working folder as JSON, and wait for an "ok" line. The server
 * keeps the lock descriptor open for its whole life, so the lock is released only when it is
 * destroyed. Both sides derive the socket path from the same resolved folder and lock file, so
 * they meet at the same address.
 */
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "kit/json_depth.hpp"
#include "kit/json_write.hpp"
#include "kit/os_error.hpp"
#include "platform/single_instance.hpp"

namespace parvel::platform {
namespace fs = std::filesystem;
namespace {

// Upper bound on the bytes one request may carry (1 MiB); reading stops once it is reached.
constexpr size_t kMaxMessage = 1 << 20;
constexpr int kReceiptTimeoutSeconds = 5;
constexpr std::chrono::milliseconds kRetryPause{50};
// The private folder of sockets whose place beside the data folder is too long a path.
constexpr const char* kLongPathSockets = "parvel-instances";

// Move-only owner of a file descriptor. Declaring the move constructor removes copying, so each
// descriptor is closed exactly once, by its last owner.
class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    Fd(Fd&& o) noexcept : fd_(std::exchange(o.fd_, -1)) {}
    Fd& operator=(Fd&& o) noexcept {
        reset();
        fd_ = std::exchange(o.fd_, -1);
        return *this;
    }
    ~Fd() { reset(); }
    int get() const { return fd_; }
    void reset() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_;
};

Expected<sockaddr_un> socket_address(const fs::path& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string text = path.string();
    // Uses >= because the terminating null needs a byte of sun_path too.
    if (text.size() >= sizeof address.sun_path) return Failure{"socket path too long: " + text};
    std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
    return address;
}

bool peer_is_us(int fd) {
    ucred cred{};
    socklen_t size = sizeof cred;
    // SO_PEERCRED reports the connecting process's credentials; only a peer with this process's
    // user id is accepted.
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &size) == 0 && cred.uid == ::getuid();
}

void set_timeouts(int fd) {
    // Bounds each blocking send and receive on a connection, so a stalled peer cannot hold the
    // serving thread forever.
    timeval tv{kReceiptTimeoutSeconds, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

bool send_all(int fd, std::string_view data) {
    while (!data.empty()) {
        // MSG_NOSIGNAL makes a closed peer produce an error return instead of SIGPIPE; a zero or
        // failed send returns false.
        const ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// Reads until the peer closes its side (or the limit).
std::string receive_all(int fd) {
    std::string out;
    char buf[4096];
    // The limit is checked before each read, so the result may exceed kMaxMessage by at most one
    // buffer less a byte. A time-out or error ends reading with whatever has arrived.
    while (out.size() < kMaxMessage) {
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        out.append(buf, static_cast<size_t>(n));
    }
    return out;
}

std::optional<LaunchRequest> parse_request(const std::string& text) {
    // Rejects overly nested text before parsing. Parsing without exceptions yields a value that is
    // not an object on bad input, so malformed JSON also returns nullopt.
    if (json_too_deep(text)) return std::nullopt;
    const Json value = Json::parse(text, nullptr, false);
    if (!value.is_object() || !value.contains("args") || !value["args"].is_array()) return std::nullopt;
    LaunchRequest request;
    // Non-string arguments are dropped rather than failing the request; "cwd" is optional.
    for (const auto& arg : value["args"]) {
        if (arg.is_string()) request.args.push_back(arg.get<std::string>());
    }
    if (value.contains("cwd") && value["cwd"].is_string()) request.cwd = value["cwd"].get<std::string>();
    return request;
}

class UnixInstanceServer final : public InstanceServer {
public:
    // thread_ is declared last, so it starts only after every other member is initialised.
    UnixInstanceServer(Fd lock, Fd listener, Fd wake_read, Fd wake_write, fs::path socket_path, Handler handler)
        : lock_(std::move(lock)),
          listener_(std::move(listener)),
          wake_read_(std::move(wake_read)),
          wake_write_(std::move(wake_write)),
          socket_path_(std::move(socket_path)),
          handler_(std::move(handler)),
          thread_([this] { serve(); }) {}

    ~UnixInstanceServer() override {
        (void)::write(wake_write_.get(), "x", 1);
        thread_.join();
        ::unlink(socket_path_.c_str());
    }

private:
    void serve() {
        while (true) {
            pollfd fds[2] = {{listener_.get(), POLLIN, 0}, {wake_read_.get(), POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0) {
                if (errno == EINTR) continue;
                return;
            }
            // The wake pipe is checked first, so shutdown wins over a client waiting to connect.
            if (fds[1].revents != 0) return;
            Fd client(::accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC));
            if (client.get() < 0) continue;
            if (!peer_is_us(client.get())) continue;
            set_timeouts(client.get());
            auto request = parse_request(receive_all(client.get()));
            if (!request) continue;
            // The reply goes out and the connection closes before the handler runs, so the
            // launching process is not kept waiting on the handler. The handler runs on this
            // thread, so the destructor waits for it to finish.
            send_all(client.get(), "ok\n");
            client.reset();
            handler_(*request);
        }
    }

    Fd lock_;
    Fd listener_;
    Fd wake_read_;
    Fd wake_write_;
    fs::path socket_path_;
    Handler handler_;
    std::thread thread_;
};

Expected<Fd> listen_on(const fs::path& path) {
    auto address = socket_address(path);
    if (!address) return Failure{address.error()};
    Fd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (fd.get() < 0) return Failure{last_os_error()};
    // We hold the lock: whatever socket file is there was left by an instance that has ended.
    ::unlink(path.c_str());
    // A 077 umask during bind creates the socket file readable and writable by the owner only; the
    // previous mask is restored straight after.
    const mode_t old_mask = ::umask(077);
    const int bound = ::bind(fd.get(), reinterpret_cast<const sockaddr*>(&*address), sizeof *address);
    ::umask(old_mask);
    if (bound != 0 || ::listen(fd.get(), 8) != 0) return Failure{last_os_error()};
    return fd;
}

fs::path beside(const fs::path& folder, const char* suffix) {
    // Appends the suffix to the folder's own name, e.g. "/home/u/data" with ".lock" gives
    // "/home/u/data.lock".
    return folder.parent_path() / (folder.filename().native() + suffix);
}

// The data folder with its parent resolved, so that every path to it names the same lock.
Expected<fs::path> resolved_folder(const fs::path& data_folder, bool make_parent) {
    std::error_code ec;
    if (make_parent) fs::create_directories(data_folder.parent_path(), ec);
    // Canonicalising the parent makes symlinked and relative spellings of the same folder produce
    // one lock path. The error_code overload clears ec on success, so a failed create shows up
    // only if canonical then fails too.
    const fs::path parent = fs::canonical(data_folder.parent_path(), ec);
    if (ec) return Failure{os_error_text(ec.value())};
    return parent / data_folder.filename();
}

// Where the instance holding the lock file `lock` serves: beside the data folder when the
// path fits a socket address.
Expected<fs::path> socket_path(const fs::path& folder, const struct stat& lock) {
    fs::path path = beside(folder, ".sock");
    if (path.native().size() < sizeof(sockaddr_un::sun_path)) return path;
    auto temp = private_temp_folder(kLongPathSockets);
    if (!temp) return Failure{temp.error()};
    // The fallback name comes from the lock file's device and inode numbers, e.g.
    // "2049-131074.sock". Claimer and launcher both stat the same lock file, so they reach the
    // same name.
    return *temp / (std::to_string(lock.st_dev) + "-" + std::to_string(lock.st_ino) + ".sock");
}

}  // namespace

Expected<fs::path> private_temp_folder(const std::string& prefix) {
    const uid_t uid = ::getuid();
    struct stat st{};
    const fs::path dir = fs::path("/tmp") / (prefix + "-" + std::to_string(uid));
    // An existing entry is accepted here and then vetted below.
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return Failure{last_os_error()};
    // lstat does not follow a symlink, so a link at this name fails the directory test.
    if (::lstat(dir.c_str(), &st) != 0) return Failure{last_os_error()};
    // The folder must be a real directory owned by this user, with no group or other permission
    // bits.
    if (!S_ISDIR(st.st_mode) || st.st_uid != uid || (st.st_mode & 077) != 0) {
        return Failure{"unsafe folder " + dir.string() + ": not a private folder of this user"};
    }
    return dir;
}

Expected<InstanceClaim> claim_instance(const fs::path& data_folder, InstanceServer::Handler handler) {
    auto folder = resolved_folder(data_folder, true);
    if (!folder) return Failure{folder.error()};
    const fs::path lock_path = beside(*folder, ".lock");
    // O_NOFOLLOW refuses a symlink at the lock path.
    Fd lock(::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (lock.get() < 0) return Failure{last_os_error()};
    if (::flock(lock.get(), LOCK_EX | LOCK_NB) != 0) {
        // Another process holds the lock: the result has no server and its flag set, instead of an
        // error.
        if (errno == EWOULDBLOCK) return InstanceClaim{nullptr, true};
        return Failure{last_os_error()};
    }
    struct stat lock_stat{};
    // The lock file's device and inode are needed only when the socket path is too long for an
    // address.
    if (::fstat(lock.get(), &lock_stat) != 0) return Failure{last_os_error()};
    auto path = socket_path(*folder, lock_stat);
    if (!path) return Failure{path.error()};
    // Any failure from here on destroys lock, closing the descriptor and releasing the flock.
    auto listener = listen_on(*path);
    if (!listener) return Failure{listener.error()};
    int pipe_fds[2];
    if (::pipe2(pipe_fds, O_CLOEXEC) != 0) return Failure{last_os_error()};
    InstanceClaim claim;
    claim.server = std::make_unique<UnixInstanceServer>(std::move(lock), std::move(*listener), Fd(pipe_fds[0]),
                                                        Fd(pipe_fds[1]), *path, std::move(handler));
    return claim;
}

Expected<std::monostate> hand_over_launch(const fs::path& data_folder, const LaunchRequest& request,
                                          std::chrono::milliseconds patience) {
    // The parent is not created here; a missing folder means no instance can be running.
    auto folder = resolved_folder(data_folder, false);
    if (!folder) return Failure{folder.error()};
    struct stat lock_stat{};
    if (::stat(beside(*folder, ".lock").c_str(), &lock_stat) != 0) return Failure{last_os_error()};
    auto path = socket_path(*folder, lock_stat);
    if (!path) return Failure{path.error()};
    auto address = socket_address(*path);
    if (!address) return Failure{address.error()};
    const auto deadline = std::chrono::steady_clock::now() + patience;
    Fd fd;
    while (true) {
        fd = Fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
        if (fd.get() < 0) return Failure{last_os_error()};
        // ENOENT or ECONNREFUSED means the lock holder may not be listening yet, so connecting is
        // retried every 50 ms until the deadline. Each attempt uses a new socket, and assigning it
        // closes the previous one.
        if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&*address), sizeof *address) == 0) break;
        const int error = errno;
        const bool starting = error == ECONNREFUSED || error == ENOENT;
        if (!starting || std::chrono::steady_clock::now() >= deadline) return Failure{os_error_text(error)};
        std::this_thread::sleep_for(kRetryPause);
    }
    if (!peer_is_us(fd.get())) return Failure{"the running instance belongs to another user"};
    set_timeouts(fd.get());
    const Json message{{"args", request.args}, {"cwd", request.cwd}};
    if (!send_all(fd.get(), message.dump())) return Failure{last_os_error()};
    ::shutdown(fd.get(), SHUT_WR);
    if (receive_all(fd.get()) != "ok\n") return Failure{"the running instance did not confirm the launch"};
    return std::monostate{};
}

LaunchRequest current_launch() {
    LaunchRequest request;
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::string arg;
    bool program = true;
    // /proc/self/cmdline holds the arguments separated by nulls. The first is the program and is
    // skipped, so "parvel\0a.txt\0" gives args ["a.txt"].
    while (std::getline(in, arg, '\0')) {
        if (!program) request.args.push_back(arg);
        program = false;
    }
    std::error_code ec;
    // If the working folder cannot be read, current_path returns an empty path and cwd is left
    // empty.
    request.cwd = fs::current_path(ec).string();
    return request;
}

}  // namespace parvel::platform
