#include "gtk_platform/main_thread.hpp"

#include <glib.h>

#include <atomic>
#include <deque>
#include <mutex>
#include <thread>

namespace parvel::gtk {
namespace {

std::thread::id g_main_id;
std::atomic<bool> g_closed{false};

// Work that was posted; each GLib source runs the oldest entry, and draining runs the rest.
std::mutex g_queue_mutex;
std::deque<std::function<void()>> g_queue;

gboolean run_one(gpointer) {
    std::function<void()> work;
    {
        std::lock_guard lock(g_queue_mutex);
        if (g_queue.empty()) return G_SOURCE_REMOVE;
        work = std::move(g_queue.front());
        g_queue.pop_front();
    }
    work();
    return G_SOURCE_REMOVE;
}

}  // namespace

void mark_main_thread() { g_main_id = std::this_thread::get_id(); }
bool on_main_thread() { return std::this_thread::get_id() == g_main_id; }
void close_main_thread() { g_closed = true; }
bool main_thread_closed() { return g_closed; }

bool post_to_main(std::function<void()> work) {
    {
        std::lock_guard lock(g_queue_mutex);
        if (g_closed) return false;
        g_queue.push_back(std::move(work));
    }
    // An idle source, also from the main thread itself, so posted work always runs later.
    g_idle_add_full(G_PRIORITY_DEFAULT, run_one, nullptr, nullptr);
    return true;
}

void iterate_main_context_once() { g_main_context_iteration(g_main_context_default(), TRUE); }

void drain_main_queue() {
    while (true) {
        std::function<void()> work;
        {
            std::lock_guard lock(g_queue_mutex);
            if (g_queue.empty()) return;
            work = std::move(g_queue.front());
            g_queue.pop_front();
        }
        work();
    }
}

}  // namespace parvel::gtk
