/*
 * Puts a copied-nodes payload on the clipboard by trying tiers from richest to plainest: payload
 * only when asked, an image, the video, audio and text files, inline text, and a file list. When
 * none of these works, the payload file itself goes on as a bare file drop. Every tier goes
 * through place_with_payload, which registers the payload format and builds any drop before
 * set_clipboard_formats runs. A failure in those earlier steps therefore leaves the clipboard
 * unemptied. Tier outcomes are printed as lines; the job fails only when the payload file cannot
 * be written or the last tier fails.
 */
#include "clipboard/write_payload.hpp"

#include <array>
#include <filesystem>

#include "clipboard/bitmap.hpp"
#include "clipboard/diagnostics.hpp"
#include "clipboard/messages.hpp"
#include "clipboard/payload_format.hpp"
#include "clipboard/place_formats.hpp"
#include "clipboard/staging.hpp"
#include "kit/error.hpp"
#include "kit/os_error.hpp"
#include "kit/text.hpp"
#include "platform/clipboard_blocks.hpp"
#include "platform/overwrite_file.hpp"

namespace parvel {
namespace fs = std::filesystem;
namespace text = clipboard_text;
using platform::Clipboard;

namespace {

// Written in place: the file is a convenience copy that the next write replaces anyway.
void write_payload_file(const fs::path& path, const std::string& json) {
    if (path.has_parent_path()) {
        std::error_code ec;
        fs::create_directories(path.parent_path(), ec);
        if (ec) fail(with_cause(text::kCreateFolderFailed, os_error_text(ec)));
    }
    if (auto cause = platform::overwrite_file(path, json)) {
        fail(with_cause(text::kWritePayloadFailed, *cause));
    }
}

bool is_given(const std::optional<ClipboardFile>& file) {
    // A file whose path is blank counts as not given, and its tier is skipped.
    return file && !trim_unicode_ws(file->path).empty();
}

// Prints the tier's outcome; true when the tier placed its formats.
bool tier_done(const Status& outcome, std::string_view done_line, std::string_view fallback_line) {
    if (outcome) {
        print_clipboard_line(done_line);
        return true;
    }
    // The failure message is appended to the fallback line.
    print_clipboard_line(std::string(fallback_line) + outcome.error());
    return false;
}

std::string first_staged(const ShellApi& shell, const ClipboardFile& file) {
    const auto staged = stage_clipboard_files(shell, {file});
    // stage_clipboard_files returns one path per file, so this is either the staged path or the
    // file's own path.
    return staged.empty() ? file.path : staged.front();
}

// Registers the payload format, builds the file drop if any, and places the formats that
// `formats` lists from them.
template <class Formats>
Status place_with_payload(Clipboard& clipboard, const std::vector<std::string>* drop_paths,
                          Formats&& formats) {
    // If registration or the drop build fails, set_clipboard_formats is never reached, so the
    // clipboard is not emptied.
    auto payload_format = register_payload_format(clipboard);
    if (!payload_format) return Failure{payload_format.error()};
    Bytes drop;
    if (drop_paths != nullptr) {
        auto built = build_dropfiles(*drop_paths);
        if (!built) return Failure{built.error()};
        drop = std::move(built->block);
    }
    // The callback receives the format and the drop block, which is empty when drop_paths is null,
    // and lists the entries. Only the first entry must succeed.
    return set_clipboard_formats(clipboard, formats(*payload_format, std::move(drop)));
}

bool try_payload_only(Clipboard& clipboard, const Bytes& payload) {
    const Status outcome = place_with_payload(clipboard, nullptr, [&](auto payload_format, Bytes) {
        return std::vector<FormatEntry>{{payload_format, payload}};
    });
    return tier_done(outcome, text::kPayloadOnlyDone, text::kPayloadOnlyFallback);
}

bool try_image(const ShellApi& shell, Clipboard& clipboard, const Bytes& payload,
               const ClipboardFile& image) {
    auto dib = image_file_to_dib(image.path);
    // An image that cannot be converted to a DIB is never staged, and the job moves on to the file
    // tiers.
    if (!dib) {
        print_clipboard_line(std::string(text::kBitmapFallback) + dib.error());
        return false;
    }
    const std::string path = first_staged(shell, image);
    return tier_done(write_image_tier(clipboard, payload, std::move(*dib), path), text::kImageDone,
                     text::kImageFallback);
}

void write_payload_file_tier(Clipboard& clipboard, const fs::path& payload_path) {
    // Only the file drop is placed here, and the payload format is not registered. A failure ends
    // the job with that error.
    auto drop = build_dropfiles({utf8_lossy(payload_path.string())});
    if (!drop) fail(drop.error());
    const Status placed =
        set_clipboard_formats(clipboard, {{platform::kFormatFileDrop, std::move(drop->block)}});
    if (!placed) fail(placed.error());
}

struct FileTier {
    // This is a member pointer into PayloadWrite, so the loop in the job can read the video, audio
    // and text file fields with one body.
    std::optional<ClipboardFile> PayloadWrite::*file;
    std::string_view done_line;
    std::string_view fallback_line;
};

// The array order is the fallback order: video, then audio, then the text file.
constexpr std::array<FileTier, 3> kFileTiers = {{
    {&PayloadWrite::video_file, text::kVideoDone, text::kVideoFallback},
    {&PayloadWrite::audio_file, text::kAudioDone, text::kAudioFallback},
    {&PayloadWrite::text_file, text::kTextFileDone, text::kTextFileFallback},
}};

}  // namespace

Status write_image_tier(Clipboard& clipboard, const Bytes& payload, Bytes dib,
                        const std::string& path) {
    const std::vector<std::string> drop_paths = {path};
    // The bitmap comes first and is mandatory; failures of the payload and file drop entries only
    // print a line.
    return place_with_payload(clipboard, &drop_paths, [&](auto payload_format, Bytes drop) {
        return std::vector<FormatEntry>{{platform::kFormatDib, std::move(dib)},
                                        {payload_format, payload},
                                        {platform::kFormatFileDrop, std::move(drop)}};
    });
}

Status write_file_tier(Clipboard& clipboard, const Bytes& payload, const std::string& path) {
    return write_files_tier(clipboard, payload, {path});
}

Status write_text_tier(Clipboard& clipboard, const Bytes& payload, const std::string& value) {
    // The plain text is mandatory, and the payload comes second.
    return place_with_payload(clipboard, nullptr, [&](auto payload_format, Bytes) {
        return std::vector<FormatEntry>{
            {platform::kFormatUnicodeText, platform::unicode_text_block(platform::utf16_of(value))},
            {payload_format, payload}};
    });
}

Status write_files_tier(Clipboard& clipboard, const Bytes& payload,
                        const std::vector<std::string>& paths) {
    return place_with_payload(clipboard, &paths, [&](auto payload_format, Bytes drop) {
        // The drop is mandatory here. An empty path list fails in build_dropfiles before the
        // clipboard is touched.
        return std::vector<FormatEntry>{{platform::kFormatFileDrop, std::move(drop)},
                                        {payload_format, payload}};
    });
}

void write_clipboard_payload_job(const ShellApi& shell, Clipboard& clipboard,
                                 const PayloadWrite& request) {
    const fs::path payload_path = clipboard_payload_path(shell);
    // The payload file is written before any tier runs; if it cannot be written, the whole job
    // fails before the clipboard is touched.
    write_payload_file(payload_path, request.json);
    // The clipboard gets the JSON bytes exactly as they are, with no terminator added.
    const Bytes payload(request.json.begin(), request.json.end());

    // A tier that fails prints its fallback line, and the job goes on to the next tier. The first
    // tier to succeed ends the job.
    if (request.payload_only && try_payload_only(clipboard, payload)) return;
    if (is_given(request.image_file) && try_image(shell, clipboard, payload, *request.image_file)) {
        return;
    }
    for (const auto& tier : kFileTiers) {
        const auto& file = request.*tier.file;
        if (!is_given(file)) continue;
        // Every tier stages again, and staging empties the folder, so a file staged by an earlier
        // failed tier is removed.
        const std::string path = first_staged(shell, *file);
        if (tier_done(write_file_tier(clipboard, payload, path), tier.done_line,
                      tier.fallback_line)) {
            return;
        }
    }
    // Empty inline text is skipped in the same way as absent text.
    if (request.text_value && !request.text_value->empty() &&
        tier_done(write_text_tier(clipboard, payload, *request.text_value), text::kInlineTextDone,
                  text::kInlineTextFallback)) {
        return;
    }
    if (request.files && !request.files->empty()) {
        const auto staged = stage_clipboard_files(shell, *request.files);
        if (tier_done(write_files_tier(clipboard, payload, staged),
                      text::files_done_line(staged.size()), text::kFilesFallback)) {
            return;
        }
    }
    // This is reached only when every tier was either skipped or failed.
    write_payload_file_tier(clipboard, payload_path);
}

std::size_t write_clipboard_file_paths_job(const ShellApi& shell, Clipboard& clipboard,
                                           const std::vector<ClipboardFile>& files) {
    const auto staged = stage_clipboard_files(shell, files);
    // Unstaged files keep their own paths in the drop, and build_dropfiles leaves out blank paths,
    // so the count can be smaller than files.size(). An empty list fails.
    auto drop = build_dropfiles(staged);
    if (!drop) fail(drop.error());
    const Status placed =
        set_clipboard_formats(clipboard, {{platform::kFormatFileDrop, std::move(drop->block)}});
    if (!placed) fail(placed.error());
    return drop->count;
}

}  // namespace parvel
