#include "shell/core_plugins.hpp"

#include "shell/shell_api.hpp"

namespace parvel {
namespace {

// The window a call acts on: the one named by `label`, else the caller's own.
WindowHandle target_window(PluginCall& call) {
    const std::string label = call.args.optional_text("label").value_or(call.caller_label);
    WindowHandle window = call.shell.get_window(label);
    if (!window) fail("window not found: " + label);
    return window;
}

template <class T>
T value_or_fail(Expected<T> result) {
    if (!result) fail(result.error());
    return std::move(*result);
}

Reply done(Status status) {
    if (!status) fail(status.error());
    return Json(nullptr);
}

PluginCommand act(std::string_view name, Status (Window::*op)()) {
    return {name, [op](PluginCall& call) -> Reply { return done((*target_window(call).*op)()); }};
}

PluginCommand ask_bool(std::string_view name, Expected<bool> (Window::*op)()) {
    return {name, [op](PluginCall& call) -> Reply { return Json(value_or_fail((*target_window(call).*op)())); }};
}

class WindowFacility : public Plugin {
public:
    std::string_view name() const override { return "window"; }
    std::vector<PluginCommand> commands() override {
        return {
            {"get_all_windows", [](PluginCall& call) -> Reply { return Json(call.shell.window_labels()); }},
            {"title", [](PluginCall& call) -> Reply { return Json(value_or_fail(target_window(call)->title())); }},
            {"set_title",
             [](PluginCall& call) -> Reply {
                 const std::string title = call.args.text("value");
                 return done(target_window(call)->set_title(title));
             }},
            {"theme",
             [](PluginCall& call) -> Reply {
                 return Json(value_or_fail(target_window(call)->theme()) == Theme::Dark ? "dark" : "light");
             }},
            {"inner_size",
             [](PluginCall& call) -> Reply {
                 const PhysicalSize s = value_or_fail(target_window(call)->inner_size());
                 return Json{{"width", s.width}, {"height", s.height}};
             }},
            {"outer_position",
             [](PluginCall& call) -> Reply {
                 const PhysicalPosition p = value_or_fail(target_window(call)->outer_position());
                 return Json{{"x", p.x}, {"y", p.y}};
             }},
            {"scale_factor",
             [](PluginCall& call) -> Reply { return Json(value_or_fail(target_window(call)->scale_factor())); }},
            ask_bool("is_maximized", &Window::is_maximized),
            ask_bool("is_focused", &Window::is_focused),
            ask_bool("is_visible", &Window::is_visible),
            act("minimize", &Window::minimize),
            act("toggle_maximize", &Window::toggle_maximize),
            act("internal_toggle_maximize", &Window::toggle_maximize),
            act("start_dragging", &Window::start_dragging),
            act("set_focus", &Window::set_focus),
            act("close", &Window::close),
            act("destroy", &Window::destroy),
        };
    }
};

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
    static Reply listening(PluginCall& call, bool on) {
        const std::string event = call.args.text("event");
        call.shell.set_page_listening(call.caller_label, event, on);
        return Json(nullptr);
    }
};

class AppFacility : public Plugin {
public:
    explicit AppFacility(const config::AppConfig& config)
        : name_(config.product_name), version_(config.version), identifier_(config.identifier) {}
    std::string_view name() const override { return "app"; }
    std::vector<PluginCommand> commands() override {
        return {
            {"name", [this](PluginCall&) -> Reply { return Json(name_); }},
            {"version", [this](PluginCall&) -> Reply { return Json(version_); }},
            {"identifier", [this](PluginCall&) -> Reply { return Json(identifier_); }},
        };
    }

private:
    std::string name_, version_, identifier_;
};

}  // namespace

std::vector<std::unique_ptr<Plugin>> core_plugins(const config::AppConfig& config) {
    std::vector<std::unique_ptr<Plugin>> plugins;
    plugins.push_back(std::make_unique<WindowFacility>());
    plugins.push_back(std::make_unique<EventFacility>());
    plugins.push_back(std::make_unique<AppFacility>(config));
    return plugins;
}

}  // namespace parvel
