#pragma once
// The menu plug-in's menus on GTK: pop-up menus at a point of a window and window menu bars,
// built from the page's menu tree each time they are shown.
#include <gtk/gtk.h>

#include "plugins/menu/menu_presenter.hpp"
#include "shell/shell_api.hpp"

namespace parvel::gtk {

class GtkMenus final : public MenuPresenter {
public:
    explicit GtkMenus(ShellApi& shell) : shell_(shell) {}
    Status popup(const std::string& label, const MenuView& menu, std::optional<MenuPoint> at,
                 MenuActivation activate) override;
    Status set_menu_bar(const std::string& label, std::optional<MenuView> menu, MenuActivation activate) override;

private:
    ShellApi& shell_;
};

// Main thread: the items of `menu` in a GTK menu shell, each telling `activate` when chosen; the
// shortcuts go into `keys`. Shared with the tray icons' menus.
void fill_menu(GtkMenuShell* shell, const MenuView& menu, const MenuActivation& activate, GtkAccelGroup* keys);

}  // namespace parvel::gtk
