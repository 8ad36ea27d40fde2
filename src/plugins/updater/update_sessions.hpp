#pragma once
// What the pages hold of the updater: each check that finds an update gives the calling window a
// handle (resource id) on it, through which the window downloads and installs that update and
// which it closes when done. Download progress goes to the window as events.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "kit/json_write.hpp"
#include "plugins/updater/updater.hpp"

namespace parvel {

// Delivers an event to the window with the label.
using UpdateEmit =
    std::function<void(const std::string& label, std::string_view event, const Json& payload)>;

class UpdateSessions {
  public:
    UpdateSessions(std::shared_ptr<const Updater> updater, UpdateEmit emit);

    // null, or {rid, version, currentVersion, body?, date?}. Throws CommandError.
    Json check(const std::string& label);
    // Downloads and verifies the update's package, announcing progress to the window as
    // {rid, event: "Started" | "Progress" | "Finished", data}. Answers {progressEvents: n}, the
    // number of events sent for this call (they are all sent before the answer).
    Json download(const std::string& label, std::uint64_t rid);
    // Installs the package that `download` kept.
    void install(const std::string& label, std::uint64_t rid);
    Json download_and_install(const std::string& label, std::uint64_t rid);

    void close(const std::string& label, std::uint64_t rid);
    // The same, answering false for a handle the window does not hold.
    bool release(const std::string& label, std::uint64_t rid);
    void release_window(const std::string& label);

  private:
    struct Session {
        std::string label;
        AvailableUpdate update;
        std::shared_ptr<DownloadedPackage> package;
    };
    Session& session_of(const std::string& label, std::uint64_t rid);

    const std::shared_ptr<const Updater> updater_;
    const UpdateEmit emit_;
    std::mutex mutex_;
    std::map<std::uint64_t, Session> sessions_;
};

}  // namespace parvel
