/*
 * Keeps shown tray icons in a map keyed by id, each with its view and both callbacks, and lets
 * tests click them. While the tray is marked unavailable, new ids are refused but icons already
 * present can still be replaced.
 */
#include "memory_shell/memory_tray.hpp"

namespace parvel {

Status MemoryTray::show(const TrayView& view, MenuActivation activate, TrayClick click) {
    std::lock_guard lock(mutex_);
    // Example: after set_available(false), showing a fresh id fails, while showing an id already
    // in the map replaces its entry and succeeds.
    if (!available_ && !icons_.contains(view.id)) return Failure{"the desktop has no system tray"};
    icons_[view.id] = {view, std::move(activate), std::move(click)};
    return ok();
}

void MemoryTray::remove(const std::string& id) {
    std::lock_guard lock(mutex_);
    icons_.erase(id);
}

void MemoryTray::set_available(bool available) {
    std::lock_guard lock(mutex_);
    available_ = available;
}

std::optional<TrayView> MemoryTray::icon(const std::string& id) const {
    std::lock_guard lock(mutex_);
    auto it = icons_.find(id);
    if (it == icons_.end()) return std::nullopt;
    return it->second.view;
}

std::size_t MemoryTray::icon_count() const {
    std::lock_guard lock(mutex_);
    return icons_.size();
}

bool MemoryTray::click(const std::string& id, std::string_view button) {
    Shown shown;
    {
        std::lock_guard lock(mutex_);
        auto it = icons_.find(id);
        if (it == icons_.end()) return false;
        // The entry is copied so the callback runs without the lock held and may call back into
        // the tray.
        shown = it->second;
    }
    // A menu opens on "Right", or on any other button when menu_on_left_click is set. Only then is
    // the click callback skipped. The activate callback is not called here.
    const bool opens_menu = shown.view.menu && (button == "Right" || shown.view.menu_on_left_click);
    if (!opens_menu) shown.click(button);
    return true;
}

}  // namespace parvel
