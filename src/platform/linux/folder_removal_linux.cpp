#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "kit/os_error.hpp"
#include "platform/folder_removal.hpp"

namespace parvel::platform {
namespace {

constexpr int kOpenFolder = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// Empties the open folder `dir_fd` (which it closes). Answers 0 or the errno of the first
// failure.
int empty_folder(int dir_fd) {
    DIR* stream = ::fdopendir(dir_fd);
    if (stream == nullptr) {
        const int err = errno;
        ::close(dir_fd);
        return err;
    }
    // Names first, removals after: removing while reading the same stream may skip entries.
    std::vector<std::pair<std::string, bool>> names;
    errno = 0;
    while (const dirent* e = ::readdir(stream)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        names.emplace_back(e->d_name, e->d_type == DT_DIR);
    }
    int err = errno;
    for (const auto& [name, is_folder_hint] : names) {
        if (err != 0) break;
        bool is_folder = is_folder_hint;
        if (!is_folder) {
            struct stat st {};
            if (::fstatat(dir_fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
                is_folder = S_ISDIR(st.st_mode);
            }
        }
        if (is_folder) {
            // O_NOFOLLOW: a folder swapped for a link meanwhile fails instead of being entered.
            const int child = ::openat(dir_fd, name.c_str(), kOpenFolder);
            if (child < 0) {
                err = errno;
                break;
            }
            err = empty_folder(child);
            if (err == 0 && ::unlinkat(dir_fd, name.c_str(), AT_REMOVEDIR) != 0) err = errno;
        } else if (::unlinkat(dir_fd, name.c_str(), 0) != 0 && errno != ENOENT) {
            err = errno;
        }
    }
    ::closedir(stream);
    return err;
}

}  // namespace

Expected<bool> remove_folder_tree(const std::filesystem::path& dir) {
    const std::filesystem::path parent = dir.has_parent_path() ? dir.parent_path() : ".";
    const std::string name = dir.filename().string();
    if (name.empty() || name == "." || name == "..") return Failure{os_error_text(EINVAL)};
    const int parent_fd = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parent_fd < 0) return Failure{last_os_error()};
    int err = 0;
    const int dir_fd = ::openat(parent_fd, name.c_str(), kOpenFolder);
    if (dir_fd < 0) {
        // A link at the folder's path is not the folder: refuse it like a file.
        err = errno == ELOOP ? ENOTDIR : errno;
    } else {
        err = empty_folder(dir_fd);
        if (err == 0 && ::unlinkat(parent_fd, name.c_str(), AT_REMOVEDIR) != 0) err = errno;
    }
    ::close(parent_fd);
    if (err != 0) return Failure{os_error_text(err)};
    return true;
}

}  // namespace parvel::platform
