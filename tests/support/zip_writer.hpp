#pragma once
// Builds zip archives in memory for tests, including ones no honest tool would write: any name
// bytes, forged CRC-32 and sizes, unknown compression methods, Unix modes of any kind.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace parvel::test {

struct ZipEntrySetup {
    enum class Method { Stored, Deflated };

    std::string name;
    std::string content;
    Method method = Method::Stored;
    // Written instead of the method's number (the content is still stored or deflated).
    std::optional<std::uint16_t> method_code;
    // Recorded as made on Unix with this mode in the upper half of the external attributes.
    std::optional<std::uint32_t> unix_mode;
    // Written instead of the true values.
    std::optional<std::uint32_t> crc;
    std::optional<std::uint32_t> size;
    std::optional<std::uint32_t> compressed_size;
};

ZipEntrySetup zip_file(std::string name, std::string content,
                      std::optional<std::uint32_t> mode = std::nullopt);
ZipEntrySetup zip_folder(std::string name);
// A symbolic-link entry whose content is the link's target.
ZipEntrySetup zip_symlink(std::string name, std::string target);

// The bytes of an archive holding the entries in order.
std::string make_zip(const std::vector<ZipEntrySetup>& entries);

}  // namespace parvel::test
