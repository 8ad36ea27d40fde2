#pragma once
// The menus of the whole process under one lock: their trees, which menu each window shows as
// its menu bar, and who must show a menu again after it changed (menu bars, tray icons). Shared
// by the menu and tray plug-ins.
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "plugins/menu/menu_item.hpp"

namespace parvel {

// Submenus nest at most this deep below a menu.
inline constexpr std::size_t kMaxMenuDepth = 16;

class MenuBook {
public:
    using Listener = std::function<void()>;

    // Runs `f` with the trees locked; what it changes, listeners hear of after it returns.
    template <class F>
    auto read(F&& f) const {
        std::lock_guard lock(mutex_);
        return f();
    }
    template <class F>
    auto change(F&& f) {
        struct Notify {
            MenuBook& book;
            ~Notify() { book.notify(); }
        } notify{*this};
        std::lock_guard lock(mutex_);
        return f();
    }

    // With the trees locked: puts items into a menu or submenu at `position`. Fails for an item
    // already in a menu, a top-level menu as an item, a menu into itself or below itself, and
    // nesting deeper than kMaxMenuDepth.
    static void insert(const std::shared_ptr<MenuNode>& menu, const std::vector<std::shared_ptr<MenuNode>>& items,
                       std::size_t position);
    static std::shared_ptr<MenuNode> remove_at(MenuNode& menu, std::size_t position);
    static void remove(MenuNode& menu, const MenuNode& item);
    // The first item below `menu` with that id, depth first.
    static std::shared_ptr<MenuNode> find(const MenuNode& menu, const std::string& id);
    static MenuView view(const std::shared_ptr<MenuNode>& node);

    // With the trees locked: the menu bar of window `label`.
    void set_window_menu(const std::string& label, std::shared_ptr<MenuNode> menu);
    std::shared_ptr<MenuNode> window_menu(const std::string& label) const;
    std::vector<std::string> windows_with_menus() const;

    // Called after every change, outside the lock, until unsubscribed.
    std::uint64_t subscribe(Listener listener);
    void unsubscribe(std::uint64_t id);

private:
    void notify();

    mutable std::mutex mutex_;
    std::map<std::string, std::shared_ptr<MenuNode>> window_menus_;
    std::mutex listeners_mutex_;
    std::map<std::uint64_t, Listener> listeners_;
    std::uint64_t last_listener_ = 0;
};

}  // namespace parvel
