/*
 * Creates a uniquely named directory under a parent with mkdtemp. The object owns it and removes
 * it with all its contents on destruction.
 */
#include <stdlib.h>

#include <string>
#include <system_error>

#include "kit/os_error.hpp"
#include "platform/private_dir.hpp"

namespace parvel::platform {
namespace fs = std::filesystem;

Expected<PrivateDir> PrivateDir::create(const fs::path& parent, std::string_view prefix) {
    std::string pattern = (parent / (std::string(prefix) + "XXXXXX")).string();
    // mkdtemp makes the folder with mode 0700.
    if (::mkdtemp(pattern.data()) == nullptr) return Failure{last_os_error()};
    return PrivateDir(fs::path(pattern));
}

PrivateDir::PrivateDir(PrivateDir&& other) noexcept : path_(std::move(other.path_)) {
    // Clearing the source's path stops its destructor from deleting the moved directory.
    other.path_.clear();
}

PrivateDir::~PrivateDir() {
    if (path_.empty()) return;
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

}  // namespace parvel::platform
