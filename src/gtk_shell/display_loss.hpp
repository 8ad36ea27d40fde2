#pragma once
// GTK ends the process at once when its X server goes away (the session ended, the server was
// killed), skipping the exit path. This runs `last_words` first, on the thread that noticed,
// then ends the process with exit code 1. `last_words` must not use GTK: nothing of it works
// any more. Empty last words: the process just ends.
#include <functional>

namespace parvel::gtk {

void on_display_loss(std::function<void()> last_words);

}  // namespace parvel::gtk
