#pragma once
// Update packages made at test time: tar.gz archives, and minisign keys and signatures made by
// the minisign program itself.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace parvel::test {

std::string base64_encode(std::string_view bytes);

// A minisign key pair without password, made with `minisign -G` in `dir`.
class MinisignKey {
  public:
    MinisignKey(const std::filesystem::path& dir, std::string_view name);
    // The base64 of the whole ".pub" file, as the updater's configuration carries it.
    std::string public_key_base64() const;
    // The base64 of the ".minisig" file of `file`, signed prehashed, or legacy when asked.
    std::string sign(const std::filesystem::path& file, const std::string& trusted_comment,
                     bool legacy = false) const;

  private:
    std::filesystem::path pub_;
    std::filesystem::path sec_;
};

// "timestamp:<t>\tfile:<name>\tversion:<version>", the trusted comment a release carries.
std::string release_comment(std::string_view file_name, std::string_view version);

struct TarEntry {
    std::string name;
    std::string content;
    char type = '0';  // '0' file, '5' folder, '2' symlink ...
    int mode = 0644;
    std::string link{};
    // How a name longer than a header holds is carried: 'L' (GNU) or 'x' (pax).
    char long_name_as = 'L';
};

// The uncompressed archive.
std::string tar_bytes(const std::vector<TarEntry>& entries);
void write_tar_gz(const std::filesystem::path& out, const std::vector<TarEntry>& entries);

}  // namespace parvel::test
