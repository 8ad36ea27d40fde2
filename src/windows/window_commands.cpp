/*
 * Builds the window command table: the workflow and login commands come first, then four player
 * commands that all go through the object fullscreen_player() returns. The open command fills a
 * FullscreenSession from the call's arguments. Both close commands end in finish.
 * get_fullscreen_video answers the session as JSON.
 */
#include "windows/window_commands.hpp"

#include "windows/fullscreen_player.hpp"
#include "windows/workflow_windows.hpp"

namespace parvel {
namespace {

Reply open_fullscreen_window(CommandCall& call) {
    FullscreenSession session;
    session.url = call.args.text("url");
    session.start_time = call.args.number("startTime");
    session.autoplay = call.args.boolean("autoplay");
    session.owner_label = call.args.text("ownerLabel");
    return Json(fullscreen_player()->open(call.shell, std::move(session)));
}

Reply get_fullscreen_video(CommandCall& call) {
    // Only a call from the window labelled kFullscreenLabel reports page_asked; any other caller
    // just reads the session.
    if (call.caller_label == kFullscreenLabel) fullscreen_player()->page_asked(call.shell);
    return fullscreen_player()->session_json();
}

Reply close_fullscreen_video(CommandCall& call) {
    // Optional readers, so a page that sends neither value still closes, with nullopt passed on.
    const std::optional<double> current_time = call.args.optional_number("currentTime");
    const std::optional<bool> playing = call.args.optional_boolean("playing");
    return Json(fullscreen_player()->finish(call.shell, nullptr, current_time, playing));
}

Reply close_fullscreen_window(CommandCall& call) {
    // Closing the window alone passes no playback time and no playing state.
    return Json(fullscreen_player()->finish(call.shell, nullptr, std::nullopt, std::nullopt));
}

}  // namespace

std::vector<CommandEntry> window_cmds_commands() {
    std::vector<CommandEntry> all = workflow_window_commands();
    all.push_back({"open_fullscreen_window", RunMode::Task, open_fullscreen_window});
    all.push_back({"get_fullscreen_video", RunMode::AtOnce, get_fullscreen_video});
    all.push_back({"close_fullscreen_window", RunMode::Task, close_fullscreen_window});
    all.push_back({"close_fullscreen_video", RunMode::Task, close_fullscreen_video});
    return all;
}

}  // namespace parvel
