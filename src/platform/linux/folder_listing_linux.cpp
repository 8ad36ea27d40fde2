/*
 * Lists a folder's entries other than . and .., and describes each by the entry's own metadata,
 * without following links: its kind, modification time and size.
 */
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cstring>

#include "kit/os_error.hpp"
#include "platform/folder_listing.hpp"

namespace parvel::platform {
namespace {

FolderEntry::Kind kind_of(mode_t mode) {
    if (S_ISREG(mode)) return FolderEntry::Kind::File;
    if (S_ISDIR(mode)) return FolderEntry::Kind::Folder;
    if (S_ISLNK(mode)) return FolderEntry::Kind::Link;
    return FolderEntry::Kind::Other;
}

std::chrono::system_clock::time_point time_of(const timespec& ts) {
    using namespace std::chrono;
    // The seconds and nanoseconds are added and then converted to the clock's own tick, which
    // truncates anything finer.
    return system_clock::time_point(
        duration_cast<system_clock::duration>(seconds(ts.tv_sec) + nanoseconds(ts.tv_nsec)));
}

}  // namespace

Expected<std::vector<FolderEntry>> list_folder(const std::filesystem::path& dir) {
    DIR* stream = ::opendir(dir.c_str());
    if (stream == nullptr) return Failure{last_os_error()};
    const int dir_fd = ::dirfd(stream);
    std::vector<FolderEntry> entries;
    while (const dirent* e = ::readdir(stream)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        struct stat st {};
        // An entry that vanishes or cannot be stat'ed between readdir and fstatat is skipped, and
        // the listing still succeeds.
        if (::fstatat(dir_fd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        entries.push_back(FolderEntry{e->d_name, kind_of(st.st_mode), time_of(st.st_mtim),
                                      static_cast<std::uint64_t>(st.st_size)});
    }
    ::closedir(stream);
    return entries;
}

}  // namespace parvel::platform
