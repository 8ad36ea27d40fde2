/*
 * Drives FileDropTracker through scripted native drag steps and compares what the page hears with
 * an expected list of lines. run feeds each Step to the tracker's motion, data, drop or leave. A
 * true from motion means the data must be requested, a true from data or drop means the drop
 * completed, and a false from drop means it waits for data. Events reach the page through the
 * callback given to the constructor and land in the same list as those markers, so their order
 * against each other is checked too.
 */
#include <gtest/gtest.h>

#include "shell/file_drop.hpp"

namespace parvel {
namespace {

// One native step of a drag: motion/drop at (x, y), data with a uri-list, or leave.
struct Step {
    // Fields a kind does not use keep their defaults: a data step carries only the uri-list, a
    // leave step nothing.
    enum Kind { Motion, Data, Drop, Leave } kind;
    std::int32_t x = 0;
    std::int32_t y = 0;
    const char* uris = "";
};

Step motion(std::int32_t x, std::int32_t y) { return {Step::Motion, x, y}; }
Step data(const char* uris) { return {Step::Data, 0, 0, uris}; }
Step drop(std::int32_t x, std::int32_t y) { return {Step::Drop, x, y}; }
Step leave() { return {Step::Leave}; }

// What the page hears, one compact line per event, and what the tracker asked of the native side
// ("ask" when it must request the data, "done" when a drop completed).
std::vector<std::string> run(const std::vector<Step>& steps) {
    std::vector<std::string> out;
    // The callback runs inside the tracker's methods, so an event lands in out before the marker
    // pushed once that call returns.
    FileDropTracker tracker([&](const Json& p) { out.push_back(p.dump()); });
    for (const auto& s : steps) {
        switch (s.kind) {
            case Step::Motion:
                // Only the motion that starts a drag asks for the data; later moves return false,
                // as every case shows a single "ask" per drag.
                if (tracker.motion({s.x, s.y})) out.push_back("ask");
                break;
            case Step::Data:
                if (tracker.data(s.uris)) out.push_back("done");
                break;
            case Step::Drop:
                // A drop always records an outcome, so a drop that must wait shows as "wait".
                out.push_back(tracker.drop({s.x, s.y}) ? "done" : "wait");
                break;
            case Step::Leave:
                tracker.leave();
                break;
        }
    }
    return out;
}

TEST(FileDropTracker, NativeStepsBecomeThePagesEvents) {
    // The list mixes two local files with a comment line and a web URL; the expected paths show
    // that only file URLs are kept, a localhost host is dropped and %20 becomes a space.
    const char* two = "file:///tmp/a%20b.png\r\n# comment\r\nhttps://example.com/x\r\nfile://localhost/srv/c.mp4\r\n";
    const std::string enter = R"({"type":"enter","paths":["/tmp/a b.png","/srv/c.mp4"],"position":)";
    const std::string dropped = R"({"type":"drop","paths":["/tmp/a b.png","/srv/c.mp4"],"position":)";
    const struct {
        const char* name;
        std::vector<Step> steps;
        std::vector<std::string> heard;
    } cases[] = {
        {"a whole drag: enter once the paths are known, over while moving, drop",
         {motion(10, 20), data(two), motion(30, 40), drop(50, 60)},
         {"ask", enter + R"({"x":10,"y":20}})", R"({"type":"over","position":{"x":30,"y":40}})",
          dropped + R"({"x":50,"y":60}})", "done"}},
        {"moves before the data arrives are not told; enter has the latest point",
         {motion(1, 1), motion(2, 2), motion(3, 3), data(two)},
         {"ask", enter + R"({"x":3,"y":3}})"}},
        {"leaving after enter is told",
         {motion(1, 1), data(two), leave()},
         {"ask", enter + R"({"x":1,"y":1}})", R"({"type":"leave"})"}},
        {"leaving before the data: the page heard nothing and hears nothing, late data included",
         {motion(1, 1), leave(), data(two)},
         {"ask"}},
        {"a drop before the data waits, then enter and drop come together",
         {motion(1, 1), drop(7, 8), data(two)},
         {"ask", "wait", enter + R"({"x":7,"y":8}})", dropped + R"({"x":7,"y":8}})", "done"}},
        {"a drop with no motion before it waits for its data too",
         {drop(4, 4), data("file:///x")},
         {"wait", R"({"type":"enter","paths":["/x"],"position":{"x":4,"y":4}})",
          R"({"type":"drop","paths":["/x"],"position":{"x":4,"y":4}})", "done"}},
        {"a list without local files still tells the drop, with no paths",
         {motion(0, 0), data("https://example.com/\r\n"), drop(0, 0)},
         {"ask", R"({"type":"enter","paths":[],"position":{"x":0,"y":0}})",
          R"({"type":"drop","paths":[],"position":{"x":0,"y":0}})", "done"}},
        {"a second answer to a repeated request is ignored",
         {motion(1, 1), data("file:///x"), data("file:///y"), drop(1, 1)},
         {"ask", R"({"type":"enter","paths":["/x"],"position":{"x":1,"y":1}})",
          R"({"type":"drop","paths":["/x"],"position":{"x":1,"y":1}})", "done"}},
        {"after a drop the next drag starts afresh",
         {motion(1, 1), data("file:///x"), drop(1, 1), motion(5, 5), data("file:///y")},
         {"ask", R"({"type":"enter","paths":["/x"],"position":{"x":1,"y":1}})",
          R"({"type":"drop","paths":["/x"],"position":{"x":1,"y":1}})", "done", "ask",
          R"({"type":"enter","paths":["/y"],"position":{"x":5,"y":5}})"}},
    };
    // run builds a new tracker for each case, so no state carries between them.
    for (const auto& c : cases) EXPECT_EQ(run(c.steps), c.heard) << c.name;
}

}  // namespace
}  // namespace parvel
