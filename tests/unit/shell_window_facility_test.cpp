/*
 * Calls the window plug-in's commands on a window named main in an in-memory shell and checks the
 * JSON text they answer. The fixture registers every core plug-in, opens main and installs one
 * monitor at x 1920, 2560 by 1440 with scale 2. call sends plugin:window|<command> with JSON
 * arguments through test::call_plugin.
 */
#include <gtest/gtest.h>

#include "config/app_config.hpp"
#include "shell/core_plugins.hpp"
#include "memory_shell/memory_shell.hpp"
#include "support/plugin_call.hpp"

namespace parvel {
namespace {

struct WindowFacilityFixture {
    MemoryShell shell;
    PluginRegistry registry;

    WindowFacilityFixture() {
        for (auto& plugin : core_plugins(config::app_config())) registry.add(std::move(plugin));
        EXPECT_TRUE(shell.create_window(WindowBuilder("main", "index.html").setup()));
        shell.set_monitor(Monitor{"screen", {1920, 0}, {2560, 1440}, 2.0});
    }
    Answer call(const std::string& command, const Json& args = Json::object()) {
        return test::call_plugin(registry, shell, "main", "plugin:window|" + command, to_json_text(args));
    }
};

TEST(WindowFacility, MonitorFromPointFindsTheMonitorHoldingIt) {
    WindowFacilityFixture f;
    const std::string screen =
        R"({"name":"screen","position":{"x":1920,"y":0},"size":{"width":2560,"height":1440},"scaleFactor":2})";
    // The monitor spans x 1920 to 4479 and y 0 to 1439, so 4480 and 1440 lie one past its edges
    // while a fractional point inside still matches.
    const struct {
        double x, y;
        std::string answer;
    } cases[] = {
        {1920, 0, screen},     {4479, 1439, screen}, {3000.7, 500, screen},  // corners are inside
        {1919, 0, "null"},     {4480, 10, "null"},   {2000, 1440, "null"},   // one past the edges
        {-5, -5, "null"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(f.call("monitor_from_point", {{"x", c.x}, {"y", c.y}}).text, c.answer) << c.x << "," << c.y;
    }
    EXPECT_EQ(f.call("available_monitors").text, "[" + screen + "]");
    // With no monitor set, the list is empty and there is no primary.
    f.shell.set_monitor(std::nullopt);
    EXPECT_EQ(f.call("available_monitors").text, "[]");
    EXPECT_EQ(f.call("primary_monitor").text, "null");
}

TEST(WindowFacility, FullscreenIsSetAndRead) {
    WindowFacilityFixture f;
    EXPECT_EQ(f.call("is_fullscreen").text, "false");
    EXPECT_EQ(f.call("set_fullscreen", {{"value", true}}).text, "null");
    EXPECT_EQ(f.call("is_fullscreen").text, "true");
    // The memory window's own state records the change, not only the command's answer.
    EXPECT_TRUE(f.shell.memory_window("main")->state().fullscreen);
    EXPECT_EQ(f.call("set_fullscreen").kind, Answer::Kind::Error);  // the value is required
}

}  // namespace
}  // namespace parvel
