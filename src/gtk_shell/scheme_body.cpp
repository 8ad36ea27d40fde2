#include "gtk_shell/scheme_body.hpp"

#include <algorithm>

namespace {

// A memory stream stays pollable, so WebKit's reads of it complete on the main loop without a
// thread of the pool for each piece.
struct SchemeBody {
    GMemoryInputStream parent;
};

struct SchemeBodyClass {
    GMemoryInputStreamClass parent_class;
};

G_DEFINE_TYPE(SchemeBody, scheme_body, G_TYPE_MEMORY_INPUT_STREAM)

gssize scheme_body_read(GInputStream* stream, void* buffer, gsize count, GCancellable* cancellable, GError** error) {
    const gsize piece = std::min(count, parvel::gtk::kSchemeBodyPiece);
    return G_INPUT_STREAM_CLASS(scheme_body_parent_class)->read_fn(stream, buffer, piece, cancellable, error);
}

void scheme_body_class_init(SchemeBodyClass* klass) { G_INPUT_STREAM_CLASS(klass)->read_fn = scheme_body_read; }

void scheme_body_init(SchemeBody*) {}

}  // namespace

namespace parvel::gtk {

GInputStream* scheme_body_new(GBytes* bytes) {
    auto* stream = G_MEMORY_INPUT_STREAM(g_object_new(scheme_body_get_type(), nullptr));
    g_memory_input_stream_add_bytes(stream, bytes);
    return G_INPUT_STREAM(stream);
}

}  // namespace parvel::gtk
