#pragma once
// The fullscreen video player: one window labelled "fullscreen-window" that any window can hand
// a video to. The process keeps one playback session (what the player shows and whom to report
// back to), a generation that counts openings, and a guard against two creations at once.
//
// A new player window is shown and focused once its page asks for the session, which it does once
// drawn and listening for keys; not before: until then it shows nothing (it is transparent) and a
// key pressed at it (Escape, Space) would be lost. (Not at the end of the page's load: a video
// element holds the load back, and loads nothing in a window never shown.) A close before then
// leaves it hidden.
//
// Closing hides the player at once and destroys it 150 ms later on a thread of its own, unless
// the player was opened again in between: then the hidden window is kept for that opening. This
// holds for every close, the operating system's (Alt+F4) included.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "kit/json_write.hpp"
#include "shell/shell_api.hpp"

namespace parvel {

inline constexpr const char* kFullscreenLabel = "fullscreen-window";
inline constexpr const char* kFullscreenRefreshEvent = "fullscreen-video-refresh";
inline constexpr const char* kFullscreenExitEvent = "fullscreen-video-exit";
// How long a creation in flight refuses further creations.
inline constexpr std::uint64_t kCreationGuardMs = 8000;
// Between hiding the player and destroying it.
inline constexpr std::chrono::milliseconds kDestroyDelay{150};

struct FullscreenSession {
    std::string url;
    std::string owner_label;
    double start_time = 0;
    bool autoplay = false;
};

// What the player needs from outside besides the shell; tests replace both.
struct FullscreenHooks {
    // Runs the body on a new plain thread that nobody joins.
    std::function<void(std::function<void()>)> start_thread;
    // Writes one diagnostic line to standard output.
    std::function<void(const std::string&)> print_line;

    static FullscreenHooks standard();
};

class FullscreenPlayer : public std::enable_shared_from_this<FullscreenPlayer> {
public:
    explicit FullscreenPlayer(FullscreenHooks hooks = FullscreenHooks::standard());

    // `open_fullscreen_window` after its keys were read: stores the session, counts a
    // generation, then reuses or creates the player window. Answers the outcome text; fails
    // with the show, focus or creation error.
    std::string open(ShellApi& shell, FullscreenSession session);

    // `get_fullscreen_video`: the session as {url, start_time, autoplay, owner_label}, or null.
    Json session_json() const;
    // The player's own page asked for the session: it is there to hear keys.
    void page_asked(ShellApi& shell);

    // Every close ends here: reports the position and play state to the owner window, focuses
    // it, hides the player and schedules its destruction. `player` is the window when the caller
    // has it (the operating system's close request); otherwise it is looked up by its label.
    // Answers "absent" or "hidden → destroy scheduled"; never fails.
    std::string finish(ShellApi& shell, WindowHandle player, std::optional<double> position,
                       std::optional<bool> playing);

    std::uint64_t generation() const { return generation_.load(); }

private:
    std::string reuse(ShellApi& shell, Window& window);
    std::string create(ShellApi& shell);
    void log_page_load(Window& window, PageLoadEvent event, const std::string& url) const;
    // Whether the window is to be shown now; otherwise its page will show it once there.
    bool show_now_or_when_page_there();
    WindowSetup player_setup();
    void fit_to_monitor(Window& window);
    std::string describe(Window& window);
    void on_window_event(ShellApi& shell, Window& window, WindowEvent& event);
    void destroy_later(WindowHandle window, std::uint64_t started_generation);
    void log(std::string_view tag, std::string_view message) const;

    // Session access; the lock is held only to copy or change fields.
    void store_session(FullscreenSession session);
    std::optional<bool> session_autoplay() const;
    // Records a reported position as the start time and answers the owner, if any session.
    std::optional<std::string> close_session(std::optional<double> position);

    // Whole milliseconds since the first reading, on the process clock's steady time.
    std::uint64_t creation_clock_ms();
    // False when another creation is in flight; else the guard is set until end_creation().
    bool begin_creation();
    void end_creation() { create_deadline_.store(0); }

    const FullscreenHooks hooks_;
    mutable std::mutex session_mutex_;
    std::optional<FullscreenSession> session_;
    std::atomic<std::uint64_t> generation_{0};
    std::atomic<std::uint64_t> create_deadline_{0};
    // The player window's page: whether it is there to hear keys, and whether the window is to be
    // shown once it is (an opening while it loads, no close since).
    std::mutex page_mutex_;
    bool page_there_ = false;
    bool show_when_page_there_ = false;
    std::once_flag epoch_once_;
    std::chrono::steady_clock::time_point epoch_;
};

// The process's player. Tests install a fresh one (null puts a new standard one in place).
std::shared_ptr<FullscreenPlayer> fullscreen_player();
void install_fullscreen_player(std::shared_ptr<FullscreenPlayer> player);

// A number as JSON: integral values within the exact range as integers (40, not 40.0),
// others as the shortest text that reads back to the same double.
Json json_number(double value);

}  // namespace parvel
