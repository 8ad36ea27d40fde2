/*
 * Turns the page's menu commands into changes of a shared MenuBook's trees and into pop-ups and
 * menu bars shown through the installed presenter. Builder makes nodes from JSON options,
 * recursively for nested item lists, and registers each as a resource of the calling window.
 * Commands resolves the node a call names by its rid and runs the operation under the book's lock:
 * through change when it alters a tree, so listeners hear of it afterwards, else through read.
 * MenuPlugin wraps every command to remember the calls' shell and watch the calling window, and
 * its book subscription shows every window's menu bar again after each change. Builder expects the
 * book locked, and every caller here runs it inside change.
 */
#include "plugins/menu/menu_plugin.hpp"

#include "plugins/menu/accelerator.hpp"
#include "plugins/menu/menu_presenter.hpp"
#include "shell/shell_api.hpp"

namespace parvel {
namespace {

// Limit on the bytes of an item's text, checked both when an item is made and on set_text; exactly
// 4096 bytes still passes.
constexpr std::size_t kMaxTextLength = 4096;

// The inverse of menu_kind_name: "Predefined" gives Separator, and any name not in the table fails
// the call.
MenuKind kind_named(const std::string& name) {
    static const std::pair<std::string_view, MenuKind> kinds[] = {
        {"Menu", MenuKind::Menu},   {"Submenu", MenuKind::Submenu}, {"MenuItem", MenuKind::Item},
        {"Check", MenuKind::Check}, {"Icon", MenuKind::Icon},       {"Predefined", MenuKind::Separator},
    };
    for (const auto& [text, kind] : kinds) {
        if (text == name) return kind;
    }
    fail("unknown menu kind: " + name);
}

// The kind of an item given by its options alone, inside a list of items.
MenuKind kind_of_options(const Json& options) {
    // Checked in this order, so options with both "items" and "checked" make a Submenu, and
    // {"checked": true, "icon": 5} makes a Check item that also gets the icon.
    if (options.contains("items")) return MenuKind::Submenu;
    if (options.contains("item")) return MenuKind::Separator;
    if (options.contains("checked")) return MenuKind::Check;
    if (options.contains("icon")) return MenuKind::Icon;
    return MenuKind::Item;
}

std::string checked_text(std::string text) {
    if (text.size() > kMaxTextLength) fail("menu text longer than " + std::to_string(kMaxTextLength) + " bytes");
    return text;
}

// A missing accelerator passes as none; a given one must be accepted by toolkit_accelerator, whose
// error text becomes the call's failure, and the text is kept as given.
std::optional<std::string> checked_accelerator(const std::optional<std::string>& accelerator) {
    if (!accelerator) return std::nullopt;
    if (auto valid = toolkit_accelerator(*accelerator); !valid) fail(valid.error());
    return accelerator;
}

// JSON null means no icon; otherwise the value must be an unsigned resource id of an Image held by
// the calling window.
std::shared_ptr<const Image> icon_of(PluginCall& call, const Json& value) {
    if (value.is_null()) return nullptr;
    if (!value.is_number_unsigned()) fail("an icon is given by the resource id of an image");
    return call.resources.get<Image>(call.caller_label, value.get<std::uint64_t>());
}

// Builds nodes for one call and keeps a reference to that call, so it must not outlive it.
class Builder {
public:
    explicit Builder(PluginCall& call) : call_(call) {}

    // A new menu or item from the page's options, held by the calling window; with the book
    // locked.
    std::shared_ptr<MenuNode> make(MenuKind kind, const Json& options) {
        // Null options act as an empty object, so every field takes its default.
        if (!options.is_object() && !options.is_null()) fail("menu options must be an object");
        const Json none = Json::object();
        const Json& o = options.is_object() ? options : none;
        const RecordReader r(o, {}, "invalid menu options: ");
        auto node = std::make_shared<MenuNode>(kind, call_.caller_label);
        // A Separator accepts only "item": "Separator", which is also the default when the key is
        // missing; any other predefined item fails.
        if (kind == MenuKind::Separator) {
            const std::string item = r.optional_text("item").value_or("Separator");
            if (item != "Separator") fail("unsupported predefined menu item: " + item);
        }
        node->text = checked_text(r.optional_text("text").value_or(""));
        node->enabled = r.optional_boolean("enabled").value_or(true);
        // Only a Check item can start checked; for other kinds "checked" is read but dropped.
        node->checked = kind == MenuKind::Check && r.optional_boolean("checked").value_or(false);
        node->accelerator = checked_accelerator(r.optional_text("accelerator"));
        // Icons are ignored on separators; every other kind, Check included, takes one.
        if (const Json* icon = r.raw("icon"); icon != nullptr && kind != MenuKind::Separator) {
            node->icon = icon_of(call_, *icon);
        }
        std::vector<std::shared_ptr<MenuNode>> items;
        // Children are built, and so registered as resources, before this node, so they get their
        // rids first; an "items" list on a kind that holds no items is ignored.
        if (const Json* list = r.raw("items"); list != nullptr && node->holds_items()) items = this->items(*list);
        node->rid = call_.resources.add(call_.shell, call_.caller_label, node);
        // Without an "id" the page's name is the rid in decimal, e.g. "42" for rid 42.
        node->id = r.optional_text("id").value_or(std::to_string(node->rid));
        // The new node is still empty, so inserting at 0 keeps the list's order while applying
        // insert's checks, such as refusing an existing item already in another menu.
        if (node->holds_items()) MenuBook::insert(node, items, 0);
        return node;
    }

    // A list of items: each [rid, kind] of an item the window holds, or the options of a new one.
    std::vector<std::shared_ptr<MenuNode>> items(const Json& list) {
        if (!list.is_array()) fail("menu items must be a list");
        std::vector<std::shared_ptr<MenuNode>> out;
        for (const Json& entry : list) {
            // An array whose first element is an unsigned number refers to an existing node of the
            // window by rid, and the rest of the entry, such as its kind, is not read; anything
            // else is the options of a new item whose kind kind_of_options picks.
            if (entry.is_array() && !entry.empty() && entry[0].is_number_unsigned()) {
                out.push_back(call_.resources.get<MenuNode>(call_.caller_label, entry[0].get<std::uint64_t>()));
            } else {
                out.push_back(make(kind_of_options(entry), entry));
            }
        }
        return out;
    }

private:
    PluginCall& call_;
};

// The page's handle of a node: [rid, id, kind name], e.g. [42, "42", "MenuItem"].
Json handle(const MenuNode& node) {
    return Json::array({node.rid, node.id, std::string(menu_kind_name(node.kind))});
}

class Commands {
public:
    explicit Commands(std::shared_ptr<MenuBook> book) : book_(std::move(book)) {}

    // A command on the menu or item named by `rid`, with the book locked while it runs.
    template <class F>
    PluginCommand on_item(std::string_view name, F op, bool changes = true) {
        // The command holds the book by shared pointer; the node is resolved before the lock is
        // taken, and `changes` picks change, which notifies listeners after the operation returns,
        // or read, which does not.
        return {name, [book = book_, op, changes](PluginCall& call) -> Reply {
                    auto node = call.resources.get<MenuNode>(call.caller_label, call.args.unsigned_integer("rid"));
                    if (changes) return book->change([&] { return op(call, node); });
                    return book->read([&] { return op(call, node); });
                }};
    }

    std::vector<PluginCommand> all() {
        return {
            {"new",
             [book = book_](PluginCall& call) -> Reply {
                 // Options default to JSON null, which make treats as an empty object.
                 const MenuKind kind = kind_named(call.args.text("kind"));
                 const Json options = call.args.optional_json("options").value_or(Json(nullptr));
                 return book->change([&] { return handle(*Builder(call).make(kind, options)); });
             }},
            on_item("append", [](PluginCall& call, const std::shared_ptr<MenuNode>& menu) -> Reply {
                // The child count is read inside the lock, so the items go after the last child
                // present at that moment.
                MenuBook::insert(menu, Builder(call).items(call.args.json("items")), menu->items.size());
                return Json(nullptr);
            }),
            on_item("prepend", [](PluginCall& call, const std::shared_ptr<MenuNode>& menu) -> Reply {
                MenuBook::insert(menu, Builder(call).items(call.args.json("items")), 0);
                return Json(nullptr);
            }),
            on_item("insert", [](PluginCall& call, const std::shared_ptr<MenuNode>& menu) -> Reply {
                MenuBook::insert(menu, Builder(call).items(call.args.json("items")),
                                 call.args.unsigned_integer("position"));
                return Json(nullptr);
            }),
            on_item("remove", [](PluginCall& call, const std::shared_ptr<MenuNode>& menu) -> Reply {
                const Json item = call.args.json("item");
                // Only the rid in the first element names the item to remove; the kind after it is
                // not read.
                if (!item.is_array() || item.empty() || !item[0].is_number_unsigned()) {
                    fail("the item to remove is given as [rid, kind]");
                }
                MenuBook::remove(*menu, *call.resources.get<MenuNode>(call.caller_label, item[0].get<std::uint64_t>()));
                return Json(nullptr);
            }),
            on_item("remove_at", [](PluginCall& call, const std::shared_ptr<MenuNode>& menu) -> Reply {
                auto removed = MenuBook::remove_at(*menu, call.args.unsigned_integer("position"));
                // When remove_at hands back no item the page gets null.
                return removed ? handle(*removed) : Json(nullptr);
            }),
            on_item("items", [](PluginCall&, const std::shared_ptr<MenuNode>& menu) -> Reply {
                Json list = Json::array();
                // Only direct children are listed, in order; nested submenus are not entered.
                for (const auto& item : menu->items) list.push_back(handle(*item));
                return list;
            }, false),
            on_item("get", [](PluginCall& call, const std::shared_ptr<MenuNode>& menu) -> Reply {
                // Depth-first search below the menu, so the first match wins when ids repeat; no
                // match gives null.
                auto found = MenuBook::find(*menu, call.args.text("id"));
                return found ? handle(*found) : Json(nullptr);
            }, false),
            on_item("text", [](PluginCall&, const std::shared_ptr<MenuNode>& node) -> Reply { return Json(node->text); },
                    false),
            on_item("set_text", [](PluginCall& call, const std::shared_ptr<MenuNode>& node) -> Reply {
                node->text = checked_text(call.args.text("text"));
                return Json(nullptr);
            }),
            on_item("is_enabled",
                    [](PluginCall&, const std::shared_ptr<MenuNode>& node) -> Reply { return Json(node->enabled); },
                    false),
            on_item("set_enabled", [](PluginCall& call, const std::shared_ptr<MenuNode>& node) -> Reply {
                node->enabled = call.args.boolean("enabled");
                return Json(nullptr);
            }),
            on_item("set_accelerator", [](PluginCall& call, const std::shared_ptr<MenuNode>& node) -> Reply {
                node->accelerator = checked_accelerator(call.args.optional_text("accelerator"));
                return Json(nullptr);
            }),
            on_item("is_checked", [](PluginCall&, const std::shared_ptr<MenuNode>& node) -> Reply {
                // check_item fails for every kind but Check, so only check items report or take a
                // mark.
                return Json(check_item(*node).checked);
            }, false),
            on_item("set_checked", [](PluginCall& call, const std::shared_ptr<MenuNode>& node) -> Reply {
                check_item(*node).checked = call.args.boolean("checked");
                return Json(nullptr);
            }),
            on_item("set_icon", [](PluginCall& call, const std::shared_ptr<MenuNode>& node) -> Reply {
                // Only Icon items and submenus accept an icon; a missing or null "icon" removes
                // the current one.
                if (node->kind != MenuKind::Icon && node->kind != MenuKind::Submenu) fail("this item shows no icon");
                node->icon = icon_of(call, call.args.optional_json("icon").value_or(Json(nullptr)));
                return Json(nullptr);
            }),
            popup(),
            on_item("set_as_window_menu", [book = book_](PluginCall& call, const std::shared_ptr<MenuNode>& menu) -> Reply {
                // own_window refuses a "window" argument naming another window; since this runs
                // inside change, storing the bar notifies the plug-in's listener, which shows the
                // bars again.
                own_window(call);
                if (menu->kind != MenuKind::Menu) fail("only a menu can be a menu bar");
                book->set_window_menu(call.caller_label, menu);
                return Json(nullptr);
            }),
            // The desktop has no menu of the whole application, nor a window-list or help menu
            // of its own: the menu is accepted and nothing shows it.
            on_item("set_as_app_menu", top_level_only, false),
            on_item("set_as_windows_menu", submenu_only, false),
            on_item("set_as_help_menu", submenu_only, false),
        };
    }

private:
    // Returns the node itself so callers read or set its mark only after the kind check passes.
    static MenuNode& check_item(MenuNode& node) {
        if (node.kind != MenuKind::Check) fail("this item has no check mark");
        return node;
    }
    static Reply top_level_only(PluginCall&, const std::shared_ptr<MenuNode>& menu) {
        if (menu->kind != MenuKind::Menu) fail("only a menu can be the application menu");
        return Json(nullptr);
    }
    static Reply submenu_only(PluginCall&, const std::shared_ptr<MenuNode>& menu) {
        if (menu->kind != MenuKind::Submenu) fail("only a submenu can be given this role");
        return Json(nullptr);
    }
    // A page acts on its own window's menus only.
    static void own_window(PluginCall& call) {
        // A missing "window" argument passes; only a label differing from the caller's fails.
        if (auto window = call.args.optional_text("window"); window && *window != call.caller_label) {
            fail("a page can show menus in its own window only");
        }
    }

    // Not built with on_item: only the copy of the tree is made under the lock and the presenter
    // gets that copy, so the lock is not held while the desktop shows the menu.
    PluginCommand popup() {
        return {"popup", [book = book_](PluginCall& call) -> Reply {
                    own_window(call);
                    auto menu = call.resources.get<MenuNode>(call.caller_label, call.args.unsigned_integer("rid"));
                    if (!menu->holds_items()) fail("only a menu or submenu pops up");
                    std::optional<MenuPoint> at;
                    // A missing or null "at" leaves the point unset, so the presenter places the
                    // menu at the pointer.
                    if (auto point = call.args.optional_json("at"); point && !point->is_null()) {
                        const RecordReader r(*point, {"x", "y"}, "invalid menu position: ");
                        at = MenuPoint{r.number("x"), r.number("y")};
                    }
                    auto presenter = menu_presenter();
                    if (!presenter) fail("menus cannot be shown in this shell");
                    const MenuView view = book->read([&] { return MenuBook::view(menu); });
                    if (Status shown = presenter->popup(call.caller_label, view, at, menu_activation(book, call.shell));
                        !shown) {
                        fail(shown.error());
                    }
                    return Json(nullptr);
                }};
    }

    std::shared_ptr<MenuBook> book_;
};

}  // namespace

MenuActivation menu_activation(std::shared_ptr<MenuBook> book, ShellApi& shell) {
    // The node is held weakly, so an item removed and freed before it is chosen does nothing.
    return [book, &shell](const std::weak_ptr<MenuNode>& item) {
        auto node = item.lock();
        if (!node) return;
        // The flip goes through read, so it holds the lock but notifies no listener; the id is
        // copied under the lock and the event is sent after the lock is released.
        const std::string id = book->read([&] {
            if (node->kind == MenuKind::Check) node->checked = !node->checked;
            return node->id;
        });
        shell.emit_to(node->owner, kMenuActivatedEvent, Json{{"id", id}});
    };
}

MenuPlugin::MenuPlugin(std::shared_ptr<MenuBook> book)
    : book_(std::move(book)), release_([book = book_](const std::string& label) {
          book->change([&] { book->set_window_menu(label, nullptr); });
      }) {
    // The listener captures this; the destructor removes it again by the id kept here.
    subscription_ = book_->subscribe([this] { show_menu_bars(); });
}

MenuPlugin::~MenuPlugin() { book_->unsubscribe(subscription_); }

std::vector<PluginCommand> MenuPlugin::commands() {
    std::vector<PluginCommand> out;
    for (auto& command : Commands(book_).all()) {
        // Before each command runs, the plug-in remembers the call's shell for later bar updates
        // and activations and has release_ watch the calling window.
        out.push_back({command.name, [this, run = std::move(command.run)](PluginCall& call) -> Reply {
                           shell_ = &call.shell;
                           release_.watch(call.shell, call.caller_label);
                           return run(call);
                       }});
    }
    return out;
}

// Every change may touch a menu bar's tree: each window's bar is shown again from it.
void MenuPlugin::show_menu_bars() {
    // Until a first call arrives there is no shell, and without a presenter nothing can show a
    // bar; both cases skip the update.
    ShellApi* shell = shell_;
    auto presenter = menu_presenter();
    if (shell == nullptr || !presenter) return;
    // Views are copied under the lock and handed to the presenter after it is released; every
    // window with a menu is shown again, not only the one that changed, and the presenter's
    // results are ignored.
    const auto bars = book_->read([&] {
        std::vector<std::pair<std::string, MenuView>> out;
        for (const auto& label : book_->windows_with_menus()) out.emplace_back(label, MenuBook::view(book_->window_menu(label)));
        return out;
    });
    for (const auto& [label, view] : bars) (void)presenter->set_menu_bar(label, view, menu_activation(book_, *shell));
}

}  // namespace parvel
