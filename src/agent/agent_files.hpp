#pragma once
// Removing what an installation leaves behind, whatever it turned out to be.
#include <filesystem>

namespace parvel {

// Deletes `path` as a file, then as a folder tree, ignoring every error of both.
void remove_path_quietly(const std::filesystem::path& path);

// Removes its path quietly when it goes out of scope, unless released: the temporary package
// and the staging folder on every failed path of an installation.
class QuietRemoval {
  public:
    explicit QuietRemoval(std::filesystem::path path) : path_(std::move(path)) {}
    ~QuietRemoval() {
        if (armed_) remove_path_quietly(path_);
    }
    QuietRemoval(const QuietRemoval&) = delete;
    QuietRemoval& operator=(const QuietRemoval&) = delete;
    void release() { armed_ = false; }

  private:
    std::filesystem::path path_;
    bool armed_ = true;
};

}  // namespace parvel
