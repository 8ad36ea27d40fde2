/*
 * Holds the player's shared state: the session under its mutex, copied out or changed only while
 * locked, and the creation guard as a millisecond deadline claimed by compare-and-swap and cleared
 * to zero. The process's player lives in an installed service whose factory makes a standard one.
 */
#include "windows/fullscreen_player.hpp"

#include <cmath>
#include <cstdio>
#include <limits>
#include <thread>

#include "kit/clock.hpp"
#include "kit/installed_service.hpp"
#include "windows/messages.hpp"

namespace parvel {

FullscreenHooks FullscreenHooks::standard() {
    return {
        [](std::function<void()> body) { std::thread(std::move(body)).detach(); },
        [](const std::string& line) {
            std::fprintf(stdout, "%s\n", line.c_str());
            // Flushed after each line so the diagnostics appear at once even when standard output
            // is a pipe.
            std::fflush(stdout);
        },
    };
}

FullscreenPlayer::FullscreenPlayer(FullscreenHooks hooks) : hooks_(std::move(hooks)) {}

void FullscreenPlayer::log(std::string_view tag, std::string_view message) const {
    std::string line(windows_text::kLogPrefix);
    line.append(tag).append(": ").append(message);
    hooks_.print_line(line);
}

void FullscreenPlayer::store_session(FullscreenSession session) {
    std::lock_guard lock(session_mutex_);
    session_ = std::move(session);
}

std::optional<bool> FullscreenPlayer::session_autoplay() const {
    std::lock_guard lock(session_mutex_);
    if (!session_) return std::nullopt;
    return session_->autoplay;
}

std::optional<std::string> FullscreenPlayer::close_session(std::optional<double> position) {
    std::lock_guard lock(session_mutex_);
    if (!session_) return std::nullopt;
    // A close without a position leaves the stored start time as it was.
    if (position) session_->start_time = *position;
    return session_->owner_label;
}

Json FullscreenPlayer::session_json() const {
    std::optional<FullscreenSession> copy;
    {
        std::lock_guard lock(session_mutex_);
        copy = session_;
    }
    if (!copy) return Json(nullptr);
    Json out = Json::object();
    out["url"] = copy->url;
    out["start_time"] = json_number(copy->start_time);
    out["autoplay"] = copy->autoplay;
    out["owner_label"] = copy->owner_label;
    return out;
}

std::uint64_t FullscreenPlayer::creation_clock_ms() {
    const auto now = process_clock().steady_now();
    // The first call sets the epoch, so the clock reads 0 then; a later reading behind it also
    // counts as 0.
    std::call_once(epoch_once_, [&] { epoch_ = now; });
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(now - epoch_).count();
    return elapsed < 0 ? 0 : static_cast<std::uint64_t>(elapsed);
}

bool FullscreenPlayer::begin_creation() {
    const std::uint64_t now = creation_clock_ms();
    const std::uint64_t limit = std::numeric_limits<std::uint64_t>::max();
    // Saturates instead of overflowing: near the 64-bit maximum the deadline is the maximum
    // itself.
    const std::uint64_t deadline = now > limit - kCreationGuardMs ? limit : now + kCreationGuardMs;
    std::uint64_t current = create_deadline_.load();
    // Refuses while now is before the stored deadline, and zero never refuses. Example: a creation
    // at 1000 ms stores 9000, refusing one at 5000 ms, while one at 9000 ms takes over a guard
    // never ended.
    do {
        if (now < current) return false;
    } while (!create_deadline_.compare_exchange_weak(current, deadline));
    return true;
}

Json json_number(double value) {
    constexpr double kExactLimit = 9007199254740992.0;  // 2^53
    // Example: 40.0 is written as the integer 40, while 40.5, infinities, NaN and magnitudes above
    // 2^53 stay doubles.
    if (std::isfinite(value) && std::trunc(value) == value && std::fabs(value) <= kExactLimit) {
        return Json(static_cast<std::int64_t>(value));
    }
    return Json(value);
}

namespace {
InstalledService<FullscreenPlayer> g_player(+[] { return std::make_shared<FullscreenPlayer>(); });
}  // namespace

std::shared_ptr<FullscreenPlayer> fullscreen_player() { return g_player.get(); }

void install_fullscreen_player(std::shared_ptr<FullscreenPlayer> player) { g_player.install(std::move(player)); }

}  // namespace parvel
