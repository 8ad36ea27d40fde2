/*
 * Keeps one GTK status icon per tray id, each with its own menu, accelerator group and callbacks.
 * show creates the icon the first time an id appears, failing when the desktop has no tray. It
 * then replaces that icon's callbacks and reapplies the whole view. remove erases the icon. Clicks
 * arrive through GTK signals whose user data is the Icon itself, so each Icon sits behind a
 * unique_ptr whose address does not move while the map holds it.
 */
#include "gtk_shell/gtk_tray.hpp"

#include "gtk_platform/g_owned.hpp"
#include "gtk_platform/main_thread.hpp"
#include "gtk_shell/gtk_menus.hpp"
#include "gtk_shell/image_pixbuf.hpp"
#include "gtk_shell/system_tray.hpp"

// The status icon is GTK 3's own way into the X11 tray; GTK marks it deprecated in favour of
// desktop-specific services, and it remains the one that every X11 tray host takes.
G_GNUC_BEGIN_IGNORE_DEPRECATIONS

namespace parvel::gtk {

struct GtkTray::Icon {
    GObjectPtr<GtkStatusIcon> status;
    GtkWidget* menu = nullptr;  // owned: sunk on creation, destroyed when replaced
    GObjectPtr<GtkAccelGroup> keys;
    bool menu_on_left_click = true;
    MenuActivation activate;
    TrayClick click;

    ~Icon() { drop_menu(); }
    void drop_menu() {
        if (menu != nullptr) {
            gtk_widget_destroy(menu);
            // destroy ends the widget; unref then drops the reference that g_object_ref_sink took
            // in apply.
            g_object_unref(menu);
            menu = nullptr;
        }
    }
    // With no menu, the click is reported with the button's name. With a menu, the menu opens at
    // the pointer and no click is reported.
    void pop_up_menu_or_click(std::string_view button) {
        if (menu == nullptr) {
            click(button);
            return;
        }
        gtk_menu_popup_at_pointer(GTK_MENU(menu), nullptr);
    }
};

namespace {

// Icons are given large; the tray scales them down to its own size.
constexpr int kIconSize = 64;

void on_left_click(GtkStatusIcon*, gpointer data) {
    auto* icon = static_cast<GtkTray::Icon*>(data);
    // With menu_on_left_click off, a left click is always reported, even when the icon has a menu.
    if (icon->menu_on_left_click) {
        icon->pop_up_menu_or_click("Left");
    } else {
        icon->click("Left");
    }
}

void on_right_click(GtkStatusIcon*, guint, guint, gpointer data) {
    static_cast<GtkTray::Icon*>(data)->pop_up_menu_or_click("Right");
}

void apply(GtkTray::Icon& icon, const TrayView& view) {
    GtkStatusIcon* status = icon.status.get();
    if (view.icon) {
        auto pixbuf = pixbuf_of(*view.icon, kIconSize);
        gtk_status_icon_set_from_pixbuf(status, pixbuf.get());
    } else {
        gtk_status_icon_set_from_pixbuf(status, nullptr);
    }
    gtk_status_icon_set_tooltip_text(status, view.tooltip ? view.tooltip->c_str() : nullptr);
    gtk_status_icon_set_title(status, view.title ? view.title->c_str() : "");
    gtk_status_icon_set_visible(status, view.visible);
    icon.menu_on_left_click = view.menu_on_left_click;
    // Each show rebuilds the menu and its accelerators from scratch. The old ones are dropped
    // first, even when the new view has no menu, which leaves the icon with none.
    icon.drop_menu();
    icon.keys.reset();
    if (view.menu) {
        icon.keys.reset(gtk_accel_group_new());
        icon.menu = gtk_menu_new();
        // gtk_menu_new returns a floating reference. Sinking it makes Icon::menu its owner, which
        // drop_menu balances with its unref.
        g_object_ref_sink(icon.menu);
        gtk_menu_set_accel_group(GTK_MENU(icon.menu), icon.keys.get());
        fill_menu(GTK_MENU_SHELL(icon.menu), *view.menu, icon.activate, icon.keys.get());
        gtk_widget_show_all(icon.menu);
    }
}

}  // namespace

GtkTray::GtkTray() = default;

GtkTray::~GtkTray() {
    // Status icons are GTK objects: they go on the main thread, or with the process.
    if (!icons_.empty() && on_main_thread()) icons_.clear();
    // Icons still here were not cleared on the main thread. They are released without being
    // destroyed, so no GTK object is touched from this thread.
    for (auto& [id, icon] : icons_) (void)icon.release();
}

Status GtkTray::show(const TrayView& view, MenuActivation activate, TrayClick click) {
    return run_on_main([&]() -> Status {
        auto it = icons_.find(view.id);
        if (it == icons_.end()) {
            if (!has_system_tray()) return Failure{"the desktop has no system tray"};
            auto icon = std::make_unique<Icon>();
            icon->status.reset(gtk_status_icon_new());
            gtk_status_icon_set_name(icon->status.get(), view.id.c_str());
            // The Icon's address is the signal data; it stays valid for as long as the map owns
            // the unique_ptr.
            g_signal_connect(icon->status.get(), "activate", G_CALLBACK(on_left_click), icon.get());
            g_signal_connect(icon->status.get(), "popup-menu", G_CALLBACK(on_right_click), icon.get());
            it = icons_.emplace(view.id, std::move(icon)).first;
        }
        Icon& icon = *it->second;
        icon.activate = std::move(activate);
        icon.click = std::move(click);
        apply(icon, view);
        return ok();
    });
}

void GtkTray::remove(const std::string& id) {
    (void)run_on_main([&]() -> Status {
        // Erasing destroys the Icon: its menu is dropped and its status icon is released.
        icons_.erase(id);
        return ok();
    });
}

}  // namespace parvel::gtk

G_GNUC_END_IGNORE_DEPRECATIONS
