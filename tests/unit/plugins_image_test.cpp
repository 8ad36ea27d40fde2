/*
 * Checks the image plugin through the same command path a page uses. The fixture loads the core
 * plugins and the image plugin into one registry, opens two in-memory windows, and sends
 * "plugin:image|…" commands as a chosen window. "new" answers a resource id as JSON text, which
 * later "size", "rgba" and "resources|close" calls take back as {"rid": id}. The tests cover
 * reading pixels back, refusing pixel data that does not fit the size, ownership of an image by
 * one window, and the refusal to decode file bytes.
 */
#include <gtest/gtest.h>

#include "config/app_config.hpp"
#include "plugins/image/image_plugin.hpp"
#include "shell/core_plugins.hpp"
#include "memory_shell/memory_shell.hpp"
#include "support/plugin_call.hpp"

namespace parvel {
namespace {

struct ImageFixture {
    MemoryShell shell;
    PluginRegistry registry;

    ImageFixture() {
        // The core plugins come first because resources|close is not an image command and has to
        // come from them.
        for (auto& plugin : core_plugins(config::app_config())) registry.add(std::move(plugin));
        registry.add(std::make_unique<ImagePlugin>());
        // Two windows let the ownership test call as one and then the other. EXPECT_TRUE records a
        // failed create without stopping the fixture.
        for (const char* label : {"main", "wf-wf-1"}) EXPECT_TRUE(shell.create_window(WindowBuilder(label, "index.html").setup()));
    }
    Answer call(const std::string& command, const std::string& args, const std::string& label = "main") {
        return test::call_plugin(registry, shell, label, "plugin:" + command, args);
    }
    // made.text is the raw JSON number of the id, so splicing it in gives, for example, {"rid": 7}
    // with no re-encoding.
    std::string rid_args(const Answer& made) { return R"({"rid": )" + made.text + "}"; }
};

TEST(ImagePlugin, RawPixelsAreHeldAndReadBack) {
    ImageFixture f;
    // Two pixels of four bytes each: 2 x 1 x 4 = 8 bytes, the exact count the size check demands.
    const Answer made = f.call("image|new", R"({"rgba": [255,0,0,255, 0,255,0,128], "width": 2, "height": 1})");
    ASSERT_EQ(made.kind, Answer::Kind::Json) << made.text;
    EXPECT_EQ(f.call("image|size", f.rid_args(made)).text, R"({"width":2,"height":1})");
    const Answer pixels = f.call("image|rgba", f.rid_args(made));
    // Pixels come back as a Bytes answer, not JSON, so the check is byte for byte, alpha 128
    // included.
    ASSERT_EQ(pixels.kind, Answer::Kind::Bytes);
    EXPECT_EQ(pixels.bytes, (Bytes{255, 0, 0, 255, 0, 255, 0, 128}));
}

TEST(ImagePlugin, RefusesPixelsThatDoNotFitTheSize) {
    ImageFixture f;
    // Errors are matched by substring. A 1x1 image needs 1*1*4 = 4 bytes and gets 3. A 16384 x
    // 16384 image has 268435456 pixels, above the 67108864 cap.
    const struct {
        const char* args;
        const char* error;
    } cases[] = {
        {R"({"rgba": [1,2,3], "width": 1, "height": 1})", "expected 4 bytes of RGBA pixels for 1x1, got 3"},
        {R"({"rgba": [], "width": 0, "height": 1})", "invalid image width"},
        {R"({"rgba": [], "width": 16384, "height": 16384})", "the image has more than 67108864 pixels"},
        {R"({"rgba": [1,2,3,4], "width": 1})", "missing"},
    };
    for (const auto& c : cases) {
        const Answer answer = f.call("image|new", c.args);
        EXPECT_EQ(answer.kind, Answer::Kind::Error) << c.args;
        EXPECT_NE(answer.text.find(c.error), std::string::npos) << c.args << ": " << answer.text;
    }
    // Failed creations leave the windows alone and register nothing for "main".
    EXPECT_EQ(f.shell.window_labels().size(), 2u);
    EXPECT_EQ(f.registry.resources().count("main"), 0u);
}

TEST(ImagePlugin, AnImageBelongsToTheWindowThatMadeItUntilReleased) {
    ImageFixture f;
    const Answer made = f.call("image|new", R"({"rgba": [1,2,3,4], "width": 1, "height": 1})");
    const std::string unknown = "unknown resource id " + made.text;
    // Another window gets the same "unknown resource id" text as for an id that was never made.
    EXPECT_EQ(f.call("image|size", f.rid_args(made), "wf-wf-1").text, unknown);
    EXPECT_EQ(f.call("resources|close", f.rid_args(made), "wf-wf-1").text, unknown);
    // Only the owner's close succeeds, answering null. After that the id is unknown to the owner
    // too.
    EXPECT_EQ(f.call("resources|close", f.rid_args(made)).text, "null");
    EXPECT_EQ(f.call("image|rgba", f.rid_args(made)).text, unknown);
    EXPECT_EQ(f.call("resources|close", f.rid_args(made)).text, unknown);

    // The rest go with their window.
    f.call("image|new", R"({"rgba": [1,2,3,4], "width": 1, "height": 1})");
    f.call("image|new", R"({"rgba": [1,2,3,4], "width": 1, "height": 1})", "wf-wf-1");
    // Destroying "main" drops its image, while the image made by wf-wf-1 stays.
    ASSERT_TRUE(f.shell.get_window("main")->destroy());
    EXPECT_EQ(f.registry.resources().count("main"), 0u);
    EXPECT_EQ(f.registry.resources().count("wf-wf-1"), 1u);
}

TEST(ImagePlugin, FileBytesNeedADecoder) {
    ImageFixture f;
    EXPECT_EQ(f.call("image|from_bytes", R"({"bytes": [137, 80, 78, 71]})").text,
              "images cannot be decoded in this shell");
}

}  // namespace
}  // namespace parvel
