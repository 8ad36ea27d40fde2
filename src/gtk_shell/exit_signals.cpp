#include "gtk_shell/exit_signals.hpp"

#include <glib-unix.h>

#include <csignal>

namespace parvel::gtk {
namespace {

constexpr int kExitSignals[] = {SIGTERM, SIGINT, SIGHUP};

}  // namespace

ExitSignals::ExitSignals(std::function<void(int signal)> on_signal) : on_signal_(std::move(on_signal)) {
    watches_.reserve(std::size(kExitSignals));
    for (const int signal : kExitSignals) {
        watches_.push_back({this, signal});
        sources_.push_back(g_unix_signal_add(signal, on_watch, &watches_.back()));
    }
}

ExitSignals::~ExitSignals() { release(); }

void ExitSignals::release() {
    for (const guint source : sources_) g_source_remove(source);
    sources_.clear();
    // GLib restores the default once a signal's last source is gone; say so outright, since a
    // source that is being dispatched goes only after its callback returns.
    for (const int signal : kExitSignals) std::signal(signal, SIG_DFL);
}

gboolean ExitSignals::on_watch(gpointer data) {
    const Watch watch = *static_cast<Watch*>(data);
    watch.owner->release();
    watch.owner->on_signal_(watch.signal);
    return G_SOURCE_REMOVE;
}

}  // namespace parvel::gtk
