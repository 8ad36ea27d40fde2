#pragma once
// What the tray plug-in asks of the desktop: an icon in its system tray, shown and updated as a
// whole. The program installs GTK's; tests and the headless runner an in-memory one.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "plugins/image/image.hpp"
#include "plugins/menu/menu_presenter.hpp"

namespace parvel {

struct TrayView {
    std::string id;
    std::shared_ptr<const Image> icon;
    std::optional<MenuView> menu;
    std::optional<std::string> tooltip;
    std::optional<std::string> title;
    bool visible = true;
    bool icon_as_template = false;
    bool menu_on_left_click = true;
    std::optional<std::string> temp_dir;
};

// A click on the icon that showed no menu: "Left", "Right" or "Middle". Main thread.
using TrayClick = std::function<void(std::string_view button)>;

class TrayHost {
public:
    virtual ~TrayHost() = default;
    // Puts the icon into the tray, or shows it anew as `view` now says. Fails, changing nothing,
    // when the desktop has no tray.
    virtual Status show(const TrayView& view, MenuActivation activate, TrayClick click) = 0;
    // Takes the icon out of the tray; an id never shown is ignored.
    virtual void remove(const std::string& id) = 0;
};

// Null until the program installs one.
std::shared_ptr<TrayHost> tray_host();
void set_tray_host(std::shared_ptr<TrayHost> host);

}  // namespace parvel
