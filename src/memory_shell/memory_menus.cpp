/*
 * Records pop-ups and menu bars under a mutex instead of showing them. A test can then choose an
 * item of the last pop-up, which calls that pop-up's activation with the item's node.
 */
#include "memory_shell/memory_menus.hpp"

namespace parvel {

const MenuView* find_menu_item(const MenuView& menu, const std::string& text) {
    for (const MenuView& item : menu.items) {
        // A submenu is never returned itself, but its items are searched, depth first, before
        // later siblings.
        if (item.text == text && item.kind != MenuKind::Submenu) return &item;
        if (const MenuView* below = find_menu_item(item, text)) return below;
    }
    return nullptr;
}

Status MemoryMenus::popup(const std::string& label, const MenuView& menu, std::optional<MenuPoint> at,
                          MenuActivation activate) {
    std::lock_guard lock(mutex_);
    popups_.push_back({label, menu, at, std::move(activate)});
    return ok();
}

// The activation for a bar is not kept; a missing menu removes the bar of that label.
Status MemoryMenus::set_menu_bar(const std::string& label, std::optional<MenuView> menu, MenuActivation) {
    std::lock_guard lock(mutex_);
    if (menu) {
        bars_[label] = std::move(*menu);
    } else {
        bars_.erase(label);
    }
    return ok();
}

std::vector<MemoryMenus::Popup> MemoryMenus::popups() const {
    std::lock_guard lock(mutex_);
    return popups_;
}

std::optional<MenuView> MemoryMenus::menu_bar(const std::string& label) const {
    std::lock_guard lock(mutex_);
    auto it = bars_.find(label);
    if (it == bars_.end()) return std::nullopt;
    return it->second;
}

bool MemoryMenus::choose(const std::string& text) {
    std::weak_ptr<MenuNode> node;
    MenuActivation activate;
    {
        std::lock_guard lock(mutex_);
        if (popups_.empty()) return false;
        const MenuView* item = find_menu_item(popups_.back().menu, text);
        if (item == nullptr || !item->enabled) return false;
        node = item->node;
        activate = popups_.back().activate;
    }
    // The activation runs after the lock is released, so it can call back into this object; the
    // chosen pop-up stays in the list.
    activate(node);
    return true;
}

}  // namespace parvel
