#include "gtk_shell/line_pipe.hpp"

#include <fcntl.h>
#include <glib-unix.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "kit/os_error.hpp"

namespace parvel::gtk {

Expected<std::unique_ptr<LinePipe>> LinePipe::open(const std::filesystem::path& path, OnLine on_line) {
    if (::mkfifo(path.c_str(), 0600) != 0 && errno != EEXIST) {
        return Failure{"cannot make the pipe " + path.string() + ": " + last_os_error()};
    }
    // Opened for writing too: the pipe then never reads as ended when a writer closes it, and
    // the opening does not wait for one.
    const int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return Failure{"cannot open the pipe " + path.string() + ": " + last_os_error()};
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISFIFO(status.st_mode)) {
        ::close(fd);
        return Failure{path.string() + " is not a pipe"};
    }
    return std::unique_ptr<LinePipe>(new LinePipe(fd, std::move(on_line)));
}

LinePipe::LinePipe(int fd, OnLine on_line) : fd_(fd), on_line_(std::move(on_line)) {
    watch_ = g_unix_fd_add(fd_, G_IO_IN, on_readable, this);
}

LinePipe::~LinePipe() {
    if (watch_ != 0) g_source_remove(watch_);
    ::close(fd_);
}

gboolean LinePipe::on_readable(gint, GIOCondition, gpointer self) {
    static_cast<LinePipe*>(self)->take_lines();
    return G_SOURCE_CONTINUE;
}

void LinePipe::take_lines() {
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd_, buffer, sizeof buffer);
        if (n > 0) {
            pending_.append(buffer, static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        break;  // drained (EAGAIN); the pipe never ends while this end holds it for writing
    }
    std::size_t start = 0;
    for (std::size_t end; (end = pending_.find('\n', start)) != std::string::npos; start = end + 1) {
        on_line_(std::string_view(pending_).substr(start, end - start));
    }
    pending_.erase(0, start);
}

}  // namespace parvel::gtk
