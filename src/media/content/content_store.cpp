#include <future>
#include <system_error>

#include "media/content/content_store.hpp"
#include "kit/digest.hpp"
#include "kit/error.hpp"
#include "kit/os_error.hpp"
#include "platform/temp_file.hpp"
#include "platform/files.hpp"

namespace parvel {
namespace fs = std::filesystem;

namespace {

constexpr std::uint64_t kHashWhileWritingFrom = 4u << 20;

// Only the media folder itself is made: its workflow's folder must exist, so that a file landing
// after its project was deleted (a download still running) does not bring the project's folder back.
void create_folder(const fs::path& folder, const StoreMessages& messages) {
    std::error_code ec;
    fs::create_directory(folder, ec);
    if (ec) fail(with_cause(messages.create_folder_failed, os_error_text(ec)));
}

fs::path stored_path(const fs::path& folder, std::string_view md5, std::string_view ext) {
    if (ext.find('/') != std::string_view::npos || ext.find('\0') != std::string_view::npos) {
        fail(std::string(kInvalidExtension));
    }
    std::string name(md5);
    name += '.';
    name += ext;
    return folder / name;
}

std::string temp_name_suffix(std::string_view ext) {
    std::string suffix = ".";
    suffix += ext;
    return suffix;
}

// Moves a finished temporary file to its content name; a present entry wins and the temporary
// file goes when `temp` dies.
bool place(platform::TempFile& temp, const fs::path& target, const StoreMessages& messages) {
    temp.close(messages.save_failed);
    auto placed = platform::place_without_replacing(temp.path(), target);
    if (!placed) fail(with_cause(messages.save_failed, placed.error()));
    if (*placed == platform::Placement::AlreadyPresent) return false;
    temp.keep();
    return true;
}

std::string md5_of(const ContentPieces& content) {
    if (!content.md5.empty()) return content.md5;
    Digest md5(Digest::Kind::Md5);
    for (const auto& piece : content.pieces) md5.update(piece.data(), piece.size());
    return md5.final_hex();
}

}  // namespace

StoredFile store_bytes_by_md5(const fs::path& folder, const ContentPieces& content,
                              std::string_view ext, const StoreMessages& messages) {
    StoredFile stored;
    for (const auto& piece : content.pieces) stored.size += piece.size();
    // Large content of unknown MD5 is hashed while it is written, on a thread of its own: the
    // call then costs the longer of the two instead of both. Its name is only known once
    // written, so content already present is written once more and dropped.
    const bool hash_while_writing = content.md5.empty() && stored.size >= kHashWhileWritingFrom;
    std::future<std::string> hashing;
    if (hash_while_writing) {
        stored_path(folder, "", ext);  // refuses a separator before anything is created
    } else {
        stored.md5 = md5_of(content);
        stored.path = stored_path(folder, stored.md5, ext);
    }
    create_folder(folder, messages);
    if (!hash_while_writing && platform::entry_present(stored.path)) {
        stored.was_present = true;
        return stored;
    }
    platform::TempFile temp = platform::TempFile::create(folder, "", temp_name_suffix(ext), messages.save_failed);
    if (hash_while_writing) hashing = std::async(std::launch::async, [&content] { return md5_of(content); });
    for (const auto& piece : content.pieces) {
        if (!platform::write_all(temp.fd(), piece.data(), piece.size())) {
            fail(with_cause(messages.save_failed, last_os_error()));
        }
    }
    if (hash_while_writing) {
        stored.md5 = hashing.get();
        stored.path = stored_path(folder, stored.md5, ext);
    }
    stored.was_present = !place(temp, stored.path, messages);
    return stored;
}

StoredFile store_bytes_by_md5(const fs::path& folder, std::span<const std::uint8_t> data,
                              std::string_view ext, const StoreMessages& messages) {
    return store_bytes_by_md5(folder, ContentPieces{{data}, {}}, ext, messages);
}

StoredFile import_file_by_md5(const fs::path& folder, const fs::path& source, std::string_view ext,
                              const StoreMessages& messages, std::string_view expected_md5) {
    stored_path(folder, "", ext);  // refuses a separator before anything is created
    create_folder(folder, messages);
    platform::TempFile temp = platform::TempFile::create(folder, "", temp_name_suffix(ext), messages.save_failed);
    Digest md5(Digest::Kind::Md5);
    auto copied = platform::copy_file_to(
        source, temp.fd(),
        [&md5](std::span<const std::uint8_t> piece) { md5.update(piece.data(), piece.size()); });
    if (!copied) fail(with_cause(messages.save_failed, copied.error()));

    StoredFile stored;
    stored.md5 = md5.final_hex();
    if (!expected_md5.empty() && stored.md5 != expected_md5) {
        fail(with_cause(messages.save_failed, kUnexpectedContent));
    }
    stored.path = stored_path(folder, stored.md5, ext);
    stored.was_present = !place(temp, stored.path, messages);
    stored.size = platform::metadata_size(stored.path).value_or(0);
    return stored;
}

}  // namespace parvel
