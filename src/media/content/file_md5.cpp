/*
 * Hashes a whole file with MD5, feeding each 1 MiB piece to the digest as it is read; a failed
 * read fails with its cause appended.
 */
#include "media/content/content_store.hpp"
#include "kit/digest.hpp"
#include "kit/error.hpp"
#include "platform/files.hpp"

namespace parvel {

std::string file_md5_hex(const std::filesystem::path& path) {
    constexpr size_t kChunk = 1 << 20;
    Digest md5(Digest::Kind::Md5);
    auto read = platform::read_file_in_chunks(
        path, kChunk,
        [&md5](std::span<const std::uint8_t> piece) { md5.update(piece.data(), piece.size()); });
    if (!read) fail(with_cause("读取源文件失败", read.error()));
    return md5.final_hex();
}

}  // namespace parvel
