#pragma once
// Menus and their items as the page builds them: a tree of resources, each item in at most one
// menu at a time, that the desktop shows as a pop-up menu, a window's menu bar or a tray icon's
// menu. The tree is read and changed only under its book's lock (menu_book.hpp).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "plugins/image/image.hpp"
#include "shell/resource_table.hpp"

namespace parvel {

enum class MenuKind { Menu, Submenu, Item, Check, Icon, Separator };

// The kind as the page names it: "Menu", "Submenu", "MenuItem", "Check", "Icon", "Predefined".
std::string_view menu_kind_name(MenuKind kind);

class MenuNode final : public Resource {
public:
    static constexpr std::string_view kKind = "menu";
    MenuNode(MenuKind kind, std::string owner) : kind(kind), owner(std::move(owner)) {}
    std::string_view kind_name() const override { return kKind; }

    bool holds_items() const { return kind == MenuKind::Menu || kind == MenuKind::Submenu; }

    const MenuKind kind;
    const std::string owner;  // the window whose page made it, which hears of its activation
    std::uint64_t rid = 0;
    std::string id;  // the page's name for it, by default its resource id
    std::string text;
    bool enabled = true;
    bool checked = false;
    std::optional<std::string> accelerator;
    std::shared_ptr<const Image> icon;
    std::vector<std::shared_ptr<MenuNode>> items;
    std::weak_ptr<MenuNode> parent;  // the menu holding this item, if any
};

// A copy of a menu's tree for the desktop to show; `node` is the item an activation is for.
struct MenuView {
    std::weak_ptr<MenuNode> node;
    MenuKind kind = MenuKind::Item;
    std::string text;
    bool enabled = true;
    bool checked = false;
    std::optional<std::string> accelerator;
    std::shared_ptr<const Image> icon;
    std::vector<MenuView> items;
};

}  // namespace parvel
