/*
 * Turns the menu plug-in's MenuView trees into GTK widgets. fill_menu builds items recursively
 * into any menu shell. popup and set_menu_bar run on the main thread and build a fresh pop-up or
 * bar for a window that is still alive. Each activatable item carries a heap Activation with a
 * weak pointer to its node and the callback, freed together with the signal connection. Shortcuts
 * go into an accelerator group made for each call. A pop-up is destroyed from an idle callback
 * after it closes, and gets a made-up button press when no input started it.
 */
#include "gtk_shell/gtk_menus.hpp"

#include "gtk_platform/main_thread.hpp"
#include "plugins/menu/accelerator.hpp"
#include "gtk_shell/gtk_window.hpp"
#include "gtk_shell/image_pixbuf.hpp"

namespace parvel::gtk {
namespace {

struct Activation {
    // Held weakly, so a shown menu does not keep its node alive; the callback gets whatever the
    // pointer holds when the item is chosen.
    std::weak_ptr<MenuNode> node;
    MenuActivation activate;
};

void on_activate(GtkMenuItem*, gpointer data) {
    const auto* activation = static_cast<Activation*>(data);
    activation->activate(activation->node);
}

// An item whose label sits beside its icon.
GtkWidget* item_with_icon(const MenuView& view, GtkWidget* item) {
    // 16 is kept when the theme lookup fails; otherwise the theme's menu icon size is used.
    int size = 16;
    gtk_icon_size_lookup(GTK_ICON_SIZE_MENU, &size, nullptr);
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    // When no pixbuf can be made, the item shows only its label.
    if (auto pixbuf = pixbuf_of(*view.icon, size)) {
        gtk_box_pack_start(GTK_BOX(box), gtk_image_new_from_pixbuf(pixbuf.get()), FALSE, FALSE, 0);
    }
    GtkWidget* label = gtk_accel_label_new(view.text.c_str());
    gtk_label_set_xalign(GTK_LABEL(label), 0);
    // Binding the label to the item makes it show the item's shortcut beside the text.
    gtk_accel_label_set_accel_widget(GTK_ACCEL_LABEL(label), item);
    gtk_box_pack_start(GTK_BOX(box), label, TRUE, TRUE, 0);
    gtk_container_add(GTK_CONTAINER(item), box);
    return item;
}

GtkWidget* item_of(const MenuView& view) {
    switch (view.kind) {
        case MenuKind::Separator: return gtk_separator_menu_item_new();
        case MenuKind::Check: {
            GtkWidget* item = gtk_check_menu_item_new_with_label(view.text.c_str());
            gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(item), view.checked);
            return item;
        }
        // Plain items and submenu parents both take this branch; fill_menu attaches the submenu
        // afterwards.
        default:
            if (view.icon) return item_with_icon(view, gtk_menu_item_new());
            return gtk_menu_item_new_with_label(view.text.c_str());
    }
}

void add_shortcut(GtkWidget* item, const std::string& accelerator, GtkAccelGroup* keys) {
    auto toolkit = toolkit_accelerator(accelerator);
    // An accelerator with no toolkit form is dropped. One that gtk_accelerator_parse cannot read
    // leaves key at 0 and adds nothing.
    if (!toolkit) return;
    guint key = 0;
    GdkModifierType modifiers{};
    gtk_accelerator_parse(toolkit->c_str(), &key, &modifiers);
    if (key != 0) gtk_widget_add_accelerator(item, "activate", keys, key, modifiers, GTK_ACCEL_VISIBLE);
}

void destroy_later(GtkMenuShell* menu, gpointer) {
    // After the chosen item's activation, which GTK sends once the menu has closed.
    g_idle_add(
        [](gpointer widget) -> gboolean {
            gtk_widget_destroy(GTK_WIDGET(widget));
            // The reference taken below kept the menu alive until this idle ran; destroying it and
            // then dropping that reference frees it.
            g_object_unref(widget);
            return G_SOURCE_REMOVE;
        },
        g_object_ref(menu));
}

// What GTK takes a pop-up's grab from: the input being handled, or else a press of the pointer
// now, as a pop-up asked for by a page comes from no input of its own.
GdkEvent* trigger_for(GdkWindow* window) {
    // gtk_get_current_event returns a copy the caller frees, the same as the made-up event, so
    // popup frees either one through GOwned.
    if (GdkEvent* current = gtk_get_current_event()) return current;
    GdkEvent* press = gdk_event_new(GDK_BUTTON_PRESS);
    // Freeing the event drops its window reference, so one is taken here.
    press->button.window = GDK_WINDOW(g_object_ref(window));
    press->button.time = GDK_CURRENT_TIME;
    press->button.button = 1;
    // The press needs a device: the default seat's pointer, from which GTK takes the grab.
    gdk_event_set_device(press, gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_window_get_display(window))));
    return press;
}

std::shared_ptr<GtkWindowRecord> window_of(ShellApi& shell, const std::string& label) {
    auto window = std::dynamic_pointer_cast<GtkWindowRecord>(shell.get_window(label));
    if (!window || !window->is_alive()) return nullptr;
    return window;
}

}  // namespace

// Submenus are filled recursively with the same callback and accelerator group. When keys is null,
// no shortcuts are added.
void fill_menu(GtkMenuShell* shell, const MenuView& menu, const MenuActivation& activate, GtkAccelGroup* keys) {
    for (const MenuView& view : menu.items) {
        GtkWidget* item = item_of(view);
        gtk_widget_set_sensitive(item, view.enabled);
        if (view.accelerator && keys != nullptr) add_shortcut(item, *view.accelerator, keys);
        if (view.kind == MenuKind::Submenu) {
            GtkWidget* submenu = gtk_menu_new();
            gtk_menu_set_accel_group(GTK_MENU(submenu), keys);
            fill_menu(GTK_MENU_SHELL(submenu), view, activate, keys);
            gtk_menu_item_set_submenu(GTK_MENU_ITEM(item), submenu);
        } else if (view.kind != MenuKind::Separator) {
            // The destroy notify deletes the Activation when the handler is disconnected or the
            // item is finalized.
            g_signal_connect_data(
                item, "activate", G_CALLBACK(on_activate), new Activation{view.node, activate},
                [](gpointer data, GClosure*) { delete static_cast<Activation*>(data); }, GConnectFlags{});
        }
        gtk_menu_shell_append(shell, item);
    }
}

Status GtkMenus::popup(const std::string& label, const MenuView& menu, std::optional<MenuPoint> at,
                       MenuActivation activate) {
    return run_on_main([&]() -> Status {
        auto window = window_of(shell_, label);
        if (!window) return Failure{"window not found: " + label};
        GtkWidget* view = GTK_WIDGET(window->view());
        // The group comes with its creation reference, which is dropped when keys goes out of
        // scope; the menu takes its own reference.
        GObjectPtr<GtkAccelGroup> keys(gtk_accel_group_new());
        GtkWidget* popup = gtk_menu_new();
        gtk_menu_set_accel_group(GTK_MENU(popup), keys.get());
        fill_menu(GTK_MENU_SHELL(popup), menu, activate, keys.get());
        gtk_menu_attach_to_widget(GTK_MENU(popup), view, nullptr);
        // "deactivate" fires whenever the menu closes, whether or not an item was chosen.
        g_signal_connect(popup, "deactivate", G_CALLBACK(destroy_later), nullptr);
        gtk_widget_show_all(popup);
        GdkWindow* view_window = gtk_widget_get_window(view);
        const GOwned<GdkEvent, gdk_event_free> trigger(trigger_for(view_window));
        if (at) {
            // A 1×1 rectangle with both gravities at north-west puts the menu's top-left corner at
            // the point. Fractions are cut off: 120.7 becomes 120.
            const GdkRectangle point{static_cast<int>(at->x), static_cast<int>(at->y), 1, 1};
            gtk_menu_popup_at_rect(GTK_MENU(popup), view_window, &point, GDK_GRAVITY_NORTH_WEST,
                                   GDK_GRAVITY_NORTH_WEST, trigger.get());
        } else {
            gtk_menu_popup_at_pointer(GTK_MENU(popup), trigger.get());
        }
        // When the menu did not map (for example, the grab failed), it is destroyed here and the
        // call fails.
        if (!gtk_widget_get_mapped(popup)) {
            gtk_widget_destroy(popup);
            return Failure{"the menu could not be shown"};
        }
        return ok();
    });
}

Status GtkMenus::set_menu_bar(const std::string& label, std::optional<MenuView> menu, MenuActivation activate) {
    return run_on_main([&]() -> Status {
        auto window = window_of(shell_, label);
        if (!window) return Failure{"window not found: " + label};
        if (!menu) {
            // No view removes any existing bar.
            window->set_menu_bar(nullptr, nullptr);
            return ok();
        }
        GObjectPtr<GtkAccelGroup> keys(gtk_accel_group_new());
        GtkWidget* bar = gtk_menu_bar_new();
        fill_menu(GTK_MENU_SHELL(bar), *menu, activate, keys.get());
        // The bar's shortcuts live in this group, which the window record receives together with
        // the bar.
        window->set_menu_bar(bar, keys.get());
        return ok();
    });
}

}  // namespace parvel::gtk
