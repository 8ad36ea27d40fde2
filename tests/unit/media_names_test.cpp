/*
 * Table tests for the naming helpers: the extension and last component of an imported path, the
 * extension picked for saved bytes of each media kind, the display name built from a given name,
 * and an image extension derived from an HTTP content type. Each table puts input and expected
 * output side by side. A refusal appears as the CommandError text with the prefix that
 * ext_or_error adds, so refused and accepted inputs fit in the same column.
 */
#include "media/media_names.hpp"

#include <gtest/gtest.h>

#include "media/image/image_store.hpp"
#include "media/media_kind.hpp"
#include "kit/error.hpp"

namespace parvel {
namespace {

// The extension is lowercased and taken after the last dot. A name with no dot, a name that starts
// with its only dot, or one ending in a dot gets the default. Backslashes separate components, a
// trailing slash or "." is skipped, and ".." yields an empty name.
TEST(MediaNames, ExtensionAndNameOfAnImportedPath) {
    struct Case {
        const char* path;
        const char* ext;  // with default "mp4"
        const char* name;
    };
    const Case cases[] = {
        {"/in/Intro.MP4", "mp4", "Intro.MP4"},
        {"/in/cover.JPEG", "jpeg", "cover.JPEG"},
        {"/in/a.tar.GZ", "gz", "a.tar.GZ"},
        {"/in/noext", "mp4", "noext"},
        {"/in/.png", "mp4", ".png"},
        {"/in/ends.", "mp4", "ends."},
        {"C:\\Users\\me\\clip.MOV", "mov", "clip.MOV"},
        {"/in/dir.d/file", "mp4", "file"},
        {"/in/Straße.ÄVI", "ävi", "Straße.ÄVI"},
        {"/in/trailing/", "mp4", "trailing"},
        {"/in/x.webm/.", "webm", "x.webm"},
        {"/in/..", "mp4", ""},
        {"", "mp4", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(extension_of_path(c.path, "mp4"), c.ext) << c.path;
        EXPECT_EQ(last_name_component(c.path), c.name) << c.path;
    }
}

// Turns the CommandError from bytes_extension into an "error: " string, so a refusal can be
// compared like any extension.
std::string ext_or_error(const MediaKind& kind, std::string_view wished) {
    try {
        return bytes_extension(kind, wished);
    } catch (const CommandError& e) {
        return std::string("error: ") + e.what();
    }
}

// An empty wish gives the kind's default (png, m4a, mp4). Dots are trimmed and case is folded.
// Image and audio also trim blanks, including Unicode ones, while video refuses them. A wish of
// only dots gives an empty extension for image and audio but mp4 for video. Separators, inner dots
// and non-ASCII letters are refused for every kind.
TEST(MediaNames, ByteSaverExtensions) {
    struct Case {
        const char* wished;
        const char* image;
        const char* audio;
        const char* video;
    };
    // The refusal text is compared verbatim, so changing the message in the code means changing it
    // here too.
    const std::string refused = "error: 非法的扩展名";
    const Case cases[] = {
        {"", "png", "m4a", "mp4"},
        {".PNG", "png", "png", "png"},
        {"..png", "png", "png", "png"},
        {" png ", "png", "png", refused.c_str()},
        {"\u3000webp\u00a0", "webp", "webp", refused.c_str()},  // Unicode blanks
        {"   ", "png", "m4a", refused.c_str()},
        {".", "", "", "mp4"},
        {"..", "", "", "mp4"},
        {"MP3", "mp3", "mp3", "mp3"},
        {"../x", refused.c_str(), refused.c_str(), refused.c_str()},
        {"a/b", refused.c_str(), refused.c_str(), refused.c_str()},
        {"a\\b", refused.c_str(), refused.c_str(), refused.c_str()},
        {"tar.gz", refused.c_str(), refused.c_str(), refused.c_str()},
        {"mp4\n", "mp4", "mp4", refused.c_str()},
        {"ä", refused.c_str(), refused.c_str(), refused.c_str()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ext_or_error(media_kind(MediaKindId::Image), c.wished), c.image) << "[" << c.wished << "]";
        EXPECT_EQ(ext_or_error(media_kind(MediaKindId::Audio), c.wished), c.audio) << "[" << c.wished << "]";
        EXPECT_EQ(ext_or_error(media_kind(MediaKindId::Video), c.wished), c.video) << "[" << c.wished << "]";
    }
}

// A name that already ends in "." plus the extension, in any case, is kept. Any other name gets
// the extension appended, so "cover.jpg" with png becomes "cover.jpg.png". An empty name uses the
// stem, and an empty extension leaves a trailing dot.
TEST(MediaNames, ByteSaverDisplayNames) {
    struct Case {
        const char* name;
        const char* ext;
        const char* stem;
        const char* shown;
    };
    const Case cases[] = {
        {"Cover.PNG", "png", "generated", "Cover.PNG"},
        {"cover", "png", "generated", "cover.png"},
        {"cover.jpg", "png", "generated", "cover.jpg.png"},
        {"png", "png", "generated", "png.png"},
        {"", "png", "generated", "generated.png"},
        {"", "mp4", "clip", "clip.mp4"},
        {" ", "mp4", "clip", " .mp4"},
        {"", "", "generated", "generated."},
        {"片头.MP4", "mp4", "clip", "片头.MP4"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(bytes_display_name(c.name, c.ext, c.stem), c.shown) << c.name;
    }
}

// Case, parameters after ';' and surrounding blanks are ignored. An "x-" prefix is dropped
// ("x-icon" gives "icon") and both jpeg spellings map to jpg, while "+xml" is cut from svg.
// Subtypes such as a single letter, "abcdef", non-ASCII or control bytes give none.
TEST(MediaNames, ImageExtensionFromContentType) {
    struct Case {
        const char* content_type;
        const char* ext;  // "" for none
    };
    const Case cases[] = {
        {"image/png", "png"},
        {"image/jpeg", "jpg"},
        {"IMAGE/JPEG; q=1", "jpg"},
        {"  image/webp  ", "webp"},
        {"image/svg+xml", "svg"},
        {"image/x-icon", "icon"},
        {"image/x-jpeg", "jpg"},
        {"image/pjpeg", "pjpeg"},
        {"image/vnd.microsoft.icon", ""},
        {"image/x-ms-bmp", ""},
        {"image/", ""},
        {"image/x-", ""},
        {"image/a", ""},
        {"image/abcdef", ""},
        {"application/octet-stream", ""},
        {"", ""},
        {"image/pn\xc3\xa9", ""},
        {"image/png\x01", ""},
    };
    for (const auto& c : cases) {
        // value_or("") turns "no extension" into the table's empty string.
        EXPECT_EQ(image_ext_from_content_type(c.content_type).value_or(""), c.ext)
            << c.content_type;
    }
}

}  // namespace
}  // namespace parvel
