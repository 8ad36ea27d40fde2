/*
 * Reads and writes current.json. Reading loads the whole file and checks it for UTF-8 and nesting
 * depth. It then parses with a callback that flags repeated known top-level keys, checks each
 * key's type, and requires the executable built from the record to be a regular file. Writing
 * serializes the record to an exclusively created temporary file, then syncs, closes and renames
 * it over current.json. The temporary is removed on any failure after creation.
 */
#include "agent/install_record.hpp"

#include <fstream>
#include <iterator>
#include <set>
#include <system_error>

#include "kit/json_depth.hpp"
#include "kit/os_error.hpp"
#include "platform/temp_file.hpp"
#include "kit/text.hpp"
#include "platform/output_file.hpp"

namespace parvel {
namespace fs = std::filesystem;

namespace {

std::optional<std::string> read_whole_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    // A missing or unopenable file reads as no record.
    if (!in) return std::nullopt;
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // bad() marks a read error; reaching end of file only sets eof, which is expected here.
    if (in.bad()) return std::nullopt;
    return text;
}

// Parses the record strictly: one JSON object with the three keys, each once and of its type.
std::optional<Current> parse_current(const std::string& text) {
    // Text failing either check never reaches the parser.
    if (!is_valid_utf8(text) || json_too_deep(text)) return std::nullopt;
    static const std::set<std::string> kKeys = {"version", "dir", "installed_at_ms"};
    std::set<std::string> seen;
    bool repeated = false;
    auto note_keys = [&](int depth, Json::parse_event_t event, Json& parsed) {
        // Depth 1 holds the top-level object's keys, so nested keys are ignored.
        // {"version":"a","version":"b"} sets repeated; unknown keys may repeat freely.
        if (event == Json::parse_event_t::key && depth == 1) {
            const std::string key = parsed.get<std::string>();
            if (kKeys.contains(key) && !seen.insert(key).second) repeated = true;
        }
        return true;
    };
    // With allow_exceptions false, invalid JSON comes back as a discarded value instead of
    // throwing.
    const Json value = Json::parse(text, note_keys, /*allow_exceptions=*/false);
    if (value.is_discarded() || repeated || !value.is_object()) return std::nullopt;

    const auto version = value.find("version");
    const auto dir = value.find("dir");
    const auto installed = value.find("installed_at_ms");
    if (version == value.end() || !version->is_string()) return std::nullopt;
    if (dir == value.end() || !dir->is_string()) return std::nullopt;
    // Only an unsigned integer passes; a negative or fractional number is rejected.
    if (installed == value.end() || !installed->is_number_unsigned()) return std::nullopt;
    return Current{version->get<std::string>(), dir->get<std::string>(),
                   installed->get<std::uint64_t>()};
}

}  // namespace

std::optional<InstalledAgent> read_current(const AgentPaths& paths) {
    const auto text = read_whole_file(paths.current);
    if (!text) return std::nullopt;
    auto record = parse_current(*text);
    if (!record) return std::nullopt;
    // dir is joined under root. For example, "app-1.2.0" gives <root>/app-1.2.0/ followed by
    // agent_exe_name().
    fs::path executable = paths.root / record->dir / agent_exe_name();
    std::error_code ec;
    // The error_code form makes an unreadable path count as not installed instead of throwing.
    if (!fs::is_regular_file(executable, ec)) return std::nullopt;
    return InstalledAgent{std::move(*record), std::move(executable)};
}

Json serialize_current(const Current& record) {
    Json json = Json::object();
    json["version"] = record.version;
    json["dir"] = record.dir;
    json["installed_at_ms"] = record.installed_at_ms;
    return json;
}

std::optional<std::string> write_current(const AgentPaths& paths, const Current& record) {
    const std::string text = to_json_text(serialize_current(record));
    // The temporary lies in the same folder as the record, so the rename stays on one file system.
    const fs::path temp = paths.root / (paths.current.filename().string() + platform::temp_suffix());
    // Exclusive creation fails if the name exists. That error returns without discard, leaving the
    // existing file untouched.
    auto file = platform::OutputFile::create(temp, platform::OutputFile::Open::Exclusive);
    if (!file) return file.error();

    auto discard = [&](std::string cause) -> std::optional<std::string> {
        std::error_code ignored;
        fs::remove(temp, ignored);
        return cause;
    };
    const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    if (auto error = file->write(bytes)) return discard(*error);
    if (auto error = file->sync()) return discard(*error);
    if (auto error = file->close()) return discard(*error);
    std::error_code ec;
    fs::rename(temp, paths.current, ec);
    if (ec) return discard(os_error_text(ec));
    return std::nullopt;
}

}  // namespace parvel
