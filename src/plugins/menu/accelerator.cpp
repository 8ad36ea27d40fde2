/*
 * Translates page-style shortcuts into the toolkit's accelerator text. The whole text is lowered
 * and split at '+'. Every part but the last must be a modifier from a fixed table, and the last
 * must be a key: a letter or digit as itself, F1 to F24, or a named key or punctuation mark.
 * Modifiers keep the order given, and repeats are kept.
 */
#include "plugins/menu/accelerator.hpp"

#include <algorithm>
#include <cctype>
#include <utility>

namespace parvel {
namespace {

std::string lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return out;
}

std::optional<std::string_view> modifier(const std::string& name) {
    static const std::pair<std::string_view, std::string_view> table[] = {
        {"cmdorctrl", "<Control>"}, {"commandorcontrol", "<Control>"}, {"cmd", "<Control>"},
        {"command", "<Control>"},   {"ctrl", "<Control>"},             {"control", "<Control>"},
        {"shift", "<Shift>"},       {"alt", "<Alt>"},                  {"option", "<Alt>"},
        {"super", "<Super>"},       {"meta", "<Super>"},
    };
    for (const auto& [page, toolkit] : table) {
        if (page == name) return toolkit;
    }
    return std::nullopt;
}

std::optional<std::string> key(const std::string& name) {
    // A single letter or digit stays as given, already lowered, so "Ctrl+S" ends in "s".
    if (name.size() == 1 && std::isalnum(static_cast<unsigned char>(name[0]))) return name;
    // "f" followed by one or two digits within 1 to 24, so "f5" gives "F5". "f0" and "f25" fall
    // through to the table and are unknown.
    if (name.size() >= 2 && name.size() <= 3 && name[0] == 'f' &&
        std::all_of(name.begin() + 1, name.end(), [](unsigned char c) { return std::isdigit(c); })) {
        const int number = std::stoi(name.substr(1));
        if (number >= 1 && number <= 24) return "F" + std::to_string(number);
    }
    static const std::pair<std::string_view, std::string_view> table[] = {
        {"space", "space"},        {"enter", "Return"},        {"return", "Return"},    {"tab", "Tab"},
        {"escape", "Escape"},      {"esc", "Escape"},          {"backspace", "BackSpace"}, {"delete", "Delete"},
        {"insert", "Insert"},      {"home", "Home"},           {"end", "End"},          {"pageup", "Page_Up"},
        {"pagedown", "Page_Down"}, {"up", "Up"},               {"down", "Down"},        {"left", "Left"},
        {"right", "Right"},        {"arrowup", "Up"},          {"arrowdown", "Down"},   {"arrowleft", "Left"},
        {"arrowright", "Right"},   {"plus", "plus"},           {"minus", "minus"},      {"-", "minus"},
        {"=", "equal"},            {",", "comma"},             {".", "period"},         {"/", "slash"},
        {";", "semicolon"},        {"'", "apostrophe"},        {"[", "bracketleft"},    {"]", "bracketright"},
        {"\\", "backslash"},     {"`", "grave"},
    };
    for (const auto& [page, toolkit] : table) {
        if (page == name) return std::string(toolkit);
    }
    return std::nullopt;
}

}  // namespace

Expected<std::string> toolkit_accelerator(std::string_view accelerator) {
    const std::string text = lower(accelerator);
    std::string out;
    std::size_t at = 0;
    while (true) {
        // A "+" right after a separator is the key itself ("Ctrl++").
        std::size_t plus = text.find('+', at == text.size() - 1 ? text.size() : at + 1);
        const bool last = plus == std::string::npos;
        const std::string part = text.substr(at, last ? std::string::npos : plus - at);
        if (last) {
            auto name = part == "+" ? std::optional<std::string>("plus") : key(part);
            if (!name) return Failure{"unknown key in accelerator: " + std::string(accelerator)};
            return out + *name;
        }
        // Only the last part may be a key, so "ctrl+shift" fails as an unknown key, not as a
        // missing one.
        auto mod = modifier(part);
        if (!mod) return Failure{"unknown modifier in accelerator: " + std::string(accelerator)};
        out += *mod;
        at = plus + 1;
        // A single trailing separator, as in "ctrl+", leaves nothing for the key.
        if (at >= text.size()) return Failure{"accelerator without a key: " + std::string(accelerator)};
    }
}

}  // namespace parvel
