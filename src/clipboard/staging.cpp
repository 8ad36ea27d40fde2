/*
 * Stages files under display names. display_name_of turns a file's given name, or else its source
 * stem, into a cleaned stem plus the source extension. free_path finds the first unused numbered
 * name in the staging folder, and stage_one hard-links or copies the source there.
 * stage_clipboard_files wipes the folder first, so names from an earlier hand-over never count as
 * clashes, and it returns one path per file in order. Name lengths are measured in code points,
 * which code_points and utf8_of derive by way of UTF-16.
 */
#include "clipboard/staging.hpp"

#include <array>
#include <filesystem>
#include <system_error>

#include "clipboard/diagnostics.hpp"
#include "clipboard/messages.hpp"
#include "clipboard/payload_format.hpp"
#include "kit/os_error.hpp"
#include "kit/text.hpp"
#include "platform/clipboard_blocks.hpp"

namespace parvel {
namespace fs = std::filesystem;

namespace {

constexpr std::size_t kMaxStemChars = 100;
// Clash numbers run from 1 to this value: "a.txt", then "a (2).txt", up to "a (1000).txt". A file
// that finds all of these taken is not staged.
constexpr int kLastClashNumber = 1000;
// These characters, and every control character below 0x20, are replaced by '_'.
constexpr std::u32string_view kForbidden = U"\"*/:<>?\\|";

std::u32string code_points(std::string_view utf8) {
    const std::u16string units = platform::utf16_of(utf8);
    std::u32string out;
    for (std::size_t i = 0; i < units.size(); ++i) {
        const char16_t u = units[i];
        // A high surrogate is taken together with the unit after it. For example, D83D DE00 gives
        // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. A high surrogate in the last position passes
        // through alone.
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size()) {
            out += 0x10000 + ((char32_t(u) - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            ++i;
        } else {
            out += u;
        }
    }
    return out;
}

std::string utf8_of(std::u32string_view cps) {
    std::u16string units;
    for (char32_t cp : cps) {
        // Code points from 0x10000 up are split back into a surrogate pair, which is the inverse
        // of code_points.
        if (cp >= 0x10000) {
            units += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
            units += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            units += static_cast<char16_t>(cp);
        }
    }
    return platform::utf8_of(units);
}

// The path's last component, ignoring trailing separators and "." parts; none for a path that
// ends in ".." or has no component.
std::optional<std::string> last_component(std::string_view path) {
    std::optional<std::string> last;
    while (!path.empty()) {
        const auto slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        // Because the split is on '/' only, a trailing separator yields an empty part, which is
        // skipped just like "." is. For example, "a/b/./" gives "b".
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        if (!part.empty() && part != ".") last = std::string(part);
    }
    if (last == "..") return std::nullopt;
    return last;
}

// The text after the component's last dot, unless that dot comes first or last.
std::optional<std::string> extension_of(std::string_view component) {
    const auto dot = component.rfind('.');
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == component.size())
        return std::nullopt;
    return std::string(component.substr(dot + 1));
}

// A leading dot, as in ".bashrc", makes the whole component the stem; this matches extension_of,
// which gives no extension for such a name.
std::string stem_of(std::string_view component) {
    const auto dot = component.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return std::string(component);
    return std::string(component.substr(0, dot));
}

std::string without_extension(std::string name, const std::optional<std::string>& extension) {
    if (!extension) return name;
    // The match ignores case. For example, the given name "Photo.JPG" with extension "jpg" loses
    // its last four code points, leaving "Photo".
    const std::string suffix = "." + to_lower_unicode(*extension);
    if (!to_lower_unicode(name).ends_with(suffix)) return name;
    std::u32string chars = code_points(name);
    chars.resize(chars.size() - std::min(chars.size(), code_points(suffix).size()));
    return utf8_of(chars);
}

std::string cleaned(std::string_view name) {
    std::u32string chars = code_points(name);
    for (char32_t& c : chars) {
        if (c < 0x20 || kForbidden.find(c) != std::u32string_view::npos) c = U'_';
    }
    // Blanks are trimmed first, and then trailing dots and spaces are stripped, so "report. . "
    // becomes "report".
    std::string text(trim_unicode_ws(utf8_of(chars)));
    while (!text.empty() && (text.back() == '.' || text.back() == ' ')) text.pop_back();
    return text;
}

bool is_reserved_device_name(std::string_view name) {
    // The check ignores ASCII case and compares whole names only: "con" and "com1" match, while
    // "console" and "COM0" do not.
    static constexpr std::array<std::string_view, 4> kPlain = {"CON", "PRN", "AUX", "NUL"};
    const std::string upper = [&] {
        std::string s(name);
        for (char& c : s) {
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        }
        return s;
    }();
    for (auto reserved : kPlain) {
        if (upper == reserved) return true;
    }
    return upper.size() == 4 && (upper.starts_with("COM") || upper.starts_with("LPT")) &&
           upper[3] >= '1' && upper[3] <= '9';
}

std::string first_chars(std::string_view text, std::size_t count) {
    std::u32string chars = code_points(text);
    // Text already within the limit is returned unchanged, which skips the round trip through
    // UTF-16.
    if (chars.size() <= count) return std::string(text);
    chars.resize(count);
    return utf8_of(chars);
}

// The first name in the staging folder under which nothing exists.
std::optional<fs::path> free_path(const fs::path& dir, const DisplayName& name) {
    // An exists check that errors also counts as free, which leaves the outcome to the link or
    // copy that follows.
    for (int n = 1; n <= kLastClashNumber; ++n) {
        fs::path candidate = dir / name.file_name(n);
        std::error_code ec;
        if (!fs::exists(candidate, ec)) return candidate;
    }
    return std::nullopt;
}

// Links or copies the source to the free path; the path handed over.
std::string stage_one(const ClipboardFile& file, const fs::path& target) {
    std::error_code link_error;
    // A hard link is tried first. It shares the stored file's contents rather than duplicating
    // them, and needs the source and the staging folder on one volume.
    fs::create_hard_link(fs::path(file.path), target, link_error);
    if (!link_error) return utf8_lossy(target.string());
    std::error_code copy_error;
    fs::copy_file(fs::path(file.path), target, fs::copy_options::none, copy_error);
    if (!copy_error) return utf8_lossy(target.string());
    // When the target already exists, the file there was not made by this call and is left alone.
    // Any other copy failure may have left a partial file, which is removed.
    if (copy_error != std::errc::file_exists) {
        std::error_code ignored;
        fs::remove(target, ignored);  // a copy cut short
    }
    print_clipboard_line(clipboard_text::staging_failed_line(os_error_text(link_error),
                                                             os_error_text(copy_error), file.path));
    // After both errors are printed, the source path is handed over in place of a staged one.
    return file.path;
}

}  // namespace

std::string DisplayName::file_name(int clash_number) const {
    std::string name = stem;
    // Clash number 1 adds nothing, so the first file keeps the plain name; clash number 3 gives
    // "stem (3).ext".
    if (clash_number > 1) name += " (" + std::to_string(clash_number) + ")";
    if (extension) name += "." + *extension;
    return name;
}

DisplayName display_name_of(const ClipboardFile& file) {
    const auto component = last_component(file.path);
    // The extension always comes from the source path, never from the given name.
    auto extension = component ? extension_of(*component) : std::nullopt;

    std::string stem =
        cleaned(without_extension(std::string(trim_unicode_ws(file.name.value_or(""))), extension));
    if (is_reserved_device_name(stem)) stem = "_" + stem;
    // An empty result falls back to the source stem, which is neither cleaned nor checked against
    // device names, or to "file" when the path has no usable component.
    if (stem.empty()) stem = component ? stem_of(*component) : "file";
    return DisplayName{first_chars(stem, kMaxStemChars), std::move(extension)};
}

std::vector<std::string> stage_clipboard_files(const ShellApi& shell,
                                               const std::vector<ClipboardFile>& files) {
    // The untouched source paths are the result whenever the staging folder cannot be found or
    // prepared.
    std::vector<std::string> sources;
    for (const auto& file : files) sources.push_back(file.path);

    const auto dir = clipboard_stage_dir(shell);
    if (!dir) return sources;
    std::error_code ec;
    // Any error from the removal is replaced by the result of create_directories, and only that
    // result decides whether staging goes on.
    fs::remove_all(*dir, ec);
    fs::create_directories(*dir, ec);
    if (ec) return sources;

    std::vector<std::string> staged;
    for (const auto& file : files) {
        // With every clash number taken the file goes over under its own path: writing into an
        // existing staged file could change a stored file it is linked to.
        const auto target = free_path(*dir, display_name_of(file));
        staged.push_back(target ? stage_one(file, *target) : file.path);
    }
    return staged;
}

}  // namespace parvel
