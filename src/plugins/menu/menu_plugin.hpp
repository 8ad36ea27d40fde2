#pragma once
// The menu plug-in ("plugin:menu|<command>"): menus and items the page builds as resources of its
// window, shown by the desktop as pop-up menus and as the window's menu bar. Choosing an item
// sends "menu://activated" {id} to the window that made it.
#include <atomic>
#include <memory>

#include "plugins/menu/menu_book.hpp"
#include "plugins/menu/menu_presenter.hpp"
#include "shell/plugin.hpp"
#include "shell/window_release.hpp"

namespace parvel {

inline constexpr const char* kMenuActivatedEvent = "menu://activated";

class MenuPlugin : public Plugin {
public:
    explicit MenuPlugin(std::shared_ptr<MenuBook> book);
    ~MenuPlugin() override;
    std::string_view name() const override { return "menu"; }
    std::vector<PluginCommand> commands() override;

private:
    void show_menu_bars();

    std::shared_ptr<MenuBook> book_;
    // The shell of the calls, which carries the activation events.
    std::atomic<ShellApi*> shell_{nullptr};
    std::uint64_t subscription_ = 0;
    WindowRelease release_;
};

// What choosing an item does: a check item's mark flips, and its window hears of it. Shared
// with the tray's menus.
MenuActivation menu_activation(std::shared_ptr<MenuBook> book, ShellApi& shell);

}  // namespace parvel
