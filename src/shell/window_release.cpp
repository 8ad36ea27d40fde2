/*
 * Installs one Destroyed handler per watched label, which forgets the label and then calls the
 * release callback. The handler keeps only a weak pointer to the shared state, so once the owner
 * is gone it does nothing.
 */
#include "shell/window_release.hpp"

#include "shell/shell_api.hpp"

namespace parvel {

WindowRelease::WindowRelease(Release release) : state_(std::make_shared<State>()) {
    state_->release = std::move(release);
}

void WindowRelease::watch(ShellApi& shell, const std::string& label) {
    {
        std::lock_guard lock(state_->mutex);
        // Insertion fails for a label that is already watched, so only the first call adds a
        // handler.
        if (!state_->watched.insert(label).second) return;
    }
    auto on_event = [weak = std::weak_ptr<State>(state_), label](Window&, WindowEvent& event) {
        auto state = weak.lock();
        if (!state || event.kind() != WindowEvent::Kind::Destroyed) return;
        {
            // A later window with the same label is a new one to watch.
            std::lock_guard lock(state->mutex);
            state->watched.erase(label);
        }
        // release runs after the lock is dropped, so the callback can call watch again without
        // deadlocking.
        state->release(label);
    };
    WindowHandle window = shell.get_window(label);
    // With no window, or a refused handler, the label is forgotten so that a later call can try
    // again.
    if (!window || !window->on_event(on_event)) {
        std::lock_guard lock(state_->mutex);
        state_->watched.erase(label);
    }
}

}  // namespace parvel
