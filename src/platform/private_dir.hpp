#pragma once
// A new folder that only this user can enter (mode 0700), for files another program writes by
// name: nobody else can plant or swap an entry in it. Removed with its content when dropped.
#include <filesystem>
#include <string_view>

#include "kit/expected.hpp"

namespace parvel::platform {

class PrivateDir {
  public:
    // Creates "<prefix><six random characters>" in `parent`; fails with the system's error text.
    static Expected<PrivateDir> create(const std::filesystem::path& parent,
                                       std::string_view prefix);

    PrivateDir(PrivateDir&& other) noexcept;
    PrivateDir& operator=(PrivateDir&&) = delete;
    ~PrivateDir();

    const std::filesystem::path& path() const { return path_; }

  private:
    explicit PrivateDir(std::filesystem::path path) : path_(std::move(path)) {}
    std::filesystem::path path_;
};

}  // namespace parvel::platform
