#pragma once
// Menus kept in memory: what was shown, for tests to look at and to choose from. Used by tests
// and by parvel2-invoke.
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "plugins/menu/menu_presenter.hpp"

namespace parvel {

class MemoryMenus final : public MenuPresenter {
public:
    struct Popup {
        std::string label;
        MenuView menu;
        std::optional<MenuPoint> at;
        MenuActivation activate;
    };

    Status popup(const std::string& label, const MenuView& menu, std::optional<MenuPoint> at,
                 MenuActivation activate) override;
    Status set_menu_bar(const std::string& label, std::optional<MenuView> menu, MenuActivation activate) override;

    std::vector<Popup> popups() const;
    std::optional<MenuView> menu_bar(const std::string& label) const;
    // Chooses the item with that text in the last pop-up, as a click would; false when there is
    // none or it is disabled.
    bool choose(const std::string& text);

private:
    mutable std::mutex mutex_;
    std::vector<Popup> popups_;
    std::map<std::string, MenuView> bars_;
};

// The first item with that text, depth first.
const MenuView* find_menu_item(const MenuView& menu, const std::string& text);

}  // namespace parvel
