#pragma once
// A plug-in without commands that only adds a script to every page.
#include <string>
#include <utility>

#include "shell/plugin.hpp"

namespace parvel {

class PageScriptPlugin final : public Plugin {
public:
    PageScriptPlugin(std::string name, std::string script) : name_(std::move(name)), script_(std::move(script)) {}
    std::string_view name() const override { return name_; }
    std::string page_script() const override { return script_; }

private:
    std::string name_;
    std::string script_;
};

}  // namespace parvel
