/*
 * Turns a stored-file record into the JSON object the page receives, and turns paths into UTF-8
 * text with invalid parts replaced.
 */
#include "media/content/content_store.hpp"
#include "kit/text.hpp"

namespace parvel {

Json serialize_saved_media(const SavedMedia& media) {
    Json out = Json::object();
    out["md5"] = media.md5;
    out["ext"] = media.ext;
    out["path"] = media.path;
    out["name"] = media.name;
    out["size"] = media.size;
    return out;
}

std::string path_to_utf8_lossy(const std::filesystem::path& path) {
    return utf8_lossy(path.native());
}

}  // namespace parvel
