#include "gtk_shell/display_loss.hpp"

#include <gdk/gdkx.h>
#include <unistd.h>

#include <atomic>

namespace parvel::gtk {
namespace {

std::function<void()>& last_words_slot() {
    static std::function<void()> last_words;
    return last_words;
}

int on_io_error(Display*) {
    // Anything the last words do that still reaches the server fails the same way: once only.
    static std::atomic<bool> said{false};
    if (!said.exchange(true) && last_words_slot()) last_words_slot()();
    ::_exit(1);
}

}  // namespace

void on_display_loss(std::function<void()> last_words) {
    if (!GDK_IS_X11_DISPLAY(gdk_display_get_default())) return;
    last_words_slot() = std::move(last_words);
    XSetIOErrorHandler(on_io_error);
}

}  // namespace parvel::gtk
