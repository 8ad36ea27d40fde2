/*
 * Keeps the update sessions that windows hold, keyed by resource id and tagged with the window's
 * label. check registers a session when an update is found, download stores a shared package in
 * it, install consumes that package, and close, release and release_window drop sessions. The
 * mutex guards only the map. Network work, installing and event emission all run outside it, so a
 * session can be closed while a call on it is still running.
 */
#include "plugins/updater/update_sessions.hpp"

#include "kit/error.hpp"
#include "plugins/updater/messages.hpp"
#include "shell/resource_table.hpp"

namespace parvel {
namespace msg = updater_text;

namespace {

// Maps a download event to the page payload; Finished, and any kind not matched above, fall
// through to the Finished payload.
Json event_payload(std::uint64_t rid, const DownloadEvent& e) {
    switch (e.kind) {
        case DownloadEvent::Kind::Started: {
            Json data = Json::object();
            if (e.content_length) data["contentLength"] = *e.content_length;
            return {{"rid", rid}, {"event", "Started"}, {"data", std::move(data)}};
        }
        case DownloadEvent::Kind::Progress:
            return {
                {"rid", rid}, {"event", "Progress"}, {"data", {{"chunkLength", e.chunk_length}}}};
        case DownloadEvent::Kind::Finished:
            break;
    }
    return {{"rid", rid}, {"event", "Finished"}, {"data", Json::object()}};
}

}  // namespace

UpdateSessions::UpdateSessions(std::shared_ptr<const Updater> updater, UpdateEmit emit)
    : updater_(std::move(updater)), emit_(std::move(emit)) {}

// Callers must hold mutex_.
UpdateSessions::Session& UpdateSessions::session_of(const std::string& label, std::uint64_t rid) {
    auto it = sessions_.find(rid);
    // Another window's handle is as unknown to this window as one that never existed.
    if (it == sessions_.end() || it->second.label != label) fail(msg::unknown_handle(rid));
    return it->second;
}

Json UpdateSessions::check(const std::string& label) {
    auto update = updater_->check();
    if (!update) return nullptr;
    const UpdateManifest& m = update->manifest;
    Json answer{{"version", m.version_text}, {"currentVersion", update->current_version}};
    if (m.notes) answer["body"] = *m.notes;
    if (m.pub_date) answer["date"] = *m.pub_date;

    std::lock_guard lock(mutex_);
    const std::uint64_t rid = next_resource_id();
    sessions_.emplace(rid, Session{label, std::move(*update), nullptr});
    answer["rid"] = rid;
    return answer;
}

Json UpdateSessions::download(const std::string& label, std::uint64_t rid) {
    // A copy, so the download does not depend on the session staying in the map.
    AvailableUpdate update;
    {
        std::lock_guard lock(mutex_);
        update = session_of(label, rid).update;
    }
    std::uint64_t sent = 0;
    auto package =
        std::make_shared<DownloadedPackage>(updater_->download(update, [&](const DownloadEvent& e) {
            emit_(label, msg::kProgressEvent, event_payload(rid, e));
            // Counted inside the callback, so the answer reports exactly the events emitted before
            // download returned.
            ++sent;
        }));
    {
        std::lock_guard lock(mutex_);
        // A handle closed meanwhile takes the package with it.
        if (auto it = sessions_.find(rid); it != sessions_.end()) it->second.package = package;
    }
    return {{"progressEvents", sent}};
}

void UpdateSessions::install(const std::string& label, std::uint64_t rid) {
    // Sharing the package keeps its file alive through the install even if the handle is closed
    // meanwhile.
    std::shared_ptr<DownloadedPackage> package;
    {
        std::lock_guard lock(mutex_);
        package = session_of(label, rid).package;
    }
    if (!package) fail(std::string(msg::kNotDownloaded));
    updater_->install(*package);
    std::lock_guard lock(mutex_);
    // Dropping the package after a successful install makes a second install on the same handle
    // fail as not downloaded.
    if (auto it = sessions_.find(rid); it != sessions_.end()) it->second.package.reset();
}

Json UpdateSessions::download_and_install(const std::string& label, std::uint64_t rid) {
    // A failed download throws here, so install is never reached.
    Json answer = download(label, rid);
    install(label, rid);
    return answer;
}

void UpdateSessions::close(const std::string& label, std::uint64_t rid) {
    if (!release(label, rid)) fail(msg::unknown_handle(rid));
}

bool UpdateSessions::release(const std::string& label, std::uint64_t rid) {
    std::lock_guard lock(mutex_);
    auto it = sessions_.find(rid);
    if (it == sessions_.end() || it->second.label != label) return false;
    sessions_.erase(it);
    return true;
}

void UpdateSessions::release_window(const std::string& label) {
    std::lock_guard lock(mutex_);
    std::erase_if(sessions_, [&](const auto& entry) { return entry.second.label == label; });
}

}  // namespace parvel
