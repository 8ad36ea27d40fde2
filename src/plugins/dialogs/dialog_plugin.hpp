#pragma once
// The dialog plug-in ("plugin:dialog|open", "save", "message", "confirm"): file dialogs and
// message boxes modal to the calling window. Its page script makes the page's alert() show a
// message box and its confirm() a yes/no dialog whose answer comes as a Promise.
#include "shell/plugin.hpp"

namespace parvel {

class DialogPlugin : public Plugin {
public:
    std::string_view name() const override { return "dialog"; }
    std::vector<PluginCommand> commands() override;
    std::string page_script() const override;
};

inline constexpr const char* kNoDialogsMessage = "dialogs are not available in this shell";

}  // namespace parvel
