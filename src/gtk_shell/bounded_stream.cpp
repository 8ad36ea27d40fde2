/*
 * A GFilterInputStream subclass that stops after a byte count, over a GBufferedInputStream that
 * holds the read-ahead chunk. `remaining` counts the range bytes not yet handed out, and every
 * read or skip path subtracts what it got, so zero means end of stream. Synchronous reads go
 * through the buffered stream directly. Asynchronous reads answer at once from bytes already
 * buffered; only an empty buffer costs one fill of a chunk no longer than what is left, answered
 * from the buffer in on_filled.
 */
#include "gtk_shell/bounded_stream.hpp"

#include <algorithm>

#include "gtk_platform/g_owned.hpp"
#include "gtk_shell/scheme_body.hpp"

namespace {

// A file is read ahead in chunks of this size on a pool thread, and WebKit's reads of small
// pieces are served from the chunk on the main loop: one thread hand-off per chunk, not per piece.
constexpr gsize kReadAhead = 128 * 1024;

// `remaining` is the number of range bytes not yet read or skipped.
struct BoundedStream {
    GFilterInputStream parent;
    guint64 remaining;
};

struct BoundedStreamClass {
    GFilterInputStreamClass parent_class;
};

// Defines bounded_stream_get_type and expects bounded_stream_class_init and bounded_stream_init
// below.
G_DEFINE_TYPE(BoundedStream, bounded_stream, G_TYPE_FILTER_INPUT_STREAM)

BoundedStream* self_of(GInputStream* stream) { return reinterpret_cast<BoundedStream*>(stream); }

// The base is always the buffered stream made in bounded_stream_new.
GBufferedInputStream* ahead_of(GInputStream* stream) {
    return G_BUFFERED_INPUT_STREAM(g_filter_input_stream_get_base_stream(G_FILTER_INPUT_STREAM(stream)));
}

// The smallest of the caller's count, the bytes left and kSchemeBodyPiece; for example, with 300
// bytes left a read of 65536 gets at most 300.
gsize next_piece(GInputStream* stream, gsize count) {
    return static_cast<gsize>(std::min<guint64>({count, self_of(stream)->remaining, parvel::gtk::kSchemeBodyPiece}));
}

// Hands out what the read-ahead chunk already holds, never reading the file.
gssize take_buffered(GInputStream* stream, void* buffer, gsize wanted) {
    GBufferedInputStream* ahead = ahead_of(stream);
    // `n` never exceeds what is available, so the read below is served from the buffer without
    // touching the file.
    const gsize n = std::min(wanted, g_buffered_input_stream_get_available(ahead));
    // Nothing buffered answers 0, which readers take as end of stream; after a fill that reached
    // the file's end this ends the body.
    if (n == 0) return 0;
    const gssize got = g_input_stream_read(G_INPUT_STREAM(ahead), buffer, n, nullptr, nullptr);
    if (got > 0) self_of(stream)->remaining -= static_cast<guint64>(got);
    return got;
}

// The buffered stream refills from the file as needed, so this path may block.
gssize bounded_read(GInputStream* stream, void* buffer, gsize count, GCancellable* cancellable, GError** error) {
    const gsize wanted = next_piece(stream, count);
    if (wanted == 0) return 0;
    const gssize got = g_input_stream_read(G_INPUT_STREAM(ahead_of(stream)), buffer, wanted, cancellable, error);
    if (got > 0) self_of(stream)->remaining -= static_cast<guint64>(got);
    return got;
}

struct PendingRead {
    void* buffer;
    gsize wanted;
};

// Adopts the task reference passed as user data, so the task is released when this returns.
void on_filled(GObject* source, GAsyncResult* result, gpointer data) {
    parvel::gtk::GObjectPtr<GTask> task(G_TASK(data));
    GError* error = nullptr;
    const gssize filled = g_buffered_input_stream_fill_finish(G_BUFFERED_INPUT_STREAM(source), result, &error);
    // A failed fill passes its error to the reader's callback and nothing is counted.
    if (filled < 0) return g_task_return_error(task.get(), error);
    auto* stream = G_INPUT_STREAM(g_task_get_source_object(task.get()));
    const auto* pending = static_cast<PendingRead*>(g_task_get_task_data(task.get()));
    g_task_return_int(task.get(), take_buffered(stream, pending->buffer, pending->wanted));
}

void bounded_read_async(GInputStream* stream, void* buffer, gsize count, int priority, GCancellable* cancellable,
                        GAsyncReadyCallback callback, gpointer user_data) {
    GTask* task = g_task_new(stream, cancellable, callback, user_data);
    g_task_set_priority(task, priority);
    const gsize wanted = next_piece(stream, count);
    // Nothing wanted (range used up) or bytes already buffered: answer at once from the buffer.
    if (wanted == 0 || g_buffered_input_stream_get_available(ahead_of(stream)) > 0) {
        g_task_return_int(task, take_buffered(stream, buffer, wanted));
        // The task keeps itself alive until its callback has run, so our reference can go now.
        g_object_unref(task);
        return;
    }
    // The reader's buffer and size wait on the task for on_filled; the task frees them.
    g_task_set_task_data(task, new PendingRead{buffer, wanted}, [](gpointer p) { delete static_cast<PendingRead*>(p); });
    // Never past the range: the chunk holds at most what is left of it.
    const gsize chunk = static_cast<gsize>(std::min<guint64>(self_of(stream)->remaining, kReadAhead));
    // Our task reference goes to on_filled as user data. For example, 50000 bytes left fill 50000;
    // 1 MiB left fills 131072.
    g_buffered_input_stream_fill_async(ahead_of(stream), static_cast<gssize>(chunk), priority, cancellable, on_filled, task);
}

// `result` is the GTask made in bounded_read_async.
gssize bounded_read_finish(GInputStream*, GAsyncResult* result, GError** error) {
    return g_task_propagate_int(G_TASK(result), error);
}

// Skips at most what is left of the range, through the buffered stream so buffered bytes are used
// up first.
gssize bounded_skip(GInputStream* stream, gsize count, GCancellable* cancellable, GError** error) {
    auto* self = self_of(stream);
    const gsize wanted = static_cast<gsize>(std::min<guint64>(count, self->remaining));
    if (wanted == 0) return 0;
    const gssize skipped = g_input_stream_skip(G_INPUT_STREAM(ahead_of(stream)), wanted, cancellable, error);
    if (skipped > 0) self->remaining -= static_cast<guint64>(skipped);
    return skipped;
}

// Close is inherited from the filter stream, which closes the buffered stream because of
// close-base-stream.
void bounded_stream_class_init(BoundedStreamClass* klass) {
    GInputStreamClass* stream_class = G_INPUT_STREAM_CLASS(klass);
    stream_class->read_fn = bounded_read;
    stream_class->read_async = bounded_read_async;
    stream_class->read_finish = bounded_read_finish;
    stream_class->skip = bounded_skip;
}

// The real count is set by bounded_stream_new after construction.
void bounded_stream_init(BoundedStream* self) { self->remaining = 0; }

}  // namespace

namespace parvel::gtk {

GInputStream* bounded_stream_new(GInputStream* base, std::uint64_t length) {
    // The buffer is sized to the range, clamped to 1..kReadAhead: length 5000 gives 5000, length
    // 10 MiB gives 131072, length 0 gives 1.
    const gsize chunk = static_cast<gsize>(std::clamp<std::uint64_t>(length, 1, kReadAhead));
    // The new stream takes its own reference through base-stream, so `ahead` dropping its
    // reference at scope end is balanced.
    GObjectPtr<GInputStream> ahead(g_buffered_input_stream_new_sized(base, chunk));
    auto* stream = static_cast<BoundedStream*>(
        g_object_new(bounded_stream_get_type(), "base-stream", ahead.get(), "close-base-stream", TRUE, nullptr));
    // The caller receives the only reference to the new stream.
    stream->remaining = length;
    return G_INPUT_STREAM(stream);
}

}  // namespace parvel::gtk
