#pragma once
// Which shell operations each window's page may call. The application's own commands are not
// gated; every plug-in operation ("<plug-in>|<command>", e.g. "window|minimize") is allowed only
// for the window labels that a grant names. Compiled in; never changes at run time.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kit/expected.hpp"

namespace parvel::config {

// Patterns that an operation's argument of one kind ("path" or "url") must match.
struct Scope {
    std::string_view argument;
    std::vector<std::string_view> allow;
    std::vector<std::string_view> deny;
};

// One grant: an operation, the label patterns it is allowed for, and its own scope if any.
struct Grant {
    std::string_view operation;
    std::vector<std::string_view> labels;
    std::optional<Scope> scope;
};

// What a granted call may do with its path or address arguments.
class Permission {
public:
    Permission() = default;
    Permission(std::vector<Scope> scopes) : scopes_(std::move(scopes)) {}
    // The argument of that kind matches an allowed pattern of the scopes of its kind and no
    // denied one.
    bool allows(std::string_view argument, std::string_view value) const;

private:
    std::vector<Scope> scopes_;
};

class Grants {
public:
    Grants(std::vector<Grant> grants, std::vector<std::pair<std::string_view, Scope>> facility_scopes);

    // The permission for `operation` called from the window `label`, or the refusal text.
    Expected<Permission> check(std::string_view label, std::string_view operation) const;
    // Every operation allowed for the label (tests, the injected script's listen switch).
    std::vector<std::string_view> operations_for(std::string_view label) const;

private:
    std::vector<Grant> grants_;
    std::vector<std::pair<std::string_view, Scope>> facility_scopes_;
};

// The grants as the application ships them.
const Grants& app_grants();

// Glob over a whole text: "*" matches any run of characters (slashes too), other bytes match
// themselves.
bool glob_match(std::string_view pattern, std::string_view text);

// "<facility>.<command> not allowed on window <label>".
std::string refusal_text(std::string_view label, std::string_view operation);

}  // namespace parvel::config
