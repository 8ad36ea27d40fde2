#pragma once
// A clipboard kept in memory, with the system clipboard's rules: one open session at a time,
// emptying drops every format, a placed format replaces an earlier block of the same id.
// Tests steer it into the situations a desktop produces: held by another program, refusing to
// empty, refusing one format, failing a registration.
#include <set>
#include <utility>

#include "platform/clipboard.hpp"

namespace parvel::platform {

class MemoryClipboard : public Clipboard {
  public:
    ClipboardFormat register_format(std::string_view name) override;
    std::unique_ptr<ClipboardSession> open() override;

    // Another program keeps the clipboard open.
    void hold(bool held);
    void fail_empty(bool fail);
    void fail_placing(ClipboardFormat format);
    // Makes the registration of a name answer this id (0 for a failed registration).
    void override_registration(std::string name, ClipboardFormat id);

    // Puts a format there as another program would, keeping the others.
    void put(ClipboardFormat format, ClipboardBytes bytes);
    void clear();
    // The formats in the order they were placed.
    std::vector<std::pair<ClipboardFormat, ClipboardBytes>> formats() const;
    std::optional<ClipboardBytes> data(ClipboardFormat format) const;
    bool is_open() const;

  private:
    class Session;
    void put_locked(ClipboardFormat format, ClipboardBytes bytes);

    FormatRegistry registry_;
    mutable std::mutex mutex_;
    bool open_ = false;
    bool held_ = false;
    bool fail_empty_ = false;
    std::set<ClipboardFormat> failing_formats_;
    std::map<std::string, ClipboardFormat, std::less<>> registration_overrides_;
    std::vector<std::pair<ClipboardFormat, ClipboardBytes>> formats_;
};

}  // namespace parvel::platform
