#pragma once
// SIGTERM, SIGINT and SIGHUP end the application the way a requested exit does: the event loop
// ends and the exit path runs (stores written, the agent stopped, the instance lock released).
// Once the first of them has arrived, or the loop has ended otherwise, they take their default
// action again, so that a second one ends an exit that hangs.
#include <glib.h>

#include <functional>
#include <vector>

namespace parvel::gtk {

class ExitSignals {
public:
    // `on_signal` runs on the main loop with the signal's number, once.
    explicit ExitSignals(std::function<void(int signal)> on_signal);
    ~ExitSignals();
    ExitSignals(const ExitSignals&) = delete;
    ExitSignals& operator=(const ExitSignals&) = delete;

    // Gives the signals back their default action.
    void release();

private:
    struct Watch {
        ExitSignals* owner;
        int signal;
    };
    static gboolean on_watch(gpointer data);

    std::function<void(int)> on_signal_;
    std::vector<Watch> watches_;
    std::vector<guint> sources_;
};

}  // namespace parvel::gtk
