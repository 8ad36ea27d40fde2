/*
 * Defines a GIO filter input stream that reads at most a set number of bytes from its base stream,
 * then reports end of stream. bounded_stream_new sets the byte budget. Read and skip each subtract
 * only what the base actually delivered, and reads are also capped per call at kSchemeBodyPiece.
 * The base stream is closed together with this one.
 */
#include "shell/gtk/bounded_stream.hpp"

#include <algorithm>

#include "shell/gtk/scheme_body.hpp"

namespace {

struct BoundedStream {
    GFilterInputStream parent;
    guint64 remaining;
};

struct BoundedStreamClass {
    GFilterInputStreamClass parent_class;
};

G_DEFINE_TYPE(BoundedStream, bounded_stream, G_TYPE_FILTER_INPUT_STREAM)

GInputStream* base_of(GInputStream* stream) {
    return g_filter_input_stream_get_base_stream(G_FILTER_INPUT_STREAM(stream));
}

gssize bounded_read(GInputStream* stream, void* buffer, gsize count, GCancellable* cancellable, GError** error) {
    auto* self = reinterpret_cast<BoundedStream*>(stream);
    // Takes the smallest of the caller's count, the bytes left and the per-read piece. Once
    // remaining reaches 0, every read returns 0, which GIO readers take as end of stream.
    const gsize wanted = static_cast<gsize>(std::min<guint64>({count, self->remaining, parvel::gtk::kSchemeBodyPiece}));
    if (wanted == 0) return 0;
    const gssize got = g_input_stream_read(base_of(stream), buffer, wanted, cancellable, error);
    // An error (-1) or a short read of 0 leaves the budget unchanged.
    if (got > 0) self->remaining -= static_cast<guint64>(got);
    return got;
}

gssize bounded_skip(GInputStream* stream, gsize count, GCancellable* cancellable, GError** error) {
    auto* self = reinterpret_cast<BoundedStream*>(stream);
    // Skips are capped only by the bytes left, not by the per-read piece.
    const gsize wanted = static_cast<gsize>(std::min<guint64>(count, self->remaining));
    if (wanted == 0) return 0;
    const gssize skipped = g_input_stream_skip(base_of(stream), wanted, cancellable, error);
    if (skipped > 0) self->remaining -= static_cast<guint64>(skipped);
    return skipped;
}

void bounded_stream_class_init(BoundedStreamClass* klass) {
    GInputStreamClass* stream_class = G_INPUT_STREAM_CLASS(klass);
    stream_class->read_fn = bounded_read;
    stream_class->skip = bounded_skip;
}

// Starts at zero; bounded_stream_new sets the real budget right after construction.
void bounded_stream_init(BoundedStream* self) { self->remaining = 0; }

}  // namespace

namespace parvel::gtk {

GInputStream* bounded_stream_new(GInputStream* base, std::uint64_t length) {
    // "close-base-stream" TRUE makes closing this stream close the base as well.
    auto* stream = static_cast<BoundedStream*>(
        g_object_new(bounded_stream_get_type(), "base-stream", base, "close-base-stream", TRUE, nullptr));
    stream->remaining = length;
    return G_INPUT_STREAM(stream);
}

}  // namespace parvel::gtk
