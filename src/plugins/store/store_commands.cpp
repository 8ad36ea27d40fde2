/*
 * Builds the table of store commands. Each entry reads its arguments from Args, calls
 * StoreRegistry for the caller's window label and turns the answer into JSON. Changes go through
 * the registry, so that auto-saving handles schedule a write. Reads go straight to the store that
 * store_of finds, and store_of throws for a handle the window does not hold.
 */
#include "plugins/store/store_commands.hpp"

namespace parvel {
namespace {

using Label = const std::string&;

// Every command but load and get_store names its store by the resource id that a load answered.
std::uint64_t rid_of(const Args& args) {
    return args.unsigned_integer("rid");
}

// Copies the store's keys into a JSON array, in the order keys() gives them.
Json keys_of(const KvStore& store) {
    Json out = Json::array();
    for (auto& key : store.keys()) out.push_back(std::move(key));
    return out;
}

std::vector<StoreCommand> make_commands() {
    return {
        {"load",
         [](StoreRegistry& s, Args& a, Label label) -> Json {
             const std::string path = a.text("path");
             const bool auto_save = a.boolean("autoSave");
             // Answers the new handle's id. The same path loaded twice gives two handles on one
             // in-memory store.
             return s.load(label, path, auto_save);
         }},
        {"get_store",
         [](StoreRegistry& s, Args& a, Label label) -> Json {
             auto rid = s.loaded(label, a.text("path"));
             // Null when the window holds no handle on the path; this is not an error, though a
             // refused path still throws.
             return rid ? Json(*rid) : Json(nullptr);
         }},
        {"get",
         [](StoreRegistry& s, Args& a, Label label) -> Json {
             const auto rid = rid_of(a);
             const std::string key = a.text("key");
             auto value = s.store_of(label, rid)->get(key);
             // Answers a two-element array [value, found]. A missing key gives [null, false],
             // which sets it apart from a key holding null, which gives [null, true].
             return value ? Json::array({std::move(*value), true}) : Json::array({nullptr, false});
         }},
        {"set",
         [](StoreRegistry& s, Args& a, Label label) -> Json {
             const auto rid = rid_of(a);
             const std::string key = a.text("key");
             // A missing value argument is stored as JSON null.
             Json value = a.optional_json("value").value_or(nullptr);
             s.set(label, rid, key, std::move(value));
             return nullptr;
         }},
        {"get_with_revision",
         [](StoreRegistry& s, Args& a, Label label) -> Json {
             const auto rid = rid_of(a);
             const std::string key = a.text("key");
             auto found = s.store_of(label, rid)->get_with_revision(key);
             const bool exists = found.value.has_value();
             // A missing key answers value null and exists false, with the revision that
             // get_with_revision reported.
             return Json{{"value", exists ? std::move(*found.value) : Json(nullptr)},
                         {"exists", exists},
                         {"revision", found.revision}};
         }},
        {"set_if_revision",
         [](StoreRegistry& s, Args& a, Label label) -> Json {
             const auto rid = rid_of(a);
             const std::string key = a.text("key");
             Json value = a.optional_json("value").value_or(nullptr);
             // The store decides from expectedRevision whether to write. When ok is false nothing
             // changed and no autosave is scheduled.
             const auto expected = a.unsigned_integer("expectedRevision");
             const auto result = s.set_if_revision(label, rid, key, std::move(value), expected);
             return Json{{"ok", result.ok}, {"revision", result.revision}};
         }},
        {"has",
         [](StoreRegistry& s, Args& a, Label label) -> Json {
             const auto rid = rid_of(a);
             return s.store_of(label, rid)->has(a.text("key"));
         }},
        {"delete",
         [](StoreRegistry& s, Args& a, Label label) -> Json {
             const auto rid = rid_of(a);
             // Answers whether the key existed. Deleting a missing key schedules no save.
             return s.erase(label, rid, a.text("key"));
         }},
        {"clear",
         [](StoreRegistry& s, Args& a, Label label) -> Json {
             s.clear(label, rid_of(a));
             return nullptr;
         }},
        // Stores have no defaults to go back to: a reset empties the store.
        {"reset",
         [](StoreRegistry& s, Args& a, Label label) -> Json {
             s.clear(label, rid_of(a));
             return nullptr;
         }},
        {"keys",
         [](StoreRegistry& s, Args& a, Label label) -> Json {
             return keys_of(*s.store_of(label, rid_of(a)));
         }},
        {"values",
         [](StoreRegistry& s, Args& a, Label label) -> Json {
             return s.store_of(label, rid_of(a))->values();
         }},
        {"entries",
         [](StoreRegistry& s, Args& a, Label label) -> Json {
             return s.store_of(label, rid_of(a))->entries();
         }},
        {"length",
         [](StoreRegistry& s, Args& a, Label label) -> Json {
             return s.store_of(label, rid_of(a))->length();
         }},
        {"save",
         [](StoreRegistry& s, Args& a, Label label) -> Json {
             s.save(label, rid_of(a));
             return nullptr;
         }},
        {"reload",
         [](StoreRegistry& s, Args& a, Label label) -> Json {
             s.reload(label, rid_of(a));
             return nullptr;
         }},
        {"close",
         [](StoreRegistry& s, Args& a, Label label) -> Json {
             // Closing the last handle on a path flushes the store and drops it from memory. An id
             // the window does not hold is an error.
             s.close(label, rid_of(a));
             return nullptr;
         }},
    };
}

}  // namespace

// Never destroyed: a call that a worker takes up while the process ends still finds its command.
const std::vector<StoreCommand>& store_commands() {
    // A function-local static, so it is built once and thread-safely on the first call.
    static const auto* commands = new std::vector<StoreCommand>(make_commands());
    return *commands;
}

}  // namespace parvel
