#pragma once
// The store plug-in's commands as the pages call them (docs/bridge.md, "Key-value store
// plug-in"): each reads its arguments, acts on the registry for the calling window and answers
// JSON. The shell's plug-in wraps these; they know nothing of the shell.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "ipc/args.hpp"
#include "kit/json_write.hpp"
#include "plugins/store/store_registry.hpp"

namespace parvel {

struct StoreCommand {
    std::string_view name;
    std::function<Json(StoreRegistry& stores, Args& args, const std::string& caller_label)> run;
};

// load, get_store, get, get_with_revision, set, set_if_revision, has, delete, clear, reset, keys,
// values, entries, length, save, reload, close.
const std::vector<StoreCommand>& store_commands();

}  // namespace parvel
