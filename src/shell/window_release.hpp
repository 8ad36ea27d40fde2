#pragma once
// Releases what a window holds of a plug-in (store handles, update handles) once the window is
// gone. The first time a window takes something, a handler on its Destroyed event is added.
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>

namespace parvel {

class ShellApi;

class WindowRelease {
  public:
    using Release = std::function<void(const std::string& label)>;
    explicit WindowRelease(Release release);

    // Arranges the release for the window `label`, once per window; a label without a window
    // (the headless runner) has nothing to watch.
    void watch(ShellApi& shell, const std::string& label);

  private:
    // Shared with the windows' handlers, which may outlive the plug-in at the end of the process
    // and then find it gone.
    struct State {
        Release release;
        std::mutex mutex;
        std::set<std::string> watched;
    };
    std::shared_ptr<State> state_;
};

}  // namespace parvel
