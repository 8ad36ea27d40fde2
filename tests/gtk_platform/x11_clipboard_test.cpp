// The clipboard commands on the real X11 clipboard: what they place, other programs (xclip)
// read; what other programs place, they read back. The test thread runs the GTK main loop,
// which serves the clipboard, while commands and xclip runs wait on helper threads.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <thread>

#include "clipboard/diagnostics.hpp"
#include "gtk_platform/install_gtk_clipboard.hpp"
#include "gtk_platform/main_thread.hpp"
#include "platform/clipboard.hpp"
#include "platform/image_decoder.hpp"
#include "platform/linux/x11_targets.hpp"
#include "support/shell_fixture.hpp"
#include "support/test_env.hpp"

// Passed to posix_spawnp so each xclip started here gets this process's environment, DISPLAY
// included, and talks to the same X server as GTK.
extern char** environ;

namespace parvel {
namespace {

namespace fs = std::filesystem;

// The custom target that write_clipboard_payload offers and read_clipboard_payload looks for; the
// first test finds it in the TARGETS list.
const std::string kPayloadTarget = "com.norvane.parvel2-nodes-v1";

// Returning G_SOURCE_REMOVE makes the idle source fire once, so the loop is quit exactly once per
// while_serving call.
gboolean quit_loop(gpointer loop) {
    g_main_loop_quit(static_cast<GMainLoop*>(loop));
    return G_SOURCE_REMOVE;
}

// Runs `work` on a helper thread while this thread runs the main loop; returns its result.
template <class F>
auto while_serving(F&& work) -> decltype(work()) {
    using Result = decltype(work());
    // Held in an optional because Result need not be default-constructible; it stays empty only
    // when work threw, and then failure is rethrown before it is dereferenced.
    std::optional<Result> result;
    std::exception_ptr failure;
    // A loop on the default context (nullptr), the one GTK's clipboard events and the helper's
    // idle source are dispatched on.
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    std::thread helper([&] {
        try {
            result.emplace(work());
        } catch (...) {
            failure = std::current_exception();
        }
        // An idle source, so the quit is seen by the running loop, never before it starts.
        g_idle_add(quit_loop, loop);
    });
    // Blocks until the helper's idle quit fires; meanwhile this thread serves whatever the work
    // waits on, such as xclip asking this process's clipboard for data, which would otherwise
    // never be answered.
    g_main_loop_run(loop);
    helper.join();
    g_main_loop_unref(loop);
    // Rethrown only after the join and unref, so a failing command still leaves no thread or loop
    // behind.
    if (failure) std::rethrow_exception(failure);
    return std::move(*result);
}

// status stays -1 when the pipe or the spawn failed or the program was ended by a signal; tests
// read a nonzero status as the target not being offered.
struct Output {
    int status = -1;
    std::string bytes;
};

// Runs a program to its end and collects its standard output.
Output run_program(std::vector<std::string> argv) {
    // One pipe: the child's stdout is its write end, and this process reads the other end until
    // EOF.
    int pipe_fds[2];
    if (::pipe(pipe_fds) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
    // The child drops its copy of the read end; only the write end stays open in the child.
    posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe_fds[1]);
    Output out;
    // Output is collected in 64 KiB reads and appended, so a bitmap of any size comes back whole.
    char buffer[65536];
    ssize_t n;
    while ((n = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0) out.bytes.append(buffer, n);
    ::close(pipe_fds[0]);
    // Without a child there is nothing to wait for; bytes is empty (every writer is closed, so the
    // first read returned 0) and status keeps -1.
    if (spawned != 0) return out;
    int status = 0;
    ::waitpid(pid, &status, 0);
    // WEXITSTATUS only means something after a normal exit; a death by signal is reported as -1.
    out.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return out;
}

// What another program gets when it pastes this target.
Output paste(const std::string& target) {
    return while_serving([&] {
        return run_program({"xclip", "-o", "-selection", "clipboard", "-t", target});
    });
}

// Another program (xclip, kept in the foreground) taking the clipboard with one target. Runs
// the main loop until the X server reports the new owner; xclip is stopped on destruction.
class ForeignOwner {
  public:
    ForeignOwner(const std::string& target, const std::string& content) {
        // Ownership changes from this process's own earlier writes arrive and pass first.
        gdk_display_sync(gdk_display_get_default());
        // With FALSE the iteration never blocks and returns false once nothing was dispatched, so
        // this drains exactly what gdk_display_sync let arrive.
        while (g_main_context_iteration(nullptr, FALSE)) {
        }
        GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
        // Connected before xclip starts, so its owner change cannot come before anyone listens.
        const gulong handler =
            g_signal_connect(clipboard, "owner-change", G_CALLBACK(on_owner_change), this);
        // The -quiet flag keeps xclip in the foreground, so its pid lives as long as its ownership
        // and the child watch can tell when it ends.
        if (spawn({"xclip", "-quiet", "-i", "-selection", "clipboard", "-t", target}, content)) {
            // The watch also quits the wait if xclip exits before owning the clipboard, so the
            // constructor cannot hang; owns_clipboard then stays false.
            watch_ = g_child_watch_add(pid_, on_exit, this);
            loop_ = g_main_loop_new(nullptr, FALSE);
            // loop_ is non-null only while this wait runs; both callbacks ignore events that come
            // outside it.
            g_main_loop_run(loop_);
            g_main_loop_unref(loop_);
            loop_ = nullptr;
        }
        // Disconnected before the constructor returns, so the handler never runs with this pointer
        // after the object is gone.
        g_signal_handler_disconnect(clipboard, handler);
    }

    // watch_ is still 0 when spawning failed, so there is no process to stop or reap.
    ~ForeignOwner() {
        if (watch_ == 0) return;
        // Blocking iterations until on_exit has run, so xclip is reaped and gone before the next
        // test takes the clipboard.
        if (!exited_) ::kill(pid_, SIGTERM);
        while (!exited_) g_main_context_iteration(nullptr, TRUE);
    }

    // False when xclip could not start or ended before it owned the clipboard.
    bool owns_clipboard() const { return owner_seen_; }

  private:
    // Feeds content to xclip's stdin and closes it; xclip takes the clipboard only after reading
    // EOF.
    bool spawn(std::vector<std::string> argv, const std::string& content) {
        int pipe_fds[2];
        if (::pipe(pipe_fds) != 0) return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipe_fds[0], STDIN_FILENO);
        // The child must not keep a write end open, or its stdin would never reach EOF.
        posix_spawn_file_actions_addclose(&actions, pipe_fds[1]);
        std::vector<char*> args;
        for (auto& a : argv) args.push_back(a.data());
        args.push_back(nullptr);
        const bool spawned =
            posix_spawnp(&pid_, args[0], &actions, nullptr, args.data(), environ) == 0;
        posix_spawn_file_actions_destroy(&actions);
        ::close(pipe_fds[0]);
        // Handles short writes: for 100 bytes, a write of 60 is followed by one of the remaining
        // 40 from offset 60; a failed write stops the loop.
        for (std::size_t done = 0; spawned && done < content.size();) {
            const ssize_t n = ::write(pipe_fds[1], content.data() + done, content.size() - done);
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
        ::close(pipe_fds[1]);
        return spawned;
    }

    // Accepts only a change made while the constructor waits and only to a foreign window; this
    // process's own windows and a cleared owner (null) are skipped.
    static void on_owner_change(GtkClipboard*, GdkEvent* event, gpointer self) {
        auto* owner = static_cast<ForeignOwner*>(self);
        GdkWindow* window = event->owner_change.owner;
        // A window of another program reaches GDK as a foreign window.
        if (owner->loop_ == nullptr || window == nullptr ||
            gdk_window_get_window_type(window) != GDK_WINDOW_FOREIGN) {
            return;
        }
        owner->owner_seen_ = true;
        g_main_loop_quit(owner->loop_);
    }

    // Records the exit for the destructor and, if the constructor is still waiting, ends that
    // wait.
    static void on_exit(GPid, gint, gpointer self) {
        auto* owner = static_cast<ForeignOwner*>(self);
        owner->exited_ = true;
        if (owner->loop_ != nullptr) g_main_loop_quit(owner->loop_);
    }

    // Filled in by posix_spawnp; meaningful only when watch_ is nonzero.
    pid_t pid_ = -1;
    guint watch_ = 0;
    bool exited_ = false;
    // Set only by on_owner_change, after a foreign window became the owner.
    bool owner_seen_ = false;
    GMainLoop* loop_ = nullptr;
};

class X11Clipboard : public ::testing::Test {
  protected:
    // GTK is initialised only with DISPLAY set; otherwise gtk_ready_ stays false and every test
    // skips in SetUp.
    static void SetUpTestSuite() {
        if (std::getenv("DISPLAY") != nullptr)
            gtk_ready_ = gtk_init_check(nullptr, nullptr) != FALSE;
        // This thread runs the loop that serves the clipboard.
        gtk::mark_main_thread();
    }

    void SetUp() override {
        if (!gtk_ready_) GTEST_SKIP() << "needs an X server: run under xvfb-run (ctest does)";
        // Installed for each test; TearDown resets the backend and image decoder to nullptr, so no
        // test sees another's.
        install_gtk_clipboard();
        // Commands run on while_serving's helper thread while lines() reads on the test thread,
        // hence the mutex around lines_.
        set_clipboard_line_sink([this](std::string_view line) {
            std::lock_guard lock(mutex_);
            lines_.emplace_back(line);
        });
    }
    void TearDown() override {
        set_clipboard_line_sink({});
        platform::set_clipboard_backend(nullptr);
        platform::set_image_decoder(nullptr);
    }

    Answer call(const std::string& name, const std::string& args) {
        // The command runs on the helper so this thread stays free to serve the clipboard it may
        // be reading from or writing to.
        return while_serving([&] { return fixture.call(name, args); });
    }
    std::vector<std::string> lines() {
        std::lock_guard lock(mutex_);
        // Returns a copy taken under the lock, so callers compare it without holding mutex_.
        return lines_;
    }
    std::string stage(const std::string& name) const {
        // The staging folder under the data directory where, as the tests expect, copied files
        // appear under their given names.
        return (fixture.data_dir() / "clipboard" / "stage" / name).string();
    }
    static std::string uri(const std::string& path) { return *platform::x11::file_uri(path); }

    test::ShellFixture fixture;

  private:
    static inline bool gtk_ready_ = false;
    std::mutex mutex_;
    std::vector<std::string> lines_;
};

void save_png(const fs::path& path, int width, int height, const std::vector<std::uint8_t>& rgba) {
    GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, width, height);
    const int stride = gdk_pixbuf_get_rowstride(pixbuf);
    // Rows are copied one by one because the rowstride may be wider than width * 4.
    for (int y = 0; y < height; ++y) {
        std::copy_n(rgba.data() + y * width * 4, width * 4,
                    gdk_pixbuf_get_pixels(pixbuf) + y * stride);
    }
    ASSERT_TRUE(gdk_pixbuf_save(pixbuf, path.c_str(), "png", nullptr, nullptr));
    g_object_unref(pixbuf);
}

// RGB rows (top to bottom) of an image file's bytes, decoded independently of the code under test.
std::vector<std::uint8_t> rgb_of_image(const std::string& bytes, int& width, int& height) {
    // Decodes with gdk-pixbuf directly; if the bytes do not decode, width and height are left
    // untouched and the result is empty.
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
    gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(bytes.data()), bytes.size(),
                            nullptr);
    gdk_pixbuf_loader_close(loader, nullptr);
    GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader);
    std::vector<std::uint8_t> rgb;
    if (pixbuf != nullptr) {
        width = gdk_pixbuf_get_width(pixbuf);
        height = gdk_pixbuf_get_height(pixbuf);
        const int channels = gdk_pixbuf_get_n_channels(pixbuf);
        for (int y = 0; y < height; ++y) {
            const guchar* row =
                gdk_pixbuf_read_pixels(pixbuf) + y * gdk_pixbuf_get_rowstride(pixbuf);
            for (int x = 0; x < width; ++x)
                rgb.insert(rgb.end(), row + x * channels, row + x * channels + 3);
        }
    }
    g_object_unref(loader);
    return rgb;
}

TEST_F(X11Clipboard, CopiedImageReachesOtherProgramsAsPayloadBitmapAndFile) {
    const fs::path image = fixture.dir / "store" / "0f0e.png";
    fs::create_directories(image.parent_path());
    // Opaque red, transparent; opaque green, half-transparent blue.
    save_png(image, 2, 2, {255, 0, 0, 255, 0, 0, 0, 0, 0, 255, 0, 255, 0, 0, 255, 128});
    const std::string json = R"({"nodes":[{"id":"n1","t":"\u00e9"}]})";
    const Answer answer =
        call("write_clipboard_payload",
             Json{{"json", json}, {"imageFile", {{"path", image}, {"name", "Sunset"}}}}.dump());
    ASSERT_EQ(answer.text, "null");
    EXPECT_EQ(lines(), std::vector<std::string>{
                           "[clipboard] 单图片档:CF_DIB + 自定义载荷格式 + CF_HDROP(真图)"});

    const Output targets = paste("TARGETS");
    // xclip prints the offered target names, so each one is searched for as a substring.
    for (const char* target : {"com.norvane.parvel2-nodes-v1", "image/bmp", "text/uri-list",
                               "x-special/gnome-copied-files"}) {
        EXPECT_NE(targets.bytes.find(target), std::string::npos)
            << target << " in " << targets.bytes;
    }

    const Output payload = paste(kPayloadTarget);
    EXPECT_EQ(payload.status, 0);
    EXPECT_EQ(payload.bytes, json);

    const Output bmp = paste("image/bmp");
    ASSERT_EQ(bmp.status, 0);
    ASSERT_TRUE(bmp.bytes.starts_with("BM"));
    int width = 0, height = 0;
    const auto rgb = rgb_of_image(bmp.bytes, width, height);
    EXPECT_EQ(width, 2);
    EXPECT_EQ(height, 2);
    // Transparency is laid over white: the transparent pixel becomes 255,255,255, and blue at
    // alpha 128 gives 0*128/255 + 255*127/255 = 127 for red and green and 255 for blue.
    EXPECT_EQ(rgb, (std::vector<std::uint8_t>{255, 0, 0, 255, 255, 255, 0, 255, 0, 127, 127, 255}));

    const Output files = paste("text/uri-list");
    // The file offered is a staged copy named after the display name "Sunset" with the source's
    // extension.
    EXPECT_EQ(files.bytes, uri(stage("Sunset.png")) + "\r\n");
}

TEST_F(X11Clipboard, CopiedFilePathsReachOtherProgramsAndComeBack) {
    const fs::path a = fixture.dir / "store" / "a1.mp4";
    const fs::path b = fixture.dir / "store" / "b2.mp4";
    test::write_file(a, "first");
    test::write_file(b, "second");
    const Answer answer =
        call("write_clipboard_file_paths",
             Json{{"files", {{{"path", a}, {"name", "clip"}}, {b, "clip"}}}}.dump());
    ASSERT_EQ(answer.text, "null");
    EXPECT_EQ(lines(), std::vector<std::string>{"[clipboard] 已写入 CF_HDROP:2 个文件路径"});

    const std::string first = stage("clip.mp4");
    // The second copy under the same name gets a " (2)" suffix before its extension.
    const std::string second = stage("clip (2).mp4");
    EXPECT_EQ(paste("text/uri-list").bytes, uri(first) + "\r\n" + uri(second) + "\r\n");
    EXPECT_EQ(paste("x-special/gnome-copied-files").bytes,
              "copy\n" + uri(first) + "\n" + uri(second));
    EXPECT_NE(paste(kPayloadTarget).status, 0) << "file paths alone carry no payload";

    // Reading back from this process's own clipboard yields the staged paths, not the store paths.
    EXPECT_EQ(Json::parse(call("read_clipboard_file_paths", "{}").text), (Json{first, second}));
    EXPECT_EQ(call("read_clipboard_payload", "{}").text, "null");
}

TEST_F(X11Clipboard, PayloadPlacedByAnotherProgramIsReadBack) {
    const std::string json = R"({"nodes":[{"id":"x","text":"\u4E2D"}]})";
    ForeignOwner xclip(kPayloadTarget, json);
    ASSERT_TRUE(xclip.owns_clipboard());
    EXPECT_EQ(Json::parse(call("read_clipboard_payload", "{}").text), json);
    // The owner offers only the payload target, so no file list is read.
    EXPECT_EQ(call("read_clipboard_file_paths", "{}").text, "[]");
}

// xclip answers whatever target it is asked for with its one content: the payload formats and
// the file list are read only when the owner offers them.
TEST_F(X11Clipboard, TextOfAnOwnerThatAnswersEveryTargetIsNeitherPayloadNorFiles) {
    // This process owns the clipboard first, so a passing read proves it came from xclip and not
    // from stale local data.
    ASSERT_EQ(call("write_clipboard_payload",
                   Json{{"json", R"({"nodes":[]})"}, {"textValue", "copied here"}}.dump())
                  .text,
              "null");
    const std::string text = "file:///tmp/notes.txt";
    ForeignOwner xclip("UTF8_STRING", text);
    ASSERT_TRUE(xclip.owns_clipboard());
    // Guards the premise: if xclip stopped serving every target, this test would prove nothing.
    ASSERT_EQ(paste(kPayloadTarget).bytes, text) << "xclip no longer answers every target";

    EXPECT_EQ(call("read_clipboard_payload", "{}").text, "null");
    EXPECT_EQ(call("read_clipboard_file_paths", "{}").text, "[]");
}

TEST_F(X11Clipboard, FilesCopiedInAnotherProgramAreReadAsLocalPaths) {
    // Mixes a comment line, a non-file URL and a localhost URI with percent-escapes; only the file
    // URIs come back, decoded to local paths.
    ForeignOwner xclip("text/uri-list",
                       "# copied\r\nfile:///tmp/a%20b.txt\r\nhttps://example.com/x\r\n"
                       "file://localhost/srv/%E6%96%87.txt\r\n");
    ASSERT_TRUE(xclip.owns_clipboard());
    EXPECT_EQ(Json::parse(call("read_clipboard_file_paths", "{}").text),
              (Json{"/tmp/a b.txt", "/srv/\u6587.txt"}));
}

TEST_F(X11Clipboard, PayloadFileDropIsTheLastResortAndIsReadBack) {
    const std::string json = R"({"only":"json"})";
    // With neither imageFile nor textValue, the payload reaches others only as a file in the data
    // directory, offered as a URI list.
    ASSERT_EQ(call("write_clipboard_payload", Json{{"json", json}}.dump()).text, "null");
    const std::string payload_file =
        (fixture.data_dir() / "clipboard" / "clipboard-nodes.json").string();
    EXPECT_EQ(paste("text/uri-list").bytes, uri(payload_file) + "\r\n");
    EXPECT_NE(paste(kPayloadTarget).status, 0);
    EXPECT_EQ(Json::parse(call("read_clipboard_payload", "{}").text), json);
    // This path writes no diagnostic line.
    EXPECT_TRUE(lines().empty());
}

TEST_F(X11Clipboard, InlineTextIsPastedAsUtf8Text) {
    const Answer answer =
        call("write_clipboard_payload",
             Json{{"json", "{}"}, {"textValue", "h\u00e9llo \u4E16\u754C"}}.dump());
    ASSERT_EQ(answer.text, "null");
    // Both UTF-8 text targets serve the same bytes, and the payload target serves the JSON.
    EXPECT_EQ(paste("UTF8_STRING").bytes, "h\u00e9llo \u4E16\u754C");
    EXPECT_EQ(paste("text/plain;charset=utf-8").bytes, "h\u00e9llo \u4E16\u754C");
    EXPECT_EQ(paste(kPayloadTarget).bytes, "{}");
}

// As the desktop's text widgets read it: whichever text target the owner offers, in the
// encoding that target names; text/plain (no character set named) as UTF-8 when it is that.
TEST_F(X11Clipboard, TextOfOtherProgramsIsReadFromWhicheverTextTargetTheyOffer) {
    // served is what xclip hands out as target; text is the expected JSON result, null when the
    // target carries no text.
    struct Case {
        const char* target;
        std::string served;
        Json text;
    };
    const Case cases[] = {
        {"UTF8_STRING", "\u6587\u5B57 \U0001F600\nnext", "\u6587\u5B57 \U0001F600\nnext"},
        {"text/plain", "\u6587\u5B57", "\u6587\u5B57"},
        {"COMPOUND_TEXT", "caf\xE9", "caf\u00E9"},
        {"STRING", "caf\xE9", "caf\u00E9"},  // xclip lists no targets for it
        {"image/png", "\x89PNG\r\n", nullptr},
    };
    // Each case builds its own owner; its destructor stops xclip at the end of the iteration,
    // before the next case takes the clipboard.
    for (const auto& c : cases) {
        ForeignOwner xclip(c.target, c.served);
        ASSERT_TRUE(xclip.owns_clipboard()) << c.target;
        EXPECT_EQ(Json::parse(call("read_clipboard_text", "{}").text), c.text) << c.target;
    }
}

TEST_F(X11Clipboard, TextCopiedHereIsReadBack) {
    ASSERT_EQ(call("write_clipboard_payload",
                   Json{{"json", "{}"}, {"textValue", "h\u00e9llo \u4E16\u754C"}}.dump())
                  .text,
              "null");
    // The text written here is read back from this process's own clipboard unchanged.
    EXPECT_EQ(Json::parse(call("read_clipboard_text", "{}").text), "h\u00e9llo \u4E16\u754C");
}

}  // namespace
}  // namespace parvel
