/*
 * Keeps menu trees of MenuNode items, one menu per window label, and a set of change listeners.
 * Each node owns its children through shared pointers and points back to its parent through a weak
 * one. insert checks a whole list before touching the tree, so a refused list leaves it unchanged.
 * Removal clears the item's parent so the item can be inserted again. notify copies the listeners
 * under their lock and calls them after releasing it.
 */
#include "plugins/menu/menu_book.hpp"

#include <algorithm>

#include "kit/error.hpp"

namespace parvel {
namespace {

// Counts the ancestors, so a top-level menu has depth 0.
std::size_t depth_of(const MenuNode& node) {
    std::size_t depth = 0;
    for (auto at = node.parent.lock(); at; at = at->parent.lock()) ++depth;
    return depth;
}

// Levels below node: a leaf is 0, and a submenu holding only leaves is 1.
std::size_t height_of(const MenuNode& node) {
    std::size_t height = 0;
    for (const auto& item : node.items) height = std::max(height, 1 + height_of(*item));
    return height;
}

// Walks from node up through its parents. Inserting an item that is target or one of its ancestors
// would make a cycle.
bool is_at_or_above(const MenuNode& candidate, const std::shared_ptr<MenuNode>& node) {
    for (auto at = node; at; at = at->parent.lock()) {
        if (at.get() == &candidate) return true;
    }
    return false;
}

}  // namespace

void MenuBook::insert(const std::shared_ptr<MenuNode>& target, const std::vector<std::shared_ptr<MenuNode>>& items,
                      std::size_t position) {
    MenuNode& menu = *target;
    if (!menu.holds_items()) fail("a " + std::string(menu_kind_name(menu.kind)) + " holds no items");
    if (position > menu.items.size()) fail("position " + std::to_string(position) + " is out of range");
    for (const auto& item : items) {
        if (item->kind == MenuKind::Menu) fail("a menu cannot be an item; use a submenu");
        if (!item->parent.expired()) fail("item " + item->id + " is in a menu already");
        if (is_at_or_above(*item, target)) fail("a submenu cannot hold itself");
        // The depth of the deepest node after insertion. With the target at depth 1 and an item
        // subtree 2 levels high, the deepest node lands at 1 + 1 + 2 = 4, which must not exceed
        // kMaxMenuDepth.
        if (depth_of(menu) + 1 + height_of(*item) > kMaxMenuDepth) {
            fail("menus nest at most " + std::to_string(kMaxMenuDepth) + " deep");
        }
    }
    // Checked as a whole first, so that a refused list changes nothing; the same item twice in
    // one list is refused too.
    for (std::size_t i = 0; i < items.size(); ++i) {
        for (std::size_t j = 0; j < i; ++j) {
            if (items[i] == items[j]) fail("item " + items[i]->id + " is listed twice");
        }
    }
    menu.items.insert(menu.items.begin() + static_cast<std::ptrdiff_t>(position), items.begin(), items.end());
    // Parents are set only after every item is in place, so all the weak back-pointers name
    // target.
    for (const auto& item : items) item->parent = target;
}

std::shared_ptr<MenuNode> MenuBook::remove_at(MenuNode& menu, std::size_t position) {
    // An out-of-range position gives null instead of failing, unlike remove.
    if (position >= menu.items.size()) return nullptr;
    auto item = menu.items[position];
    menu.items.erase(menu.items.begin() + static_cast<std::ptrdiff_t>(position));
    item->parent.reset();
    return item;
}

void MenuBook::remove(MenuNode& menu, const MenuNode& item) {
    // Matches by identity, not by id.
    auto it = std::find_if(menu.items.begin(), menu.items.end(), [&](const auto& held) { return held.get() == &item; });
    if (it == menu.items.end()) fail("item " + item.id + " is not in this menu");
    (*it)->parent.reset();
    menu.items.erase(it);
}

// Searches depth-first in item order, and the first node with the id wins. The menu itself is not
// compared.
std::shared_ptr<MenuNode> MenuBook::find(const MenuNode& menu, const std::string& id) {
    for (const auto& item : menu.items) {
        if (item->id == id) return item;
        if (auto below = find(*item, id)) return below;
    }
    return nullptr;
}

// Builds a snapshot of the whole subtree, keeping the node pointer alongside the copied fields.
MenuView MenuBook::view(const std::shared_ptr<MenuNode>& node) {
    MenuView view{node, node->kind, node->text, node->enabled, node->checked, node->accelerator, node->icon, {}};
    for (const auto& item : node->items) view.items.push_back(MenuBook::view(item));
    return view;
}

// A null menu removes the window's entry.
void MenuBook::set_window_menu(const std::string& label, std::shared_ptr<MenuNode> menu) {
    if (menu) {
        window_menus_[label] = std::move(menu);
    } else {
        window_menus_.erase(label);
    }
}

std::shared_ptr<MenuNode> MenuBook::window_menu(const std::string& label) const {
    auto it = window_menus_.find(label);
    return it == window_menus_.end() ? nullptr : it->second;
}

std::vector<std::string> MenuBook::windows_with_menus() const {
    std::vector<std::string> labels;
    for (const auto& [label, menu] : window_menus_) labels.push_back(label);
    return labels;
}

// Ids start at 1 and only grow, so an id is not reused after unsubscribe.
std::uint64_t MenuBook::subscribe(Listener listener) {
    std::lock_guard lock(listeners_mutex_);
    listeners_.emplace(++last_listener_, std::move(listener));
    return last_listener_;
}

void MenuBook::unsubscribe(std::uint64_t id) {
    std::lock_guard lock(listeners_mutex_);
    listeners_.erase(id);
}

// Calling outside the lock lets a listener subscribe or unsubscribe without deadlock. A listener
// removed during this call may still run once.
void MenuBook::notify() {
    std::vector<Listener> listeners;
    {
        std::lock_guard lock(listeners_mutex_);
        for (const auto& [id, listener] : listeners_) listeners.push_back(listener);
    }
    for (const auto& listener : listeners) listener();
}

}  // namespace parvel
