#pragma once
// Tray icons kept in memory: what the tray shows, for tests to look at and to click. Used by tests
// and by parvel2-invoke.
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "plugins/tray/tray_host.hpp"

namespace parvel {

class MemoryTray final : public TrayHost {
public:
    Status show(const TrayView& view, MenuActivation activate, TrayClick click) override;
    void remove(const std::string& id) override;

    // Whether the desktop offers a tray (it does unless told otherwise).
    void set_available(bool available);
    std::optional<TrayView> icon(const std::string& id) const;
    std::size_t icon_count() const;
    // A click on the icon with that button: it opens the icon's menu, or else the page hears of
    // it. False for an icon not in the tray.
    bool click(const std::string& id, std::string_view button);

private:
    struct Shown {
        TrayView view;
        MenuActivation activate;
        TrayClick click;
    };
    mutable std::mutex mutex_;
    bool available_ = true;
    std::map<std::string, Shown> icons_;
};

}  // namespace parvel
