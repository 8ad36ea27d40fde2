/*
 * Drives FileDropTracker through its four stages. Idle becomes Asked once the first motion
 * requests data, Entered once the paths are known and "enter" was sent, and DropWaiting when a
 * drop comes before the data. Each native step moves the stage and emits the matching page payload
 * through emit_.
 */
#include "shell/file_drop.hpp"

#include "platform/linux/x11_targets.hpp"

namespace parvel {

// Only a motion while Idle asks for data. While Asked or DropWaiting a motion just records the
// position and sends nothing.
bool FileDropTracker::motion(PhysicalPosition at) {
    position_ = at;
    switch (stage_) {
        case Stage::Idle:
            stage_ = Stage::Asked;
            return true;
        case Stage::Entered:
            send("over", false);
            return false;
        case Stage::Asked:
        case Stage::DropWaiting:
            return false;
    }
    return false;
}

bool FileDropTracker::data(std::string_view uri_list) {
    // Data that arrives while Idle or Entered is ignored.
    if (stage_ != Stage::Asked && stage_ != Stage::DropWaiting) return false;
    paths_ = platform::x11::file_paths_of_uri_lines(uri_list);
    send("enter", true);
    if (stage_ == Stage::Asked) {
        stage_ = Stage::Entered;
        return false;
    }
    // A drop was waiting, so "enter" and "drop" go out back to back and the drag ends.
    send("drop", true);
    stage_ = Stage::Idle;
    return true;
}

bool FileDropTracker::drop(PhysicalPosition at) {
    position_ = at;
    if (stage_ != Stage::Entered) {
        stage_ = Stage::DropWaiting;
        return false;
    }
    send("drop", true);
    stage_ = Stage::Idle;
    return true;
}

void FileDropTracker::leave() {
    // "leave" is sent only after "enter"; in every case the tracker returns to Idle.
    if (stage_ == Stage::Entered) emit_(Json{{"type", "leave"}});
    stage_ = Stage::Idle;
}

void FileDropTracker::send(const char* type, bool with_paths) {
    Json payload{{"type", type}};
    if (with_paths) payload["paths"] = paths_;
    payload["position"] = Json{{"x", position_.x}, {"y", position_.y}};
    emit_(payload);
}

}  // namespace parvel
