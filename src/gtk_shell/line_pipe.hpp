#pragma once
// A named pipe read on the main loop, a line at a time: how a test hands the running program a
// cue. Not a signal: the web engine suspends its threads for its collector with SIGUSR1 and
// interrupts them with SIGUSR2, and a handler of ours on either leaves the engine waiting for good.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include <glib.h>

#include "kit/expected.hpp"

namespace parvel::gtk {

class LinePipe {
  public:
    using OnLine = std::function<void(std::string_view line)>;

    // Makes the pipe at `path` unless a pipe is there already, and from then on hands each line
    // written to it (without its end of line) to `on_line`, on the main loop. Fails when
    // something else is at `path`, or the pipe cannot be made or opened.
    static Expected<std::unique_ptr<LinePipe>> open(const std::filesystem::path& path, OnLine on_line);

    ~LinePipe();
    LinePipe(const LinePipe&) = delete;
    LinePipe& operator=(const LinePipe&) = delete;

  private:
    LinePipe(int fd, OnLine on_line);
    static gboolean on_readable(gint fd, GIOCondition condition, gpointer self);
    void take_lines();

    int fd_;
    guint watch_ = 0;
    OnLine on_line_;
    std::string pending_;
};

}  // namespace parvel::gtk
