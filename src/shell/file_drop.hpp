#pragma once
// Files dragged from other programs onto a window, as its page hears of them: one event,
// "window://drag-drop", whose payload's `type` says what happened:
//   {"type":"enter","paths":[...],"position":{"x":..,"y":..}}  the drag came over the view
//   {"type":"over","position":{...}}                          it moved over the view
//   {"type":"drop","paths":[...],"position":{...}}            the files were dropped
//   {"type":"leave"}                                          it left without a drop
// Paths are absolute; positions are physical pixels from the view's top-left corner.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "kit/json_write.hpp"
#include "shell/window.hpp"

namespace parvel {

inline constexpr const char* kPageDragDropEvent = "window://drag-drop";

// Turns the steps of one native drag into the page's events. The native side learns the dragged
// paths only by asking for them, which it does when the drag first moves over the view: the
// page hears "enter" once they have arrived, and a drop that comes before them is told (after
// its "enter") when they do.
class FileDropTracker {
public:
    using Emit = std::function<void(const Json& payload)>;
    explicit FileDropTracker(Emit emit) : emit_(std::move(emit)) {}

    // The drag moved over the view. True when the native side must now ask for the dragged data.
    bool motion(PhysicalPosition at);
    // The dragged data arrived, as text/uri-list. True when it completed a drop.
    bool data(std::string_view uri_list);
    // The drag was dropped at `at`. True when the drop is complete; false when it waits for the
    // data, which the native side then asks for (again: an answer that crosses is ignored).
    bool drop(PhysicalPosition at);
    // The drag left the view without a drop.
    void leave();

private:
    enum class Stage { Idle, Asked, Entered, DropWaiting };
    void send(const char* type, bool with_paths);

    Emit emit_;
    Stage stage_ = Stage::Idle;
    PhysicalPosition position_;
    std::vector<std::string> paths_;
};

}  // namespace parvel
