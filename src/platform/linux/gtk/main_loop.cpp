#include "platform/linux/gtk/main_loop.hpp"

#include <glib.h>

namespace parvel::gtk {
namespace {

gboolean run_posted(gpointer data) {
    (*static_cast<std::function<void()>*>(data))();
    return G_SOURCE_REMOVE;
}

void drop_posted(gpointer data) {
    delete static_cast<std::function<void()>*>(data);
}

}  // namespace

// An idle source rather than g_main_context_invoke: invoke runs the function on the calling
// thread whenever that thread can acquire the default context (before the loop starts, or
// between runs), and GTK must only ever run on the loop's thread. A source that is destroyed
// unrun drops its promise, so the waiting worker gets a broken-promise error, not a hang.
void post_to_main_loop(std::function<void()> work) {
    GSource* source = g_idle_source_new();
    g_source_set_priority(source, G_PRIORITY_DEFAULT);
    g_source_set_callback(source, run_posted, new std::function<void()>(std::move(work)),
                          drop_posted);
    g_source_attach(source, g_main_context_default());
    g_source_unref(source);
}

bool on_main_loop_thread() {
    return g_main_context_is_owner(g_main_context_default()) != FALSE;
}

void iterate_main_loop_once() {
    g_main_context_iteration(g_main_context_default(), TRUE);
}

}  // namespace parvel::gtk
