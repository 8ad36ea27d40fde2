/*
 * Implements the test helpers. The scratch folder is made by mkdtemp under the system temporary
 * directory and removed with everything in it by the destructor. An environment variable is set or
 * unset for a scope and restored afterwards. Files are written and read whole, in binary.
 */
#include "support/test_env.hpp"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace parvel::test {
namespace fs = std::filesystem;

TempDir::TempDir() {
    // mkdtemp replaces the six trailing X characters in place, so the buffer must be writable and
    // the pattern must end with them.
    std::string pattern = (fs::temp_directory_path() / "parvel-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    // Each filesystem call below reports into this error code instead of throwing out of the
    // destructor; a failure only leaves the folder behind.
    std::error_code ec;
    // Tests may leave read-only folders behind; make them writable so removal succeeds.
    for (auto it = fs::recursive_directory_iterator(path_, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        // Symlinked folders are skipped so that permissions change only on folders inside the
        // scratch tree, not on what a link points to.
        if (it->is_directory(ec) && !it->is_symlink(ec)) {
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
        }
    }
    fs::remove_all(path_, ec);
}

ScopedEnv::ScopedEnv(std::string name, std::optional<std::string> value) : name_(std::move(name)) {
    // The previous value is saved before any change, so the destructor can restore it, or unset
    // the variable if it had none.
    if (const char* old = std::getenv(name_.c_str())) old_ = old;
    if (value) {
        ::setenv(name_.c_str(), value->c_str(), 1);
    } else {
        ::unsetenv(name_.c_str());
    }
}

ScopedEnv::~ScopedEnv() {
    if (old_) {
        ::setenv(name_.c_str(), old_->c_str(), 1);
    } else {
        ::unsetenv(name_.c_str());
    }
}

void write_file(const fs::path& path, std::string_view content) {
    // Missing parent folders are made first, and an existing file is truncated.
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream buf;
    buf << in.rdbuf();
    return std::move(buf).str();
}

}  // namespace parvel::test
