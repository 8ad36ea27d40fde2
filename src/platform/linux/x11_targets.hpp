#pragma once
// How clipboard formats travel as X11 selection targets. A registered format is a target of its
// own name; files are a list of file:// URIs (also in the GNOME file manager's copy form); the
// bitmap is a BMP file; text is UTF-8, and is read from whichever text target the owner offers.
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clipboard.hpp"

namespace parvel::platform::x11 {

inline constexpr const char* kTargetUriList = "text/uri-list";
inline constexpr const char* kTargetGnomeCopiedFiles = "x-special/gnome-copied-files";
inline constexpr const char* kTargetBmp = "image/bmp";
inline constexpr const char* kTargetUtf8String = "UTF8_STRING";
inline constexpr const char* kTargetPlainUtf8 = "text/plain;charset=utf-8";
inline constexpr const char* kTargetCompoundText = "COMPOUND_TEXT";
inline constexpr const char* kTargetText = "TEXT";
inline constexpr const char* kTargetString = "STRING";
inline constexpr const char* kTargetPlain = "text/plain";

struct Target {
    std::string name;
    ClipboardBytes data;
};

// The targets under which a placed format is offered to other programs. `registered_name` is
// the name of a registered format (unused for standard ones). A format with no X11 form, or a
// block that cannot be expressed in one, gives none.
std::vector<Target> served_targets(ClipboardFormat format,
                                   const std::optional<std::string>& registered_name,
                                   std::span<const std::uint8_t> block);

// The targets asked for, in order, to read a format from the clipboard's owner.
std::vector<std::string> requested_targets(ClipboardFormat format,
                                           const std::optional<std::string>& registered_name);

// Text targets whose reply names its own encoding (STRING is Latin-1, COMPOUND_TEXT switches
// character sets, TEXT may answer as either): what the owner delivers for them is decoded to
// UTF-8 by the selection layer before it reaches `block_from_target`.
bool is_encoded_text_target(std::string_view target);

// The format's block made from what the owner delivered for one of those targets; none when
// it holds nothing the format can carry. Text of "text/plain" names no character set: UTF-8
// when it is valid UTF-8, else Latin-1.
std::optional<ClipboardBytes> block_from_target(ClipboardFormat format, std::string_view target,
                                                std::span<const std::uint8_t> data);

// "file://" and the percent-encoded path; none for a path that is not absolute.
std::optional<std::string> file_uri(std::string_view path);
// The local paths named by file:// URIs, one per line, percent-decoded; comment lines, other
// schemes, other hosts and lines that are not URIs (the "copy" line) are left out.
std::vector<std::string> file_paths_of_uri_lines(std::string_view text);

// A BMP file: the 14-byte file header, then the packed bitmap. None for a block too short to
// hold a bitmap header.
std::optional<ClipboardBytes> bmp_file_of_dib(std::span<const std::uint8_t> dib);

}  // namespace parvel::platform::x11
