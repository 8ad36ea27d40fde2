// Closing the player, by a command or by the operating system: report back to the owner, hide
// the player, destroy it a little later unless it was opened again meanwhile.
#include <cmath>

#include "kit/clock.hpp"
#include "windows/fullscreen_player.hpp"
#include "windows/messages.hpp"

namespace parvel {

std::string FullscreenPlayer::finish(ShellApi& shell, WindowHandle player, std::optional<double> position,
                                     std::optional<bool> playing) {
    const std::uint64_t started_generation = generation();
    {
        // Closed before its page has loaded: it stays hidden.
        std::lock_guard lock(page_mutex_);
        show_when_page_there_ = false;
    }
    const bool play_state = playing ? *playing : session_autoplay().value_or(false);

    if (std::optional<std::string> owner = close_session(position)) {
        Json payload = Json::object();
        payload["current_time"] = position && std::isfinite(*position) ? json_number(*position) : Json(nullptr);
        payload["playing"] = play_state;
        shell.emit_to(*owner, kFullscreenExitEvent, payload);
        if (WindowHandle owner_window = shell.get_window(*owner)) (void)owner_window->set_focus();
    }

    if (!player) player = shell.get_window(kFullscreenLabel);
    if (!player) {
        log("close", windows_text::kNoWindowLog);
        return std::string(windows_text::kAbsent);
    }
    (void)player->hide();
    (void)player->set_always_on_top(false);
    log("close", windows_text::kHiddenLog);
    hooks_.start_thread([self = shared_from_this(), player, started_generation] {
        self->destroy_later(player, started_generation);
    });
    return std::string(windows_text::kDestroyScheduled);
}

// An opening that got past its argument checks after this close began has reused (or will
// reuse) the hidden window for its own session, so the window must stay. This holds for the
// operating system's close too: the window it passed is the same one the opening reuses.
void FullscreenPlayer::destroy_later(WindowHandle window, std::uint64_t started_generation) {
    process_clock().sleep_for(kDestroyDelay);
    if (generation() != started_generation) {
        log("destroy", windows_text::kGenerationMovedLog);
        return;
    }
    const Status destroyed = window->destroy();
    log("destroy", destroyed ? std::string(windows_text::kDestroyPostedLog)
                             : std::string(windows_text::kDestroyFailedLog) + destroyed.error());
}

void FullscreenPlayer::on_window_event(ShellApi& shell, Window& window, WindowEvent& event) {
    if (event.kind() != WindowEvent::Kind::CloseRequested) return;
    // The window stays until the common close has hidden it; the event-loop thread that
    // delivers this event must not wait for that work.
    event.prevent_close();
    WindowHandle handle = window.shared_from_this();
    hooks_.start_thread([self = shared_from_this(), &shell, handle] {
        self->log("close-requested", windows_text::kOsCloseLog);
        (void)self->finish(shell, handle, std::nullopt, std::nullopt);
    });
}

}  // namespace parvel
