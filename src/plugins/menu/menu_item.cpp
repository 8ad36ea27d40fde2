/*
 * Gives each MenuKind the name the page uses for it; a value outside the enum falls back to
 * "MenuItem".
 */
#include "plugins/menu/menu_item.hpp"

namespace parvel {

std::string_view menu_kind_name(MenuKind kind) {
    switch (kind) {
        case MenuKind::Menu: return "Menu";
        case MenuKind::Submenu: return "Submenu";
        case MenuKind::Item: return "MenuItem";
        case MenuKind::Check: return "Check";
        case MenuKind::Icon: return "Icon";
        case MenuKind::Separator: return "Predefined";
    }
    return "MenuItem";
}

}  // namespace parvel
