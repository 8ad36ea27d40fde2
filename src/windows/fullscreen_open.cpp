// Opening the player: store the session, then reuse the window or create it.
#include <utility>

#include "kit/error.hpp"
#include "windows/fullscreen_player.hpp"
#include "windows/messages.hpp"

namespace parvel {
namespace {

constexpr const char* kPlayerTitle = "全屏窗口";
constexpr Rgba kTransparent{0, 0, 0, 0};

std::string with(std::string_view lead, const std::string& tail) { return std::string(lead) + tail; }

std::string bracket_error(const std::string& error) { return "<" + error + ">"; }

}  // namespace

std::string FullscreenPlayer::open(ShellApi& shell, FullscreenSession session) {
    store_session(std::move(session));
    generation_.fetch_add(1);
    if (WindowHandle window = shell.get_window(kFullscreenLabel)) return reuse(shell, *window);
    return create(shell);
}

std::string FullscreenPlayer::reuse(ShellApi& shell, Window& window) {
    // The page is not reloaded: this event is its only notice of the new session.
    shell.emit_to(kFullscreenLabel, kFullscreenRefreshEvent, Json(nullptr));
    const std::string state = describe(window);
    (void)window.set_always_on_top(true);
    if (show_now_or_when_page_there()) {
        if (Status shown = window.show(); !shown) fail(with(windows_text::kShowFailed, shown.error()));
        if (Status focused = window.set_focus(); !focused) fail(with(windows_text::kFocusFailed, focused.error()));
    }
    const std::string message = std::string(windows_text::kReusedLead) + state + std::string(windows_text::kReusedTail);
    log("focus", message);
    return message;
}

std::string FullscreenPlayer::create(ShellApi& shell) {
    if (!begin_creation()) {
        log("create", windows_text::kInFlightLog);
        return std::string(windows_text::kIgnoredInFlight);
    }
    // The guard ends with this creation however it ends.
    struct GuardEnd {
        FullscreenPlayer& player;
        ~GuardEnd() { player.end_creation(); }
    } guard_end{*this};

    {
        // Before the page starts loading: the page shows the window once there.
        std::lock_guard lock(page_mutex_);
        page_there_ = false;
        show_when_page_there_ = true;
    }
    auto built = shell.create_window(player_setup());
    if (!built) fail(with(windows_text::kCreateFailed, built.error()));
    WindowHandle window = *built;
    // Built hidden and fitted before it is first shown: a window manager takes the first size
    // of a fixed-size window as final, so a resize right after showing may be lost.
    fit_to_monitor(*window);
    ShellApi* shell_ptr = &shell;
    std::weak_ptr<FullscreenPlayer> weak = weak_from_this();
    (void)window->on_event([shell_ptr, weak](Window& w, WindowEvent& event) {
        if (auto player = weak.lock()) player->on_window_event(*shell_ptr, w, event);
    });
    const std::string message = std::string(windows_text::kCreatedLead) + describe(*window);
    log("create", message);
    return message;
}

WindowSetup FullscreenPlayer::player_setup() {
    std::weak_ptr<FullscreenPlayer> weak = weak_from_this();
    return WindowBuilder(kFullscreenLabel, "index.html")
        .title(kPlayerTitle)
        .inner_size(900, 600)
        .resizable(false)
        .decorations(false)
        .shadow(false)
        .transparent(true)
        .always_on_top(true)
        .skip_taskbar(true)
        .visible(false)
        .background_color(kTransparent)
        .webview_background_color(kTransparent)
        // The user asked for playback in the window that opened the player, not in this one.
        .media_autoplay(true)
        .on_page_load([weak](Window& window, PageLoadEvent event, const std::string& url) {
            if (auto player = weak.lock()) player->log_page_load(window, event, url);
        })
        .setup();
}

bool FullscreenPlayer::show_now_or_when_page_there() {
    std::lock_guard lock(page_mutex_);
    show_when_page_there_ = !page_there_;
    return page_there_;
}

void FullscreenPlayer::log_page_load(Window& window, PageLoadEvent event, const std::string& url) const {
    log("page_load", "label=" + window.label() + " event=" + (event == PageLoadEvent::Started ? "Started" : "Finished") +
                         " url=" + url);
}

void FullscreenPlayer::page_asked(ShellApi& shell) {
    bool show = false;
    {
        std::lock_guard lock(page_mutex_);
        page_there_ = true;
        show = std::exchange(show_when_page_there_, false);
    }
    if (!show) return;
    WindowHandle window = shell.get_window(kFullscreenLabel);
    if (!window) return;
    (void)window->show();
    (void)window->set_focus();
}

// The player covers the monitor it was created on: its top-left corner and its whole size, in
// the physical pixels the shell reports for that monitor (its geometry times its scale).
void FullscreenPlayer::fit_to_monitor(Window& window) {
    auto monitor = window.current_monitor();
    if (!monitor || !*monitor) return;
    (void)window.set_position((*monitor)->position);
    (void)window.set_size((*monitor)->size);
}

// "<width>x<height> | visible=<bool> | url=<address>", each part "<error>" when unreadable.
std::string FullscreenPlayer::describe(Window& window) {
    auto size = window.inner_size();
    const std::string size_text =
        size ? std::to_string(size->width) + "x" + std::to_string(size->height) : bracket_error(size.error());
    auto visible = window.is_visible();
    const bool visible_value = visible && *visible;
    auto url = window.url();
    const std::string url_text = url ? *url : bracket_error(url.error());
    return size_text + std::string(windows_text::kVisibleField) + (visible_value ? "true" : "false") +
           std::string(windows_text::kUrlField) + url_text;
}

}  // namespace parvel
