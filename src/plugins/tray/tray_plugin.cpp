/*
 * Keeps the tray icons that pages create in a map by id, each with the label of the window that
 * made it, and shows them through the installed TrayHost. Every change is made on a copy of the
 * stored icon, which is shown and only then stored, all under one mutex, so a failed show leaves
 * the stored state as it was. A MenuBook subscription shows every icon with a menu again when
 * menus change. A WindowRelease erases a closed window's icons. Each command records the shell
 * pointer, which click events need, before it runs.
 */
#include "plugins/tray/tray_plugin.hpp"

#include "plugins/menu/menu_plugin.hpp"
#include "shell/shell_api.hpp"

namespace parvel {
namespace {

// Caps the tooltip, title, temp dir path and a caller-chosen id; a 4097-byte tooltip fails the
// command.
constexpr std::size_t kMaxTextLength = 4096;

// The page's handle on an icon, known by the icon's id.
class TrayHandle final : public Resource {
public:
    static constexpr std::string_view kKind = "tray icon";
    explicit TrayHandle(std::string id) : id(std::move(id)) {}
    std::string_view kind_name() const override { return kKind; }
    // Only the id is held, so a handle that outlives its icon finds nothing in the map and its
    // setters fail instead of acting on old state.
    const std::string id;
};

std::optional<std::string> bounded_text(std::optional<std::string> text) {
    if (text && text->size() > kMaxTextLength) fail("text longer than " + std::to_string(kMaxTextLength) + " bytes");
    return text;
}

// Absent or JSON null means no icon; anything but a non-negative integer, such as a string path,
// fails before any lookup.
std::shared_ptr<const Image> image_of(PluginCall& call, const std::optional<Json>& value) {
    if (!value || value->is_null()) return nullptr;
    if (!value->is_number_unsigned()) fail("an icon is given by the resource id of an image");
    return call.resources.get<Image>(call.caller_label, value->get<std::uint64_t>());
}

std::shared_ptr<MenuNode> menu_of(PluginCall& call, const std::optional<Json>& value) {
    if (!value || value->is_null()) return nullptr;
    // A menu is given by its resource id, or as [rid, kind].
    const Json& rid = value->is_array() && !value->empty() ? (*value)[0] : *value;
    if (!rid.is_number_unsigned()) fail("a menu is given by its resource id");
    auto menu = call.resources.get<MenuNode>(call.caller_label, rid.get<std::uint64_t>());
    if (!menu->holds_items()) fail("a tray icon's menu must be a menu or submenu");
    return menu;
}

// Each call registers a new resource, so asking twice for one id gives two handles to the same
// icon.
Json handle_for(PluginCall& call, const std::string& id) {
    return Json(call.resources.add(call.shell, call.caller_label, std::make_shared<TrayHandle>(id)));
}

}  // namespace

TrayPlugin::TrayPlugin(std::shared_ptr<MenuBook> menus)
    : menus_(std::move(menus)), release_([this](const std::string& label) { release_window(label); }) {
    // Any change in the book shows every icon that has a menu again, since a view's menu is read
    // afresh from the book on each show.
    subscription_ = menus_->subscribe([this] { show_all_with_menus(); });
}

TrayPlugin::~TrayPlugin() {
    menus_->unsubscribe(subscription_);
    // The icons go with the program.
    if (auto tray = tray_host()) {
        for (const auto& [id, icon] : icons_) tray->remove(id);
    }
}

std::shared_ptr<TrayHost> TrayPlugin::host() const {
    auto installed = tray_host();
    if (!installed) fail("this shell has no system tray");
    return installed;
}

void TrayPlugin::show(const Icon& icon) {
    TrayView view = icon.view;
    // The menu is read under the book's read access and rendered into the view only for this show;
    // the stored Icon keeps just the node.
    if (icon.menu) view.menu = menus_->read([&] { return MenuBook::view(icon.menu); });
    ShellApi* shell = shell_;
    // The callback copies the shell pointer, owner label and id, so it stays usable after this
    // Icon copy is gone; the click event goes only to the owning window.
    auto on_click = [shell, owner = icon.owner, id = icon.view.id](std::string_view button) {
        shell->emit_to(owner, kTrayClickEvent, Json{{"id", id}, {"button", button}});
    };
    // A host failure becomes a thrown error here, so create and the setters stop before storing
    // anything.
    if (Status shown = host()->show(view, menu_activation(menus_, *shell), on_click); !shown) fail(shown.error());
}

void TrayPlugin::show_all_with_menus() {
    // Null until some command has run, since only the wrapper in commands() sets it.
    if (shell_ == nullptr) return;
    std::lock_guard lock(mutex_);
    for (const auto& [id, icon] : icons_) {
        if (!icon.menu) continue;
        try {
            show(icon);
        } catch (const CommandError&) {
            // the tray went away; the icon is shown again at its next change
        }
    }
}

void TrayPlugin::release_window(const std::string& label) {
    std::lock_guard lock(mutex_);
    for (auto it = icons_.begin(); it != icons_.end();) {
        if (it->second.owner != label) {
            ++it;
            continue;
        }
        // tray_host() rather than host(), so a missing tray does not stop the window's icons from
        // being erased.
        if (auto tray = tray_host()) tray->remove(it->first);
        it = icons_.erase(it);
    }
}

Reply TrayPlugin::create(PluginCall& call) {
    const Json options = call.args.optional_json("options").value_or(Json::object());
    if (!options.is_object()) fail("tray options must be an object");
    const RecordReader r(options, {}, "invalid tray options: ");
    Icon icon{call.caller_label, {}, menu_of(call, options.contains("menu") ? std::optional(options["menu"]) : std::nullopt)};
    icon.view.icon = image_of(call, options.contains("icon") ? std::optional(options["icon"]) : std::nullopt);
    icon.view.tooltip = bounded_text(r.optional_text("tooltip"));
    icon.view.title = bounded_text(r.optional_text("title"));
    icon.view.temp_dir = bounded_text(r.optional_text("tempDirPath"));
    icon.view.icon_as_template = r.optional_boolean("iconAsTemplate").value_or(false);
    icon.view.menu_on_left_click = r.optional_boolean("menuOnLeftClick").value_or(true);

    // The per-window count, id choice, duplicate check, show and insert all run under one lock, so
    // two creates cannot both pass the checks with the same id; a window holding 16 icons fails
    // its 17th.
    std::lock_guard lock(mutex_);
    std::size_t own = 0;
    for (const auto& [id, held] : icons_) own += held.owner == call.caller_label ? 1 : 0;
    if (own >= kTrayIconsPerWindow) fail("a window keeps at most " + std::to_string(kTrayIconsPerWindow) + " tray icons");
    // Without an id the name comes from next_resource_id(), e.g. "tray-42"; a given id is bounded
    // like the texts.
    icon.view.id = bounded_text(r.optional_text("id")).value_or("tray-" + std::to_string(next_resource_id()));
    if (icons_.contains(icon.view.id)) fail("a tray icon with id " + icon.view.id + " exists already");
    // Shown before insertion, so an icon the host refused never enters the map.
    show(icon);
    const std::string id = icon.view.id;
    icons_.emplace(id, std::move(icon));
    release_.watch(call.shell, call.caller_label);
    return Json::array({handle_for(call, id), id});
}

Reply TrayPlugin::get_by_id(PluginCall& call) {
    const std::string id = call.args.text("id");
    std::lock_guard lock(mutex_);
    auto it = icons_.find(id);
    // Another window's icon is as unknown to this window as one that never existed.
    if (it == icons_.end() || it->second.owner != call.caller_label) return Json(nullptr);
    return handle_for(call, id);
}

Reply TrayPlugin::remove_by_id(PluginCall& call) {
    const std::string id = call.args.text("id");
    std::lock_guard lock(mutex_);
    auto it = icons_.find(id);
    if (it == icons_.end() || it->second.owner != call.caller_label) return Json(nullptr);
    icons_.erase(it);
    host()->remove(id);
    return Json(nullptr);
}

PluginCommand TrayPlugin::setter(std::string_view name, std::function<void(PluginCall&, Icon&)> apply) {
    return {name, [this, apply](PluginCall& call) -> Reply {
                // The handle is resolved before taking the lock; its id is then looked up afresh,
                // since the icon may be gone by now.
                const std::string id = call.resources.get<TrayHandle>(call.caller_label, call.args.unsigned_integer("rid"))->id;
                std::lock_guard lock(mutex_);
                auto it = icons_.find(id);
                if (it == icons_.end()) fail("tray icon " + id + " has been removed");
                // The change is made on a copy, so a failing apply or show leaves the stored icon
                // untouched.
                Icon changed = it->second;
                apply(call, changed);
                show(changed);
                it->second = std::move(changed);
                return Json(nullptr);
            }};
}

std::vector<PluginCommand> TrayPlugin::commands() {
    std::vector<PluginCommand> out = {
        {"new", [this](PluginCall& call) { return create(call); }},
        {"get_by_id", [this](PluginCall& call) { return get_by_id(call); }},
        {"remove_by_id", [this](PluginCall& call) { return remove_by_id(call); }},
        setter("set_icon", [](PluginCall& call, Icon& icon) { icon.view.icon = image_of(call, call.args.optional_json("icon")); }),
        setter("set_menu", [](PluginCall& call, Icon& icon) { icon.menu = menu_of(call, call.args.optional_json("menu")); }),
        setter("set_tooltip",
               [](PluginCall& call, Icon& icon) { icon.view.tooltip = bounded_text(call.args.optional_text("tooltip")); }),
        setter("set_title",
               [](PluginCall& call, Icon& icon) { icon.view.title = bounded_text(call.args.optional_text("title")); }),
        setter("set_visible", [](PluginCall& call, Icon& icon) { icon.view.visible = call.args.boolean("visible"); }),
        setter("set_temp_dir_path",
               [](PluginCall& call, Icon& icon) { icon.view.temp_dir = bounded_text(call.args.optional_text("path")); }),
        setter("set_icon_as_template",
               [](PluginCall& call, Icon& icon) { icon.view.icon_as_template = call.args.boolean("asTemplate"); }),
        setter("set_show_menu_on_left_click",
               [](PluginCall& call, Icon& icon) { icon.view.menu_on_left_click = call.args.boolean("onLeft"); }),
    };
    for (auto& command : out) {
        // Wraps every command to record the calling shell first, which show and
        // show_all_with_menus need for click events.
        command.run = [this, run = std::move(command.run)](PluginCall& call) -> Reply {
            shell_ = &call.shell;
            return run(call);
        };
    }
    return out;
}

}  // namespace parvel
