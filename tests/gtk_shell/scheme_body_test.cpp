// The bodies our schemes answer with are read by WebKit in pieces that each cross to the page
// inline in one message: every read, blocking or not, stops at kSchemeBodyPiece bytes and the
// pieces add up to the whole body.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "gtk_platform/g_owned.hpp"
#include "gtk_shell/bounded_stream.hpp"
#include "gtk_shell/scheme_body.hpp"

namespace parvel::gtk {
namespace {

constexpr gsize kWebKitRead = 8192;  // what WebKit asks for at each read

std::string text_of(std::size_t size) {
    std::string text(size, '\0');
    for (std::size_t i = 0; i < size; ++i) text[i] = static_cast<char>(i * 131 % 251);
    return text;
}

GBytes* bytes_of(const std::string& text) { return g_bytes_new(text.data(), text.size()); }

struct Read {
    std::string body;
    std::vector<gssize> pieces;
};

Read read_blocking(GInputStream* stream) {
    Read read;
    std::vector<char> buffer(kWebKitRead);
    for (;;) {
        GError* error = nullptr;
        const gssize got = g_input_stream_read(stream, buffer.data(), buffer.size(), nullptr, &error);
        EXPECT_EQ(error, nullptr);
        if (got <= 0) break;
        read.pieces.push_back(got);
        read.body.append(buffer.data(), static_cast<std::size_t>(got));
    }
    return read;
}

// As WebKit reads a response: one asynchronous read after another on the main loop.
struct AsyncRead {
    GInputStream* stream;
    Read read;
    std::vector<char> buffer = std::vector<char>(kWebKitRead);
    bool done = false;

    void next() {
        g_input_stream_read_async(stream, buffer.data(), buffer.size(), G_PRIORITY_DEFAULT, nullptr, on_read, this);
    }
    static void on_read(GObject* source, GAsyncResult* result, gpointer self) {
        auto& state = *static_cast<AsyncRead*>(self);
        const gssize got = g_input_stream_read_finish(G_INPUT_STREAM(source), result, nullptr);
        if (got <= 0) {
            state.done = true;
            return;
        }
        state.read.pieces.push_back(got);
        state.read.body.append(state.buffer.data(), static_cast<std::size_t>(got));
        state.next();
    }
};

Read read_async(GInputStream* stream) {
    AsyncRead state{stream, {}};
    state.next();
    while (!state.done) g_main_context_iteration(nullptr, TRUE);
    return state.read;
}

struct Case {
    const char* name;
    std::size_t size;
    std::function<GInputStream*(const std::string&)> open;
    std::function<Read(GInputStream*)> read;
};

GInputStream* answer_body(const std::string& text) {
    const GOwned<GBytes, g_bytes_unref> bytes(bytes_of(text));
    return scheme_body_new(bytes.get());
}

// A file's byte range: the asset protocol's body, over a stream WebKit reads on a pool thread.
GInputStream* range_body(const std::string& text) {
    const GOwned<GBytes, g_bytes_unref> bytes(bytes_of(text + "past the range"));
    const GObjectPtr<GInputStream> base(g_memory_input_stream_new_from_bytes(bytes.get()));
    return bounded_stream_new(base.get(), text.size());
}

TEST(ShellSchemeBody, ReadsStopAtOnePieceAndAddUpToTheBody) {
    const std::size_t large = 5 * kSchemeBodyPiece + 17;
    const Case cases[] = {
        {"answer, blocking", large, answer_body, read_blocking},
        {"answer, on the main loop", large, answer_body, read_async},
        {"answer, one piece exactly", kSchemeBodyPiece, answer_body, read_async},
        {"answer, empty", 0, answer_body, read_async},
        {"byte range, blocking", large, range_body, read_blocking},
        {"byte range, on the main loop", large, range_body, read_async},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = text_of(c.size);
        const GObjectPtr<GInputStream> stream(c.open(text));
        const Read read = c.read(stream.get());
        EXPECT_EQ(read.body.size(), text.size());
        EXPECT_TRUE(read.body == text);
        for (const gssize piece : read.pieces) EXPECT_LE(static_cast<gsize>(piece), kSchemeBodyPiece);
    }
}

// A stream over a text that counts the reads made of it, read on a pool thread as a file is.
struct CountedText {
    GInputStream parent;
    std::string* text;
    std::size_t at;
    int reads;
};

struct CountedTextClass {
    GInputStreamClass parent_class;
};

G_DEFINE_TYPE(CountedText, counted_text, G_TYPE_INPUT_STREAM)

gssize counted_text_read(GInputStream* stream, void* buffer, gsize count, GCancellable*, GError**) {
    auto* self = reinterpret_cast<CountedText*>(stream);
    ++self->reads;
    const std::size_t n = std::min(count, self->text->size() - self->at);
    std::memcpy(buffer, self->text->data() + self->at, n);
    self->at += n;
    return static_cast<gssize>(n);
}

void counted_text_class_init(CountedTextClass* klass) { G_INPUT_STREAM_CLASS(klass)->read_fn = counted_text_read; }
void counted_text_init(CountedText* self) {
    self->text = nullptr;
    self->at = 0;
    self->reads = 0;
}

// WebKit's small pieces of a file's range come from a chunk read ahead, not a read of the file
// (and a pool thread's hand-off) each; none of the file past the range is read.
TEST(ShellSchemeBody, AByteRangeReadsItsFileInChunks) {
    for (const std::size_t size : {std::size_t{300 * 1024}, std::size_t{3 * kSchemeBodyPiece + 5}}) {
        SCOPED_TRACE(size);
        const std::string text = text_of(size);
        std::string file = text + "past the range";
        auto* counted = static_cast<CountedText*>(g_object_new(counted_text_get_type(), nullptr));
        counted->text = &file;
        const GObjectPtr<GInputStream> base(G_INPUT_STREAM(counted));
        const GObjectPtr<GInputStream> stream(bounded_stream_new(base.get(), text.size()));
        const Read read = read_async(stream.get());
        EXPECT_TRUE(read.body == text);
        EXPECT_LE(static_cast<std::size_t>(counted->reads) * 4, read.pieces.size());
        EXPECT_EQ(counted->at, text.size());
    }
}

// A pollable body is read on the main loop itself, not a pool thread for each piece.
TEST(ShellSchemeBody, AnAnswerStaysPollable) {
    const GObjectPtr<GInputStream> stream(answer_body("text"));
    ASSERT_TRUE(G_IS_POLLABLE_INPUT_STREAM(stream.get()));
    EXPECT_TRUE(g_pollable_input_stream_can_poll(G_POLLABLE_INPUT_STREAM(stream.get())));
}

}  // namespace
}  // namespace parvel::gtk
