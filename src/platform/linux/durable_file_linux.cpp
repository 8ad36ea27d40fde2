/*
 * Replaces a file's content by writing a temporary file in the target's folder, flushing it,
 * giving it its final mode and renaming it over the target. It also creates folders with mode
 * 0700. Failures throw through fail with the action and the OS cause.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "kit/error.hpp"
#include "kit/os_error.hpp"
#include "platform/temp_file.hpp"
#include "platform/durable_file.hpp"

namespace parvel::platform {
namespace fs = std::filesystem;

void replace_file_durably(const fs::path& target, std::string_view content, int mode,
                          std::string_view action) {
    const fs::path dir = target.parent_path();
    // The temporary file sits in the target's own folder, so the rename below stays on one file
    // system.
    TempFile temp = TempFile::create(dir, target.filename().string(), "", action, mode);
    // The data is flushed before the rename, so the new name never points to unwritten content.
    if (!write_all(temp.fd(), content.data(), content.size()) || ::fsync(temp.fd()) != 0) {
        fail(with_cause(action, last_os_error()));
    }
    // The creation mode went through the umask; the target must end up with exactly `mode`.
    if (::fchmod(temp.fd(), static_cast<mode_t>(mode)) != 0)
        fail(with_cause(action, last_os_error()));
    temp.close(action);
    if (::rename(temp.path().c_str(), target.c_str()) != 0)
        fail(with_cause(action, last_os_error()));
    temp.keep();
    // Without this the rename itself may be lost in a crash, leaving the old file in place.
    sync_directory(dir);
}

bool sync_directory(const fs::path& dir) {
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

void ensure_private_directory(const fs::path& dir, std::string_view action) {
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) {
        if (!dir.parent_path().empty()) fs::create_directories(dir.parent_path(), ec);
        // EEXIST is accepted for something that appeared there meanwhile; the stat below still
        // checks that it is a folder.
        if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
            fail(with_cause(action, last_os_error()));
        }
    }
    struct stat st {};
    if (::stat(dir.c_str(), &st) != 0) fail(with_cause(action, last_os_error()));
    if (!S_ISDIR(st.st_mode)) fail(with_cause(action, os_error_text(ENOTDIR)));
    // The 07777 mask includes the setuid, setgid and sticky bits, so a folder with 02700 is also
    // set to 0700.
    if ((st.st_mode & 07777) != 0700 && ::chmod(dir.c_str(), 0700) != 0) {
        fail(with_cause(action, last_os_error()));
    }
}

}  // namespace parvel::platform
