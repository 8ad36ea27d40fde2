#pragma once
// The tray plug-in ("plugin:tray|<command>"): icons in the desktop's system tray, each made by one
// window's page, which alone may change or remove it and hears its clicks ("tray://click"
// {id, button}) and the choices in its menu ("menu://activated"). An icon goes with its window.
#include <atomic>
#include <map>
#include <memory>
#include <mutex>

#include "plugins/menu/menu_book.hpp"
#include "plugins/tray/tray_host.hpp"
#include "shell/plugin.hpp"
#include "shell/window_release.hpp"

namespace parvel {

inline constexpr const char* kTrayClickEvent = "tray://click";
// Icons one window may keep in the tray at once.
inline constexpr std::size_t kTrayIconsPerWindow = 16;

class TrayPlugin : public Plugin {
public:
    explicit TrayPlugin(std::shared_ptr<MenuBook> menus);
    ~TrayPlugin() override;
    std::string_view name() const override { return "tray"; }
    std::vector<PluginCommand> commands() override;

private:
    struct Icon {
        std::string owner;
        TrayView view;  // without its menu, which is read from the book each time it is shown
        std::shared_ptr<MenuNode> menu;
    };

    Reply create(PluginCall& call);
    Reply get_by_id(PluginCall& call);
    Reply remove_by_id(PluginCall& call);
    // A change to the icon behind the call's `rid`, shown at once.
    PluginCommand setter(std::string_view name, std::function<void(PluginCall&, Icon&)> apply);
    void show(const Icon& icon);
    void show_all_with_menus();
    void release_window(const std::string& label);
    std::shared_ptr<TrayHost> host() const;

    std::shared_ptr<MenuBook> menus_;
    std::atomic<ShellApi*> shell_{nullptr};
    std::uint64_t subscription_ = 0;
    // Held while an icon is changed and shown, so that the tray shows each icon's last state.
    std::mutex mutex_;
    std::map<std::string, Icon> icons_;
    WindowRelease release_;
};

}  // namespace parvel
