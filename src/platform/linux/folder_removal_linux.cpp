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
// A writer may add an entry after the folder was listed (a save landing during the removal):
// the folder is emptied again that many times before its removal is given up.
constexpr int kRemovalRounds = 8;

int remove_folder_at(int parent_fd, const char* name);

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
            err = remove_folder_at(dir_fd, name.c_str());
        } else if (::unlinkat(dir_fd, name.c_str(), 0) != 0 && errno != ENOENT) {
            err = errno;
        }
    }
    ::closedir(stream);
    return err;
}

// Removes the folder `name` in `parent_fd` with everything in it. Answers 0 or an errno.
int remove_folder_at(int parent_fd, const char* name) {
    for (int round = 1;; ++round) {
        // O_NOFOLLOW: a folder swapped for a link meanwhile fails instead of being entered.
        const int dir_fd = ::openat(parent_fd, name, kOpenFolder);
        if (dir_fd < 0) return errno;
        int err = empty_folder(dir_fd);
        if (err == 0 && ::unlinkat(parent_fd, name, AT_REMOVEDIR) != 0) err = errno;
        const bool written_meanwhile = err == ENOTEMPTY || err == EEXIST;
        if (!written_meanwhile || round == kRemovalRounds) return err;
    }
}

}  // namespace

Expected<bool> remove_folder_tree(const std::filesystem::path& dir) {
    const std::filesystem::path parent = dir.has_parent_path() ? dir.parent_path() : ".";
    const std::string name = dir.filename().string();
    if (name.empty() || name == "." || name == "..") return Failure{os_error_text(EINVAL)};
    const int parent_fd = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parent_fd < 0) return Failure{last_os_error()};
    int err = remove_folder_at(parent_fd, name.c_str());
    // A link at the folder's path is not the folder: refuse it like a file.
    if (err == ELOOP) err = ENOTDIR;
    ::close(parent_fd);
    if (err != 0) return Failure{os_error_text(err)};
    return true;
}

}  // namespace parvel::platform
