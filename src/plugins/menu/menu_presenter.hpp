#pragma once
// What the menu plug-in asks of the desktop: showing a menu as a pop-up at a point of a window,
// or as a window's menu bar. The program installs GTK's; tests and the headless runner an
// in-memory one.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "plugins/menu/menu_item.hpp"
#include "shell/window.hpp"

namespace parvel {

// The item the user chose. Called on the desktop's main thread.
using MenuActivation = std::function<void(const std::weak_ptr<MenuNode>& item)>;

// A point of a window's client area in logical pixels (the page's pixels at zoom 1).
struct MenuPoint {
    double x = 0;
    double y = 0;
};

class MenuPresenter {
public:
    virtual ~MenuPresenter() = default;
    // Pops the menu up at the point of window `label`, or at the pointer; returns once shown.
    virtual Status popup(const std::string& label, const MenuView& menu, std::optional<MenuPoint> at,
                         MenuActivation activate) = 0;
    // Shows the menu as the window's menu bar, in place of the one before; none removes it.
    virtual Status set_menu_bar(const std::string& label, std::optional<MenuView> menu, MenuActivation activate) = 0;
};

// Null until the program installs one.
std::shared_ptr<MenuPresenter> menu_presenter();
void set_menu_presenter(std::shared_ptr<MenuPresenter> presenter);

}  // namespace parvel
