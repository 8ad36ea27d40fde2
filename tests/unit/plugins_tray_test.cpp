/*
 * Drives the tray plug-in through the plug-in registry against an in-memory shell and an in-memory
 * tray host. The fixture installs the memory tray as the global tray host. It registers the core,
 * image, menu and tray plug-ins, with one menu book shared by the last two, and opens two windows.
 * Each test creates icons by command and then reads the host's icon state directly. The tests
 * check that setters reach the host, that menu edits are shown again, that clicks become page
 * events only once the menu is off, that lookup and removal stay with the creating window, and
 * that a desktop without a tray answers with an error.
 */
#include <gtest/gtest.h>

#include "config/app_config.hpp"
#include "plugins/image/image_plugin.hpp"
#include "plugins/menu/menu_plugin.hpp"
#include "plugins/tray/tray_plugin.hpp"
#include "shell/core_plugins.hpp"
#include "memory_shell/memory_shell.hpp"
#include "memory_shell/memory_tray.hpp"
#include "support/plugin_call.hpp"

namespace parvel {
namespace {

// Gives each test its own shell, registry and tray. The tray host is process-wide, so the
// constructor installs this tray and the destructor clears it, which keeps a later test from
// seeing this one's icons.
struct TrayFixture {
    MemoryShell shell;
    PluginRegistry registry;
    std::shared_ptr<MemoryTray> tray = std::make_shared<MemoryTray>();

    TrayFixture() {
        set_tray_host(tray);
        for (auto& plugin : core_plugins(config::app_config())) registry.add(std::move(plugin));
        registry.add(std::make_unique<ImagePlugin>());
        // The menu and tray plug-ins get the same book, so a tray can resolve a menu rid made by
        // menu|new and see later edits to that menu.
        auto book = std::make_shared<MenuBook>();
        registry.add(std::make_unique<MenuPlugin>(book));
        registry.add(std::make_unique<TrayPlugin>(book));
        // Two windows exist so the tests can compare the window that created an icon with another
        // window.
        for (const char* label : {"main", "wf-wf-1"}) EXPECT_TRUE(shell.create_window(WindowBuilder(label, "index.html").setup()));
    }
    ~TrayFixture() { set_tray_host(nullptr); }

    // Unlike ok, call keeps the raw answer so tests can read error text. Both add the "plugin:"
    // prefix to form the invoke command.
    Answer call(const std::string& command, const Json& args, const std::string& label = "main") {
        return test::call_plugin(registry, shell, label, "plugin:" + command, to_json_text(args));
    }
    Json ok(const std::string& command, const Json& args, const std::string& label = "main") {
        return test::plugin_json(registry, shell, label, "plugin:" + command, args);
    }
    // Collects, in emission order, the payloads of tray-click events the shell has recorded so
    // far, and ignores every other event.
    std::vector<Json> clicks() {
        std::vector<Json> out;
        for (const auto& e : shell.events()) {
            if (e.name == kTrayClickEvent) out.push_back(e.payload);
        }
        return out;
    }
};

TEST(TrayPlugin, AnIconShowsWhatItsPageSets) {
    TrayFixture f;
    const Json image = f.ok("image|new", {{"rgba", {9, 8, 7, 255}}, {"width", 1}, {"height", 1}});
    const Json menu = f.ok("menu|new", {{"kind", "Menu"}, {"options", {{"items", Json::array({{{"text", "Quit"}}})}}}});
    // tray|new answers a pair: the resource id first, the icon id second.
    const Json made = f.ok("tray|new", {{"options", {{"id", "status"}, {"icon", image}, {"tooltip", "Parvel"}}}});
    EXPECT_EQ(made[1], "status");
    const Json rid = made[0];
    f.ok("tray|set_menu", {{"rid", rid}, {"menu", menu}});
    f.ok("tray|set_title", {{"rid", rid}, {"title", "Working"}});
    f.ok("tray|set_visible", {{"rid", rid}, {"visible", false}});
    f.ok("tray|set_icon_as_template", {{"rid", rid}, {"asTemplate", true}});
    f.ok("tray|set_temp_dir_path", {{"rid", rid}, {"path", "/tmp/icons"}});
    // Reads what the host shows rather than what the plug-in stored, so each setter above must
    // have reached the host.
    auto shown = f.tray->icon("status");
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->tooltip, "Parvel");
    EXPECT_EQ(shown->title, "Working");
    EXPECT_FALSE(shown->visible);
    EXPECT_TRUE(shown->icon_as_template);
    EXPECT_EQ(shown->temp_dir, "/tmp/icons");
    ASSERT_TRUE(shown->icon);
    EXPECT_EQ(shown->icon->rgba(), (std::vector<std::uint8_t>{9, 8, 7, 255}));
    ASSERT_TRUE(shown->menu);
    EXPECT_EQ(shown->menu->items[0].text, "Quit");

    // The tray shows the menu again when it changes.
    const Json quit = f.ok("menu|items", {{"rid", menu[0]}})[0];
    // menu|items answers one entry per item; quit[0] is the rid of the first item.
    f.ok("menu|set_text", {{"rid", quit[0]}, {"text", "Exit"}});
    EXPECT_EQ(f.tray->icon("status")->menu->items[0].text, "Exit");

    // A left click opens the menu; once told not to, the page hears of the click instead.
    ASSERT_TRUE(f.tray->click("status", "Left"));
    // By default a left click opens the menu, so no click event reaches the page.
    EXPECT_TRUE(f.clicks().empty());
    f.ok("tray|set_show_menu_on_left_click", {{"rid", rid}, {"onLeft", false}});
    ASSERT_TRUE(f.tray->click("status", "Left"));
    EXPECT_EQ(f.clicks(), (std::vector<Json>{{{"id", "status"}, {"button", "Left"}}}));
}

TEST(TrayPlugin, IconsAreLookedUpAndRemovedByTheirWindowOnly) {
    TrayFixture f;
    f.ok("tray|new", {{"options", {{"id", "status"}}}});
    // A second icon with an id already in use is refused, even when the same window asks.
    EXPECT_EQ(f.call("tray|new", {{"options", {{"id", "status"}}}}).text, "a tray icon with id status exists already");
    // Another window can neither see the icon nor remove it: get_by_id answers null there, and
    // remove_by_id succeeds without any effect.
    EXPECT_EQ(f.ok("tray|get_by_id", {{"id", "status"}}, "wf-wf-1"), nullptr);
    f.ok("tray|remove_by_id", {{"id", "status"}}, "wf-wf-1");
    EXPECT_TRUE(f.tray->icon("status"));

    // get_by_id from the creating window hands out a numeric rid for the existing icon.
    const Json again = f.ok("tray|get_by_id", {{"id", "status"}});
    ASSERT_TRUE(again.is_number_unsigned());
    f.ok("tray|set_tooltip", {{"rid", again}, {"tooltip", "hi"}});
    EXPECT_EQ(f.tray->icon("status")->tooltip, "hi");
    f.ok("tray|remove_by_id", {{"id", "status"}});
    EXPECT_FALSE(f.tray->icon("status"));
    // A rid that outlives its icon reports that the icon was removed, rather than failing as an
    // unknown handle.
    EXPECT_EQ(f.call("tray|set_tooltip", {{"rid", again}, {"tooltip", "x"}}).text, "tray icon status has been removed");
    EXPECT_EQ(f.ok("tray|get_by_id", {{"id", "status"}}), nullptr);

    // An icon goes with the window that made it.
    f.ok("tray|new", {{"options", {{"id", "wf"}}}}, "wf-wf-1");
    // Destroying the creating window takes its icons off the host.
    ASSERT_TRUE(f.shell.get_window("wf-wf-1")->destroy());
    EXPECT_EQ(f.tray->icon_count(), 0u);
}

TEST(TrayPlugin, ADesktopWithoutATrayAnswersWithAnError) {
    TrayFixture f;
    // With the tray unavailable, tray|new fails and no resource is left registered for the window.
    f.tray->set_available(false);
    EXPECT_EQ(f.call("tray|new", {{"options", {{"id", "status"}}}}).text, "the desktop has no system tray");
    EXPECT_EQ(f.ok("tray|get_by_id", {{"id", "status"}}), nullptr);
    EXPECT_EQ(f.registry.resources().count("main"), 0u);
}

}  // namespace
}  // namespace parvel
