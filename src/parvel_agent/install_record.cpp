/*
 * Reads and checks current.json. parse_current requires valid UTF-8 and one JSON object naming
 * version, dir and installed_at_ms exactly once each, with string, string and unsigned-integer
 * types. read_current then builds the executable path and requires a regular file there. Every
 * failure becomes an empty optional.
 */
#include "parvel_agent/install_record.hpp"

#include <fstream>
#include <set>
#include <sstream>
#include <system_error>

#include "kit/json_write.hpp"
#include "kit/text.hpp"

namespace parvel {
namespace fs = std::filesystem;

std::optional<Current> parse_current(std::string_view text) {
    if (!is_valid_utf8(text)) return std::nullopt;
    // nlohmann keeps the last of duplicate keys; the record must name each key once.
    bool duplicate = false;
    std::set<std::string> seen;
    // Only depth-1 keys are tracked, so nested objects may repeat keys. Returning true keeps every
    // element.
    const Json::parser_callback_t track_keys = [&](int depth, Json::parse_event_t event, Json& value) {
        if (event == Json::parse_event_t::key && depth == 1 && !seen.insert(value.get<std::string>()).second) {
            duplicate = true;
        }
        return true;
    };
    // With exceptions disabled, malformed JSON yields a discarded value, which fails the is_object
    // test below.
    const Json value = Json::parse(text.begin(), text.end(), track_keys, false);
    if (duplicate || !value.is_object()) return std::nullopt;
    const auto version = value.find("version");
    const auto dir = value.find("dir");
    const auto installed = value.find("installed_at_ms");
    if (version == value.end() || dir == value.end() || installed == value.end()) return std::nullopt;
    // A negative or fractional installed_at_ms is rejected.
    if (!version->is_string() || !dir->is_string() || !installed->is_number_unsigned()) return std::nullopt;
    return Current{version->get<std::string>(), dir->get<std::string>(), installed->get<std::uint64_t>()};
}

std::optional<InstalledAgent> read_current(const AgentPaths& paths) {
    std::ifstream in(paths.current, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    // An empty file gives empty text, which parse_current rejects.
    if (in.bad()) return std::nullopt;
    auto record = parse_current(text.str());
    if (!record) return std::nullopt;
    fs::path exe = paths.root / fs::path(record->dir) / agent_exe_name();
    std::error_code ec;
    // The error_code overload does not throw. Any error, or anything other than a regular file,
    // reads as not installed.
    if (!fs::is_regular_file(fs::status(exe, ec)) || ec) return std::nullopt;
    return InstalledAgent{std::move(*record), std::move(exe)};
}

}  // namespace parvel
