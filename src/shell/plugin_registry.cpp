/*
 * Keeps plug-ins in registration order beside a parallel list of their commands, which are fetched
 * once when a plug-in is added. invoke splits the "plugin:<name>|<command>" name, finds the
 * plug-in's index, checks the caller's grants, then runs the matching command. The command's reply
 * or exception becomes the one answer sent through the responder.
 */
#include "shell/plugin_registry.hpp"

#include <stdexcept>

namespace parvel {

bool is_plugin_call(std::string_view command) { return command.starts_with(kPluginCallPrefix); }

void PluginRegistry::add(std::unique_ptr<Plugin> plugin) {
    // The duplicate check runs before anything is pushed, so a throw leaves both lists unchanged.
    if (find(plugin->name()) != nullptr) {
        throw std::logic_error("plugin " + std::string(plugin->name()) + " registered twice");
    }
    // commands() is asked only here, and commands_ must grow in step with plugins_ because invoke
    // uses one index into both.
    commands_.push_back(plugin->commands());
    plugins_.push_back(std::move(plugin));
}

std::vector<std::unique_ptr<Plugin>> PluginRegistry::take_all() {
    // commands_ is cleared together with handing over plugins_, so neither list keeps entries for
    // plug-ins the registry no longer owns.
    commands_.clear();
    return std::move(plugins_);
}

Plugin* PluginRegistry::find(std::string_view name) const {
    for (const auto& p : plugins_) {
        if (p->name() == name) return p.get();
    }
    return nullptr;
}

std::string PluginRegistry::page_scripts() const {
    std::string scripts;
    for (const auto& p : plugins_) scripts += p->page_script();
    return scripts;
}

void PluginRegistry::invoke(const config::Grants& grants, Invoke&& invoke) const {
    // The name is taken to begin with the prefix, as is_plugin_call checks. For
    // "plugin:store|load", call is "store|load", the plug-in is "store" and the command is "load".
    // Without a bar, the whole rest is the plug-in name and the command is empty.
    const std::string_view call = std::string_view(invoke.name).substr(kPluginCallPrefix.size());
    const size_t bar = call.find('|');
    const std::string_view plugin_name = call.substr(0, bar);
    const std::string_view command = bar == std::string_view::npos ? std::string_view() : call.substr(bar + 1);

    size_t index = 0;
    while (index < plugins_.size() && plugins_[index]->name() != plugin_name) ++index;
    if (index == plugins_.size()) {
        invoke.responder.respond(Answer::error("plugin " + std::string(plugin_name) + " not found"));
        return;
    }
    // The grants judge the whole "<name>|<command>" text, and the permission they return is handed
    // to the command for its path and address arguments.
    auto permission = grants.check(invoke.caller_label, call);
    if (!permission) {
        invoke.responder.respond(Answer::error(permission.error()));
        return;
    }
    for (const auto& entry : commands_[index]) {
        if (entry.name != command) continue;
        Answer answer;
        // Any std::exception thrown by the command becomes an error answer, so each path through
        // here responds once.
        try {
            invoke.args.set_command(invoke.name);
            PluginCall plugin_call{command,    invoke.args, *invoke.shell, invoke.caller_label,
                                   *permission, *resources_, *this};
            Reply reply = entry.run(plugin_call);
            // A Json reply is sent as serialized text, and a Bytes reply is sent raw.
            if (auto* json = std::get_if<Json>(&reply)) {
                answer = Answer::json(to_json_text(*json));
            } else {
                answer = Answer::raw(std::move(std::get<Bytes>(reply)));
            }
        } catch (const std::exception& e) {
            answer = Answer::error(e.what());
        }
        invoke.responder.respond(std::move(answer));
        return;
    }
    // This is reached when the plug-in exists and the grants allow the call, but none of its
    // commands has that name.
    invoke.responder.respond(
        Answer::error("command " + std::string(command) + " not found in plugin " + std::string(plugin_name)));
}

}  // namespace parvel
