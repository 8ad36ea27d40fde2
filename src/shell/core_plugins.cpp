/*
 * Builds the shell's built-in plug-ins: window, event, app, webview and resources. Each answers
 * named commands with JSON through lambdas over a PluginCall, which carries the arguments, the
 * caller's label, the shell, the resource table and the plug-in list. Most window commands are
 * made by small builders. Each builder binds a Window member pointer and, on every call, resolves
 * the target window from an optional "label" argument, falling back to the caller's own. A failed
 * Expected or Status is turned into fail with its error text, so every error path ends in fail
 * rather than in a returned value.
 */
#include "shell/core_plugins.hpp"

#include "shell/plugin_registry.hpp"
#include "shell/shell_api.hpp"

namespace parvel {
namespace {

// The window a call acts on: the one named by `label`, else the caller's own.
WindowHandle target_window(PluginCall& call) {
    // Without a "label" argument a window acts on itself; an unknown label fails with that label
    // in the text.
    const std::string label = call.args.optional_text("label").value_or(call.caller_label);
    WindowHandle window = call.shell.get_window(label);
    if (!window) fail("window not found: " + label);
    return window;
}

// Moves the value out of a successful Expected, or fails with its error text.
template <class T>
T value_or_fail(Expected<T> result) {
    if (!result) fail(result.error());
    return std::move(*result);
}

// For commands that only act: a failed Status becomes a failure, and success answers JSON null.
Reply done(Status status) {
    if (!status) fail(status.error());
    return Json(nullptr);
}

// The member pointer is captured by value and applied to the window resolved afresh on each call.
PluginCommand act(std::string_view name, Status (Window::*op)()) {
    return {name, [op](PluginCall& call) -> Reply { return done((*target_window(call).*op)()); }};
}

// Answers the boolean the bound query returns, or fails with its error.
PluginCommand ask_bool(std::string_view name, Expected<bool> (Window::*op)()) {
    return {name, [op](PluginCall& call) -> Reply { return Json(value_or_fail((*target_window(call).*op)())); }};
}

// Fetches the whole traits record and answers only the flag the member pointer selects, so each
// is_* trait command costs one traits() query.
PluginCommand ask_trait(std::string_view name, bool WindowTraits::*trait) {
    return {name, [trait](PluginCall& call) -> Reply { return Json(value_or_fail(target_window(call)->traits()).*trait); }};
}

// Answers the bound query's position as an object with x and y.
PluginCommand ask_position(std::string_view name, Expected<PhysicalPosition> (Window::*op)()) {
    return {name, [op](PluginCall& call) -> Reply {
                const PhysicalPosition p = value_or_fail((*target_window(call).*op)());
                return Json{{"x", p.x}, {"y", p.y}};
            }};
}

// Shapes a size as an object with width and height.
Json size_json(PhysicalSize s) { return Json{{"width", s.width}, {"height", s.height}}; }

PluginCommand ask_size(std::string_view name, Expected<PhysicalSize> (Window::*op)()) {
    return {name, [op](PluginCall& call) -> Reply { return size_json(value_or_fail((*target_window(call).*op)())); }};
}

// An empty optional becomes JSON null. Otherwise the position is nested as x/y, the size as
// width/height, and the scale factor goes under scaleFactor.
Json monitor_json(const std::optional<Monitor>& m) {
    if (!m) return Json(nullptr);
    return Json{{"name", m->name},
                {"position", {{"x", m->position.x}, {"y", m->position.y}}},
                {"size", size_json(m->size)},
                {"scaleFactor", m->scale_factor}};
}

PluginCommand ask_monitor(std::string_view name, Expected<std::optional<Monitor>> (Window::*op)()) {
    return {name, [op](PluginCall& call) -> Reply { return monitor_json(value_or_fail((*target_window(call).*op)())); }};
}

// Half-open test: a monitor at (1920, 0) sized 1920×1080 holds (1920, 0) but not (3840, 0). Width
// and height are widened to int64 before the addition.
bool holds(const Monitor& m, std::int64_t x, std::int64_t y) {
    return x >= m.position.x && y >= m.position.y && x < m.position.x + std::int64_t(m.size.width) &&
           y < m.position.y + std::int64_t(m.size.height);
}

// Still resolves the target, so an unknown label fails, then answers null.
Reply answer_null_for_window(PluginCall& call) {
    (void)target_window(call);
    return Json(nullptr);
}

// The "window" commands, each reading or changing the window resolved by target_window.
class WindowFacility : public Plugin {
public:
    std::string_view name() const override { return "window"; }
    std::vector<PluginCommand> commands() override {
        return {
            {"get_all_windows", [](PluginCall& call) -> Reply { return Json(call.shell.window_labels()); }},
            {"title", [](PluginCall& call) -> Reply { return Json(value_or_fail(target_window(call)->title())); }},
            {"set_title",
             [](PluginCall& call) -> Reply {
                 // The value is read before the window is looked up, so a missing "value" fails
                 // before an unknown label does.
                 const std::string title = call.args.text("value");
                 return done(target_window(call)->set_title(title));
             }},
            {"theme",
             [](PluginCall& call) -> Reply {
                 // Any theme other than Dark answers "light".
                 return Json(value_or_fail(target_window(call)->theme()) == Theme::Dark ? "dark" : "light");
             }},
            ask_size("inner_size", &Window::inner_size),
            ask_size("outer_size", &Window::outer_size),
            ask_position("inner_position", &Window::inner_position),
            ask_position("outer_position", &Window::outer_position),
            ask_position("cursor_position", &Window::cursor_position),
            ask_monitor("current_monitor", &Window::current_monitor),
            ask_monitor("primary_monitor", &Window::primary_monitor),
            {"available_monitors",
             [](PluginCall& call) -> Reply {
                 // One monitor_json entry per monitor, in the order monitors() gives them.
                 Json all = Json::array();
                 for (const auto& m : value_or_fail(target_window(call)->monitors())) all.push_back(monitor_json(m));
                 return all;
             }},
            {"monitor_from_point",
             [](PluginCall& call) -> Reply {
                 // The casts truncate toward zero, so (-0.5, 10.7) is tested as (0, 10). The first
                 // monitor that holds the point wins, and none gives null.
                 const double x = call.args.number("x");
                 const double y = call.args.number("y");
                 for (const auto& m : value_or_fail(target_window(call)->monitors())) {
                     if (holds(m, std::int64_t(x), std::int64_t(y))) return monitor_json(m);
                 }
                 return Json(nullptr);
             }},
            {"scale_factor",
             [](PluginCall& call) -> Reply { return Json(value_or_fail(target_window(call)->scale_factor())); }},
            ask_bool("is_maximized", &Window::is_maximized),
            ask_bool("is_focused", &Window::is_focused),
            ask_bool("is_visible", &Window::is_visible),
            ask_trait("is_enabled", &WindowTraits::enabled),
            ask_trait("is_decorated", &WindowTraits::decorated),
            ask_trait("is_resizable", &WindowTraits::resizable),
            ask_trait("is_maximizable", &WindowTraits::maximizable),
            ask_trait("is_minimizable", &WindowTraits::minimizable),
            ask_trait("is_closable", &WindowTraits::closable),
            ask_trait("is_minimized", &WindowTraits::minimized),
            ask_trait("is_fullscreen", &WindowTraits::fullscreen),
            ask_trait("is_always_on_top", &WindowTraits::always_on_top),
            {"set_fullscreen",
             [](PluginCall& call) -> Reply {
                 // The flag is read before the window is looked up; a missing "value" fails first.
                 const bool on = call.args.boolean("value");
                 return done(target_window(call)->set_fullscreen(on));
             }},
            act("minimize", &Window::minimize),
            act("toggle_maximize", &Window::toggle_maximize),
            act("internal_toggle_maximize", &Window::toggle_maximize),
            act("start_dragging", &Window::start_dragging),
            act("set_focus", &Window::set_focus),
            act("close", &Window::close),
            act("destroy", &Window::destroy),
            // Names a mobile system gives the window; a desktop has neither.
            {"activity_name", answer_null_for_window},
            {"scene_identifier", answer_null_for_window},
        };
    }
};

// emit sends to every window and emit_to to one target; the payload is optional and is null when
// absent.
class EventFacility : public Plugin {
public:
    std::string_view name() const override { return "event"; }
    std::vector<PluginCommand> commands() override {
        return {
            {"emit",
             [](PluginCall& call) -> Reply {
                 const std::string event = call.args.text("event");
                 const Json payload = call.args.optional_json("payload").value_or(Json(nullptr));
                 call.shell.emit_all(event, payload);
                 return Json(nullptr);
             }},
            {"emit_to",
             [](PluginCall& call) -> Reply {
                 const std::string target = call.args.text("target");
                 const std::string event = call.args.text("event");
                 const Json payload = call.args.optional_json("payload").value_or(Json(nullptr));
                 call.shell.emit_to(target, event, payload);
                 return Json(nullptr);
             }},
            {"listen", [](PluginCall& call) -> Reply { return listening(call, true); }},
            {"unlisten", [](PluginCall& call) -> Reply { return listening(call, false); }},
        };
    }

private:
    // Acts only on the caller's own label, never on an argument, so a page changes only what its
    // own view hears.
    static Reply listening(PluginCall& call, bool on) {
        const std::string event = call.args.text("event");
        call.shell.set_page_listening(call.caller_label, event, on);
        return Json(nullptr);
    }
};

// A page's listener for an event of the whole application. No such event happens on a desktop
// (they are a mobile system's, such as its back button), so a listener is only kept until removed.
class AppListener final : public Resource {
public:
    static constexpr std::string_view kKind = "application listener";
    // The event name is fixed at creation; remove_listener compares against it.
    explicit AppListener(std::string event) : event(std::move(event)) {}
    std::string_view kind_name() const override { return kKind; }
    const std::string event;
};

constexpr std::size_t kMaxEventNameLength = 256;

// An event name must be 1 to 256 characters, checked on both register and remove.
std::string listener_event(PluginCall& call) {
    std::string event = call.args.text("event");
    if (event.empty() || event.size() > kMaxEventNameLength) fail("invalid event name");
    return event;
}

// The listener is added to the caller's resources, and the id that add returns is the answer. The
// page later passes that id to remove_listener or to resources close.
Reply register_listener(PluginCall& call) {
    auto listener = std::make_shared<AppListener>(listener_event(call));
    return Json(call.resources.add(call.shell, call.caller_label, std::move(listener)));
}

// The id is looked up as an AppListener under the caller's label. The call fails when that
// listener was registered for a different event, and only a match is removed.
Reply remove_listener(PluginCall& call) {
    const std::string event = listener_event(call);
    const std::uint64_t id = call.args.unsigned_integer("id");
    auto listener = call.resources.get<AppListener>(call.caller_label, id);
    if (listener->event != event) fail("listener " + std::to_string(id) + " does not listen to " + event);
    call.resources.remove(call.caller_label, id);
    return Json(nullptr);
}

class AppFacility : public Plugin {
public:
    // Name, version and identifier are copied once from the config, so the answers reflect the
    // config as it was at construction.
    explicit AppFacility(const config::AppConfig& config)
        : name_(config.product_name), version_(config.version), identifier_(config.identifier) {}
    std::string_view name() const override { return "app"; }
    std::vector<PluginCommand> commands() override {
        return {
            {"name", [this](PluginCall&) -> Reply { return Json(name_); }},
            {"version", [this](PluginCall&) -> Reply { return Json(version_); }},
            {"identifier", [this](PluginCall&) -> Reply { return Json(identifier_); }},
            // The shell is built into the program: it has the program's version.
            {"shell_version", [this](PluginCall&) -> Reply { return Json(version_); }},
            {"multiple_windows_supported", [](PluginCall&) -> Reply { return Json(true); }},
            // The program is not installed by a package of its own: it answers as an unpackaged
            // program does.
            {"bundle_type", [](PluginCall&) -> Reply { return Json(nullptr); }},
            {"register_listener", register_listener},
            {"remove_listener", remove_listener},
        };
    }

private:
    // Copies made at construction; the commands' lambdas read them through `this`.
    std::string name_, version_, identifier_;
};

// Every window has one web view filling its client area, known by the window's label.
class WebviewFacility : public Plugin {
public:
    std::string_view name() const override { return "webview"; }
    std::vector<PluginCommand> commands() override {
        return {
            {"get_all_webviews",
             [](PluginCall& call) -> Reply {
                 // One entry per window, with the webview's label equal to its window's label.
                 Json all = Json::array();
                 for (const auto& label : call.shell.window_labels()) {
                     all.push_back(Json{{"label", label}, {"windowLabel", label}});
                 }
                 return all;
             }},
            {"webview_position",
             [](PluginCall& call) -> Reply {
                 (void)target_window(call);
                 // The view fills the client area, so its position is the origin. The target is
                 // still resolved so an unknown label fails.
                 return Json{{"x", 0}, {"y", 0}};
             }},
            ask_size("webview_size", &Window::inner_size),
            // The inspector of the caller's own view only.
            {"internal_toggle_devtools",
             [](PluginCall& call) -> Reply {
                 // Looks up the caller's own label and ignores any "label" argument.
                 WindowHandle own = call.shell.get_window(call.caller_label);
                 if (!own) fail("window not found: " + call.caller_label);
                 return done(own->toggle_devtools());
             }},
        };
    }
};

// Releasing what a page holds by resource id, whichever plug-in made it.
class ResourcesFacility : public Plugin {
public:
    std::string_view name() const override { return "resources"; }
    std::vector<PluginCommand> commands() override {
        return {{"close", [](PluginCall& call) -> Reply {
                     // The caller's resource table is tried first, then each plug-in in turn
                     // through close_resource. The first one that claims the id ends the search;
                     // if none does, the unknown-resource text is the failure.
                     const std::uint64_t rid = call.args.unsigned_integer("rid");
                     if (call.resources.remove(call.caller_label, rid)) return Json(nullptr);
                     for (const auto& plugin : call.plugins.all()) {
                         if (plugin->close_resource(call.caller_label, rid)) return Json(nullptr);
                     }
                     fail(ResourceTable::unknown_resource_text(rid, nullptr, {}));
                 }}};
    }
};

}  // namespace

// The plug-ins come in push order; only the app facility receives the config.
std::vector<std::unique_ptr<Plugin>> core_plugins(const config::AppConfig& config) {
    std::vector<std::unique_ptr<Plugin>> plugins;
    plugins.push_back(std::make_unique<WindowFacility>());
    plugins.push_back(std::make_unique<EventFacility>());
    plugins.push_back(std::make_unique<AppFacility>(config));
    plugins.push_back(std::make_unique<WebviewFacility>());
    plugins.push_back(std::make_unique<ResourcesFacility>());
    return plugins;
}

}  // namespace parvel
