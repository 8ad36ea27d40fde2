/*
 * Keeps one JSON record per stored audio digest in the workflow's "audio" folder, holding its
 * duration, sample rate and drawn peaks. The write command parses the record from its arguments,
 * checks the workflow id and digest, creates the folder and replaces the file through a renamed
 * temporary file. The read command returns null when no file exists; otherwise it reads the file
 * as UTF-8, refuses duplicated top-level keys and passes it through the same parser before sending
 * it back. Both directions share audio_waveform_from_json and audio_waveform_json, so a record
 * read back has the same shape as one written.
 */
#include "media/audio/waveform_cache.hpp"

#include <charconv>
#include <cmath>
#include <limits>
#include <set>
#include <system_error>

#include "kit/json_reader.hpp"
#include "kit/digest.hpp"
#include "kit/os_error.hpp"
#include "platform/temp_file.hpp"
#include "kit/text.hpp"
#include "workflow/workflow.hpp"
#include "platform/files.hpp"

namespace parvel {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kBadMd5 = "非法的 md5";
constexpr std::string_view kFolderFailed = "创建音频目录失败";
constexpr std::string_view kWriteFailed = "写入音波文件失败";
constexpr std::string_view kReadFailed = "读取音波文件失败";
constexpr std::string_view kParseFailed = "解析音波文件失败: ";
constexpr std::string_view kNotUtf8 = "stream did not contain valid UTF-8";

constexpr size_t kReadChunk = 64 * 1024;

// The field names passed to RecordReader, in the order the header's array form of a record uses.
const std::vector<std::string_view> kFields = {"md5", "duration", "sampleRate", "peaks"};

std::string type_error(const Json& value, std::string_view expected) {
    return "invalid type: " + describe_json_value(value) + ", expected " + std::string(expected);
}

// Takes any JSON integer from 0 to 4294967295. The unsigned test comes first because a
// non-negative integer also passes the integer test. A negative or larger value fails with the
// value shown: 4294967296 gives "invalid value: integer `4294967296`, expected u32" after the
// prefix. Floats and other types fail with a type error.
std::uint32_t read_sample_rate(const Json& v, const std::string& prefix) {
    const auto too_big = [&](const std::string& shown) {
        fail(prefix + "invalid value: integer `" + shown + "`, expected u32");
    };
    if (v.is_number_unsigned()) {
        const auto n = v.get<std::uint64_t>();
        if (n > std::numeric_limits<std::uint32_t>::max()) too_big(std::to_string(n));
        return static_cast<std::uint32_t>(n);
    }
    if (v.is_number_integer()) {
        const auto n = v.get<std::int64_t>();
        if (n < 0 || n > std::numeric_limits<std::uint32_t>::max()) too_big(std::to_string(n));
        return static_cast<std::uint32_t>(n);
    }
    fail(prefix + type_error(v, "u32"));
}

// A double beyond float range becomes infinite when cast. It is held at the largest finite float
// of its sign, so 1e39 reads as about 3.4028235e38 and -1e39 as its negative.
float to_peak(double value) {
    constexpr float kMax = std::numeric_limits<float>::max();
    const auto peak = static_cast<float>(value);
    if (std::isinf(peak)) return std::signbit(peak) ? -kMax : kMax;
    return peak;
}

std::vector<float> read_peaks(const Json& v, const std::string& prefix) {
    if (!v.is_array()) fail(prefix + type_error(v, "a sequence"));
    std::vector<float> peaks;
    peaks.reserve(v.size());
    for (const auto& item : v) {
        // Any JSON number is accepted, integers included, and goes through double before becoming
        // a float.
        if (!item.is_number()) fail(prefix + type_error(item, "f32"));
        peaks.push_back(to_peak(item.get<double>()));
    }
    return peaks;
}

// The double whose shortest form is the float's shortest form, so that a JSON writer of doubles
// writes the peak as a float writer would ("0.1", not "0.10000000149011612").
double peak_as_double(float peak) {
    // For 0.1f, to_chars writes "0.1" and from_chars reads it back as the double 0.1; 32 bytes
    // hold any shortest float text.
    char buf[32];
    const auto written = std::to_chars(buf, buf + sizeof buf, peak);
    double value = 0;
    std::from_chars(buf, written.ptr, value);
    return value;
}

// A cache file may not name a field twice; the JSON reader alone would keep the last one.
Json parse_cache_text(const std::string& text) {
    std::set<std::string> seen;
    // A key event at depth 1 is a key of the top-level record; nested keys are not checked.
    // Returning true keeps every element, so only a duplicate changes the outcome.
    auto no_duplicates = [&seen](int depth, Json::parse_event_t event, Json& parsed) {
        if (event == Json::parse_event_t::key && depth == 1 &&
            !seen.insert(parsed.get<std::string>()).second) {
            fail(std::string(kParseFailed) + "duplicate field `" + parsed.get<std::string>() + "`");
        }
        return true;
    };
    auto value = read_json(text, no_duplicates);
    if (!value) fail(std::string(kParseFailed) + value.error());
    return std::move(*value);
}

std::string read_text_file(const fs::path& path) {
    std::string text;
    // Collects the whole file in 64 KiB pieces. Invalid UTF-8 is refused before parsing, with its
    // own cause.
    const auto read = platform::read_file_in_chunks(path, kReadChunk, [&text](auto piece) {
        text.append(reinterpret_cast<const char*>(piece.data()), piece.size());
    });
    if (!read) fail(with_cause(kReadFailed, read.error()));
    if (!is_valid_utf8(text)) fail(with_cause(kReadFailed, kNotUtf8));
    return text;
}

void write_cache_file(const fs::path& folder, const fs::path& target, const std::string& text) {
    // Written aside and renamed, so the cache file is always whole. The temporary name starts with
    // a dot and carries no digest: no listing of stored audio takes it for one.
    platform::TempFile temp = platform::TempFile::create(folder, "", "", kWriteFailed);
    if (!platform::write_all(temp.fd(), text.data(), text.size())) {
        fail(with_cause(kWriteFailed, last_os_error()));
    }
    // The file is closed before the rename. fs::rename replaces an existing cache file, so saving
    // a waveform again overwrites the old record.
    temp.close(kWriteFailed);
    std::error_code ec;
    fs::rename(temp.path(), target, ec);
    if (ec) fail(with_cause(kWriteFailed, os_error_text(ec)));
    // keep is reached only after a successful rename; any earlier failure leaves the temporary
    // file to its destructor.
    temp.keep();
}

void require_md5(const std::string& md5) {
    if (!is_md5_hex(md5)) fail(std::string(kBadMd5));
}

fs::path cache_folder(const ShellApi& shell, const std::string& workflow_id) {
    return workflow_dir(shell, workflow_id) / "audio";
}

// Stored names are lower-case digests, and this file system tells case apart.
fs::path cache_path(const fs::path& folder, const std::string& md5) {
    // An upper-case digest and its lower-case form name the same cache file.
    return folder / (ascii_lower(md5) + ".json");
}

Reply write_audio_waveform(CommandCall& call) {
    const std::string workflow_id = call.args.text("workflowId");
    const Json value = call.args.json("waveform");
    // The waveform is parsed before the id checks, so a malformed waveform fails first. Its error
    // prefix names the command that was called.
    const AudioWaveform waveform = audio_waveform_from_json(
        value, "invalid args `waveform` for command `" + call.name + "`: ");
    require_workflow_id(workflow_id);
    require_md5(waveform.md5);

    const fs::path folder = cache_folder(call.shell, workflow_id);
    std::error_code ec;
    fs::create_directory(folder, ec);  // in the workflow's folder, which must exist
    if (ec) fail(with_cause(kFolderFailed, os_error_text(ec)));
    // The file name comes from the md5 inside the waveform record itself.
    write_cache_file(folder, cache_path(folder, waveform.md5), audio_waveform_to_json(waveform));
    return Json(nullptr);
}

Reply read_audio_waveform(CommandCall& call) {
    const std::string workflow_id = call.args.text("workflowId");
    const std::string md5 = call.args.text("md5");
    require_workflow_id(workflow_id);
    require_md5(md5);

    const fs::path path = cache_path(cache_folder(call.shell, workflow_id), md5);
    std::error_code ec;
    // A missing file, or a status that cannot be read, means there is no cached waveform. The
    // reply is null rather than a failure.
    if (!fs::exists(fs::status(path, ec)) || ec) return Json(nullptr);
    const Json value = parse_cache_text(read_text_file(path));
    // The record is serialised again, so extra keys are dropped and the reply always holds the
    // four fields.
    return audio_waveform_json(audio_waveform_from_json(value, std::string(kParseFailed)));
}

}  // namespace

AudioWaveform audio_waveform_from_json(const Json& value, const std::string& error_prefix) {
    // RecordReader reads md5 and duration. sampleRate and peaks are taken raw so that the range
    // and type checks here produce their own messages.
    const RecordReader record(value, kFields, error_prefix);
    AudioWaveform waveform;
    waveform.md5 = record.text("md5");
    waveform.duration = record.number("duration");
    const Json* rate = record.raw("sampleRate");
    if (rate == nullptr) fail(error_prefix + "missing field `sampleRate`");
    waveform.sample_rate = read_sample_rate(*rate, error_prefix);
    const Json* peaks = record.raw("peaks");
    if (peaks == nullptr) fail(error_prefix + "missing field `peaks`");
    waveform.peaks = read_peaks(*peaks, error_prefix);
    return waveform;
}

Json audio_waveform_json(const AudioWaveform& waveform) {
    Json peaks = Json::array();
    // Each peak goes out as the double of its shortest float text, so 0.1f is written as 0.1.
    for (float peak : waveform.peaks) peaks.push_back(peak_as_double(peak));
    Json out = Json::object();
    out["md5"] = waveform.md5;
    out["duration"] = waveform.duration;
    out["sampleRate"] = waveform.sample_rate;
    out["peaks"] = std::move(peaks);
    return out;
}

std::string audio_waveform_to_json(const AudioWaveform& waveform) {
    return to_json_text(audio_waveform_json(waveform));
}

std::vector<CommandEntry> waveform_commands() {
    return {
        {"write_audio_waveform", RunMode::Inline, write_audio_waveform},
        {"read_audio_waveform", RunMode::AtOnce, read_audio_waveform},
    };
}

}  // namespace parvel
