/*
 * Declares the test helpers: a scratch folder that cannot be copied, so exactly one object removes
 * it; an environment variable set for a scope; and whole-file binary write and read.
 */
#pragma once
// Test helpers: a scratch folder removed afterwards, a scoped environment variable, small file I/O.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace parvel::test {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    // Joins a name onto the scratch folder's path, e.g. dir / "a.txt".
    std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

class ScopedEnv {
public:
    ScopedEnv(std::string name, std::optional<std::string> value);
    ~ScopedEnv();

private:
    std::string name_;
    // Empty when the variable was unset before the change.
    std::optional<std::string> old_;
};

void write_file(const std::filesystem::path& path, std::string_view content);
std::string read_file(const std::filesystem::path& path);

}  // namespace parvel::test
