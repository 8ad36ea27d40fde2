#pragma once
// The tray plug-in's icons on GTK: status icons docked into the X11 system tray (the
// freedesktop.org tray protocol that panels and tray hosts speak). A desktop with no tray
// manager on its screen refuses a new icon with an error.
#include <gtk/gtk.h>

#include <map>
#include <memory>
#include <string>

#include "plugins/tray/tray_host.hpp"

namespace parvel::gtk {

class GtkTray final : public TrayHost {
public:
    GtkTray();
    ~GtkTray() override;
    Status show(const TrayView& view, MenuActivation activate, TrayClick click) override;
    void remove(const std::string& id) override;

    struct Icon;

private:
    std::map<std::string, std::unique_ptr<Icon>> icons_;  // main thread only
};

}  // namespace parvel::gtk
