/*
 * Exercises the menu plugin and the accelerator translation against an in-memory menu presenter.
 * The fixture registers the core, image and menu plugins, opens two windows, and installs a shared
 * MemoryMenus as the process-wide presenter; its destructor removes it again. Commands go through
 * call for raw answers or through ok for JSON results. Items are named by [rid, id, kind] triples,
 * which later commands take back as "rid" or as whole items. Popups and menu bars are read from
 * the presenter, and choosing an item there raises kMenuActivatedEvent events that the shell
 * records.
 */
#include <gtest/gtest.h>

#include "config/app_config.hpp"
#include "plugins/image/image_plugin.hpp"
#include "plugins/menu/accelerator.hpp"
#include "plugins/menu/menu_plugin.hpp"
#include "shell/core_plugins.hpp"
#include "memory_shell/memory_shell.hpp"
#include "memory_shell/memory_menus.hpp"
#include "support/plugin_call.hpp"

namespace parvel {
namespace {

struct MenuFixture {
    MemoryShell shell;
    PluginRegistry registry;
    // Shared so the tests can inspect the popups and menu bars the plugin hands to the presenter.
    std::shared_ptr<MemoryMenus> menus = std::make_shared<MemoryMenus>();

    MenuFixture() {
        for (auto& plugin : core_plugins(config::app_config())) registry.add(std::move(plugin));
        registry.add(std::make_unique<ImagePlugin>());
        registry.add(std::make_unique<MenuPlugin>(std::make_shared<MenuBook>()));
        for (const char* label : {"main", "wf-wf-1"}) EXPECT_TRUE(shell.create_window(WindowBuilder(label, "index.html").setup()));
        // set_menu_presenter sets a global. The destructor resets it to nullptr so a destroyed
        // fixture's presenter is not left installed.
        set_menu_presenter(menus);
    }
    ~MenuFixture() { set_menu_presenter(nullptr); }

    Answer call(const std::string& command, const Json& args, const std::string& label = "main") {
        return test::call_plugin(registry, shell, label, "plugin:menu|" + command, to_json_text(args));
    }
    Json ok(const std::string& command, const Json& args, const std::string& label = "main") {
        return test::plugin_json(registry, shell, label, "plugin:menu|" + command, args);
    }
    // A menu: Open (Ctrl+O), a separator, a check item "Wrap" and a submenu "More" holding "About".
    std::uint64_t file_menu() {
        // The nested "items" of "more" make it a Submenu, the bare "item": "Separator" a
        // Predefined item, and "checked" makes "wrap" a Check item. Element 0 of the answer is the
        // menu's resource id.
        const Json made = ok("new", {{"kind", "Menu"},
                                     {"options",
                                      {{"id", "file"},
                                       {"items",
                                        Json::array({{{"id", "open"}, {"text", "Open"}, {"accelerator", "CmdOrCtrl+O"}},
                                                     {{"item", "Separator"}},
                                                     {{"id", "wrap"}, {"text", "Wrap"}, {"checked", false}},
                                                     {{"id", "more"},
                                                      {"text", "More"},
                                                      {"items", Json::array({{{"id", "about"}, {"text", "About"}}})}}})}}}});
        return made[0].get<std::uint64_t>();
    }
    // Keeps only the menu activations among the shell's events, in the order they were recorded.
    std::vector<MemoryShell::Event> activations() {
        std::vector<MemoryShell::Event> out;
        for (const auto& e : shell.events()) {
            if (e.name == kMenuActivatedEvent) out.push_back(e);
        }
        return out;
    }
};

TEST(MenuPlugin, BuildsAMenuTreeAndReadsItBack) {
    MenuFixture f;
    const std::uint64_t file = f.file_menu();
    const Json items = f.ok("items", {{"rid", file}});
    // Only the four top-level items are listed; "about" sits inside "more" and is not counted.
    ASSERT_EQ(items.size(), 4u);
    std::vector<std::string> kinds;
    for (const auto& item : items) kinds.push_back(item[2].get<std::string>());
    EXPECT_EQ(kinds, (std::vector<std::string>{"MenuItem", "Predefined", "Check", "Submenu"}));
    // An item deep in the tree is found by its id; each answer names it as [rid, id, kind].
    const Json about = f.ok("get", {{"rid", file}, {"id", "about"}});
    EXPECT_EQ(about[1], "about");
    EXPECT_EQ(f.ok("text", {{"rid", about[0]}}), "About");
    // An id that matches no item answers null, not an error.
    EXPECT_EQ(f.ok("get", {{"rid", file}, {"id", "missing"}}), nullptr);

    const Json wrap = items[2];
    EXPECT_EQ(f.ok("is_checked", {{"rid", wrap[0]}}), false);
    f.ok("set_checked", {{"rid", wrap[0]}, {"checked", true}});
    f.ok("set_text", {{"rid", wrap[0]}, {"text", "Wrap lines"}});
    f.ok("set_enabled", {{"rid", wrap[0]}, {"enabled", false}});
    // Text, check mark and enabled state are kept apart: changing one leaves the others as set.
    EXPECT_EQ(f.ok("is_checked", {{"rid", wrap[0]}}), true);
    EXPECT_EQ(f.ok("text", {{"rid", wrap[0]}}), "Wrap lines");
    EXPECT_EQ(f.ok("is_enabled", {{"rid", wrap[0]}}), false);

    // Moving items about: removed from one place, put into another.
    const Json removed = f.ok("remove_at", {{"rid", file}, {"position", 1}});
    EXPECT_EQ(removed[2], "Predefined");
    f.ok("insert", {{"rid", file}, {"items", Json::array({removed})}, {"position", 3}});
    f.ok("remove", {{"rid", file}, {"item", items[0]}});
    f.ok("prepend", {{"rid", file}, {"items", Json::array({items[0]})}});
    std::vector<std::string> ids;
    for (const auto& item : f.ok("items", {{"rid", file}})) ids.push_back(item[1].get<std::string>());
    // The separator's id is whatever the plugin assigned, so it is read from the removed triple.
    EXPECT_EQ(ids, (std::vector<std::string>{"open", "wrap", "more", removed[1].get<std::string>()}));
}

TEST(MenuPlugin, RefusesTreesThatCannotBeShown) {
    MenuFixture f;
    const std::uint64_t file = f.file_menu();
    const Json more = f.ok("get", {{"rid", file}, {"id", "more"}});
    const Json open = f.ok("get", {{"rid", file}, {"id", "open"}});
    const Json other = f.ok("new", {{"kind", "Menu"}});
    // An item already placed cannot go into another menu until it is removed. Position 9 is past
    // the end of a four-item menu. A plain item can neither hold items, pop up, take a check mark
    // nor become a menu bar.
    const struct {
        std::string command;
        Json args;
        std::string error;
    } cases[] = {
        {"append", {{"rid", more[0]}, {"items", Json::array({more})}}, "is in a menu already"},
        {"append", {{"rid", other[0]}, {"items", Json::array({open})}}, "is in a menu already"},
        {"append", {{"rid", more[0]}, {"items", Json::array({other})}}, "a menu cannot be an item"},
        {"append", {{"rid", open[0]}, {"items", Json::array()}}, "holds no items"},
        {"insert", {{"rid", file}, {"items", Json::array()}, {"position", 9}}, "position 9 is out of range"},
        {"new", {{"kind", "Window"}}, "unknown menu kind: Window"},
        {"new", {{"kind", "Predefined"}, {"options", {{"item", "Copy"}}}}, "unsupported predefined menu item: Copy"},
        {"new", {{"kind", "MenuItem"}, {"options", {{"accelerator", "Hyper+K"}}}}, "unknown modifier"},
        {"set_checked", {{"rid", open[0]}, {"checked", true}}, "this item has no check mark"},
        {"popup", {{"rid", open[0]}}, "only a menu or submenu pops up"},
        {"set_as_window_menu", {{"rid", more[0]}}, "only a menu can be a menu bar"},
    };
    for (const auto& c : cases) {
        const Answer answer = f.call(c.command, c.args);
        EXPECT_EQ(answer.kind, Answer::Kind::Error) << c.command << " " << c.args;
        EXPECT_NE(answer.text.find(c.error), std::string::npos) << c.command << ": " << answer.text;
    }

    // A submenu cannot end up inside itself, nor nest without end.
    const Json inner = f.ok("new", {{"kind", "Submenu"}, {"options", {{"text", "inner"}}}});
    f.ok("append", {{"rid", more[0]}, {"items", Json::array({inner})}});
    // "more" leaves file first, so the next append fails on the cycle check and not on "is in a
    // menu already". inner sits inside more, so putting more into inner would close a loop.
    f.ok("remove", {{"rid", file}, {"item", more}});
    EXPECT_NE(f.call("append", {{"rid", inner[0]}, {"items", Json::array({more})}}).text.find("cannot hold itself"),
              std::string::npos);
    Json deepest = inner;
    std::string refused;
    // Each pass appends a fresh submenu under the previous deepest one and stops at the first
    // refusal. That refusal must come within 20 levels and carry the fixed 16-deep message.
    for (int level = 0; level < 20 && refused.empty(); ++level) {
        const Json next = f.ok("new", {{"kind", "Submenu"}});
        const Answer appended = f.call("append", {{"rid", deepest[0]}, {"items", Json::array({next})}});
        if (appended.kind == Answer::Kind::Error) refused = appended.text;
        deepest = next;
    }
    EXPECT_EQ(refused, "menus nest at most 16 deep");
}

TEST(MenuPlugin, APoppedUpMenuTellsItsWindowWhatWasChosen) {
    MenuFixture f;
    const std::uint64_t file = f.file_menu();
    // Coordinates may be fractional; y 34.5 reaches the presenter unchanged.
    f.ok("popup", {{"rid", file}, {"at", {{"x", 12}, {"y", 34.5}}}});
    ASSERT_EQ(f.menus->popups().size(), 1u);
    const auto popup = f.menus->popups()[0];
    EXPECT_EQ(popup.label, "main");
    ASSERT_TRUE(popup.at);
    EXPECT_EQ(popup.at->y, 34.5);
    // The presenter gets the accelerator as the page wrote it, not in the toolkit form.
    EXPECT_EQ(popup.menu.items[0].accelerator, "CmdOrCtrl+O");

    // choose works on item text. Each choice becomes one event to the window that showed the
    // popup, with the item's id as payload.
    ASSERT_TRUE(f.menus->choose("About"));
    ASSERT_TRUE(f.menus->choose("Wrap"));
    const auto chosen = f.activations();
    ASSERT_EQ(chosen.size(), 2u);
    EXPECT_EQ(chosen[0].target, "main");
    EXPECT_EQ(chosen[0].payload, (Json{{"id", "about"}}));
    EXPECT_EQ(chosen[1].payload, (Json{{"id", "wrap"}}));
    // Choosing a check item flips its mark.
    const Json wrap = f.ok("get", {{"rid", file}, {"id", "wrap"}});
    EXPECT_EQ(f.ok("is_checked", {{"rid", wrap[0]}}), true);

    // Only the calling window's own view.
    EXPECT_EQ(f.call("popup", {{"rid", file}, {"window", "wf-wf-1"}}).text,
              "a page can show menus in its own window only");
}

TEST(MenuPlugin, MenusBelongToTheWindowThatMadeThem) {
    MenuFixture f;
    const std::uint64_t file = f.file_menu();
    const std::string unknown = "unknown resource id " + std::to_string(file);
    for (const char* command : {"items", "popup", "set_as_window_menu", "text"}) {
        // Every command on another window's menu id gets the same text as an id that was never
        // made.
        EXPECT_EQ(f.call(command, {{"rid", file}}, "wf-wf-1").text, unknown) << command;
    }
    // Nor can a page put another window's image into its menu.
    const Answer image = test::call_plugin(f.registry, f.shell, "wf-wf-1", "plugin:image|new",
                                           R"({"rgba": [1,2,3,4], "width": 1, "height": 1})");
    // The image id made by wf-wf-1 is unknown to main, so an Icon item cannot refer to it.
    EXPECT_EQ(f.call("new", {{"kind", "Icon"}, {"options", {{"icon", std::stoull(image.text)}}}}).text,
              "unknown resource id " + image.text);
}

TEST(MenuPlugin, AWindowMenuBarFollowsItsMenu) {
    MenuFixture f;
    const std::uint64_t file = f.file_menu();
    const Json bar = f.ok("new", {{"kind", "Menu"}});
    const Json more = f.ok("get", {{"rid", file}, {"id", "more"}});
    // "more" has to leave file before it can join bar, since an item sits in one menu at a time.
    f.ok("remove", {{"rid", file}, {"item", more}});
    f.ok("append", {{"rid", bar[0]}, {"items", Json::array({more})}});
    f.ok("set_as_window_menu", {{"rid", bar[0]}});
    ASSERT_TRUE(f.menus->menu_bar("main"));
    EXPECT_EQ(f.menus->menu_bar("main")->items[0].text, "More");
    // Renaming an item updates the bar the presenter holds, without setting the menu bar again.
    f.ok("set_text", {{"rid", more[0]}, {"text", "Help"}});
    EXPECT_EQ(f.menus->menu_bar("main")->items[0].text, "Help");
    EXPECT_FALSE(f.menus->menu_bar("wf-wf-1"));
    // The desktop has no application, window-list or help menu: the roles are accepted.
    EXPECT_EQ(f.ok("set_as_app_menu", {{"rid", bar[0]}}), nullptr);
    EXPECT_EQ(f.ok("set_as_help_menu", {{"rid", more[0]}}), nullptr);
    EXPECT_EQ(f.ok("set_as_windows_menu", {{"rid", more[0]}}), nullptr);
}

TEST(Accelerator, InTheToolkitsSyntax) {
    // CmdOrCtrl and Option map to Control and Alt. Keys such as "+", space and "," are spelled by
    // name, letters are lower-cased, and PageDown becomes Page_Down.
    const struct {
        const char* page;
        const char* toolkit;
    } cases[] = {
        {"CmdOrCtrl+Shift+S", "<Control><Shift>s"}, {"Alt+F4", "<Alt>F4"},     {"ctrl++", "<Control>plus"},
        {"Super+Space", "<Super>space"},            {"PageDown", "Page_Down"}, {"Option+,", "<Alt>comma"},
    };
    for (const auto& c : cases) {
        auto toolkit = toolkit_accelerator(c.page);
        ASSERT_TRUE(toolkit) << c.page << ": " << toolkit.error();
        EXPECT_EQ(*toolkit, c.toolkit) << c.page;
    }
    // Refused: empty text, a trailing "+" with no key, modifiers alone, an unknown modifier, F25,
    // and a two-letter key.
    for (const char* bad : {"", "Ctrl+", "Ctrl+Shift", "Hyper+K", "F25", "Ctrl+AB"}) {
        EXPECT_FALSE(toolkit_accelerator(bad)) << bad;
    }
}

}  // namespace
}  // namespace parvel
