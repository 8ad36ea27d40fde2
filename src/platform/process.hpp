#pragma once
// Child processes: start a program with chosen standard streams, folder and environment, feed
// and drain its pipes on the calling thread, wait for it (without limit, not at all, or until a
// deadline) and kill it.
//
// A child never inherits a descriptor of ours besides its three standard streams, never gets a
// controlling terminal (it leads a session of its own), and starts with default signal handling
// and an empty signal mask whatever this process has set up.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "kit/expected.hpp"

namespace parvel::platform {

using ByteBuffer = std::vector<std::uint8_t>;

// What a standard stream of the child is connected to.
enum class Stdio {
    Null,     // the null device
    Pipe,     // a new pipe to this process
    Inherit,  // this process's own stream
};

// How much of an output pipe's bytes drain() keeps. The rest is still read, so the child never
// stalls on a full pipe, and dropped, so a chatty child cannot fill our memory.
struct OutputCap {
    std::size_t max_bytes = std::numeric_limits<std::size_t>::max();
    // Keep the last max_bytes instead of the first.
    bool keep_tail = false;

    static OutputCap discard() { return {0, false}; }
    static OutputCap tail(std::size_t bytes) { return {bytes, true}; }
};

struct ProcessSetup {
    // Started as given (made absolute against the current folder); never looked up on PATH.
    std::filesystem::path program;
    // The arguments after the program name, each handed over as one argument, unchanged.
    std::vector<std::string> args;
    // The child's working folder; this process's own when unset.
    std::optional<std::filesystem::path> working_dir;
    // Start from an empty environment instead of a copy of this process's.
    bool clean_env = false;
    // Removed from the environment, then `env_set` applied in order; a name that is set again
    // replaces the value set before (names compare byte for byte).
    std::vector<std::string> env_remove;
    std::vector<std::pair<std::string, std::string>> env_set;
    Stdio stdin_mode = Stdio::Null;
    Stdio stdout_mode = Stdio::Null;
    Stdio stderr_mode = Stdio::Null;
    OutputCap stdout_cap;
    OutputCap stderr_cap;
    // The child is killed when this process ends, however it ends (SIGKILL and crashes too).
    bool ends_with_this_process = false;
    // The child runs behind other work: a low CPU priority and the lowest disk priority of the
    // ordinary class, unless it inherits lower ones. Not the idle classes, which a busy machine
    // may starve for good.
    bool background = false;
};

// How a child ended.
struct ExitStatus {
    int code = 0;    // the exit code when it exited by itself
    int signal = 0;  // the signal that ended it, else 0

    bool success() const { return signal == 0 && code == 0; }
    // One number for callers that need one: the exit code, or 128 plus the signal as shells
    // report it.
    int code_or_signal() const { return signal != 0 ? 128 + signal : code; }
};

// A point in time on `process_clock().steady_now()`.
using Deadline = std::chrono::steady_clock::time_point;

class Process {
  public:
    // Starts the child. The failure is the operating system's error text
    // ("<message> (os error N)"), for a missing program, a bad working folder and the like.
    static Expected<Process> start(const ProcessSetup& setup);

    Process(Process&& other) noexcept;
    Process& operator=(Process&& other) noexcept;
    // Closes the pipes. A child that is still running is not killed: it runs on and is reaped
    // in the background when it ends.
    ~Process();

    int pid() const;

    // Bytes for the child's standard input (a Pipe), written by drain() while it reads the
    // outputs; standard input is closed once they are all written. A child that stops reading
    // (closes its input or ends) makes the rest be dropped; see input_error().
    void feed_stdin(std::string data);
    // Closes standard input now, dropping input not yet written.
    void close_stdin();

    // Writes the fed input and reads standard output and error, concurrently on this thread,
    // until the input is written and both outputs have reached their end. Returns true then;
    // returns false when the deadline comes first (everything stays open, call again to go on).
    bool drain(std::optional<Deadline> deadline = std::nullopt);

    // What the outputs delivered so far, within their caps; move the bytes out when done.
    ByteBuffer& stdout_bytes();
    ByteBuffer& stderr_bytes();
    // Bytes read and dropped by the caps so far.
    std::uint64_t stdout_dropped();
    std::uint64_t stderr_dropped();
    // The first failed read of an output pipe (that pipe is closed and counts as ended).
    const std::optional<std::string>& output_error() const;
    // Why fed input was not written whole (the child closed its input, or a write failed).
    const std::optional<std::string>& input_error() const;

    // Waits for the end without a limit.
    Expected<ExitStatus> wait();
    // Looks without waiting: no status while the child runs.
    Expected<std::optional<ExitStatus>> try_wait();
    // Waits until the child ends or the deadline passes (no status then).
    Expected<std::optional<ExitStatus>> wait_until(Deadline deadline);
    Expected<std::optional<ExitStatus>> wait_for(std::chrono::nanoseconds limit);

    // Ends the child at once (SIGKILL). False when it has already been waited for or the signal
    // could not be sent. Safe to call from another thread while one waits.
    bool kill();

  private:
    struct State;
    explicit Process(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

}  // namespace parvel::platform
