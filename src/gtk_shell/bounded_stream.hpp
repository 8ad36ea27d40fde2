#pragma once
// An input stream that ends after a given number of bytes of the stream it wraps: one byte
// range of a file, read ahead in chunks of at most 128 KiB (never past the range) and handed to
// WebKit in pieces of at most kSchemeBodyPiece bytes.
#include <gio/gio.h>

#include <cstdint>

namespace parvel::gtk {

// Takes a reference to `base`; the new stream closes `base` when it is closed.
GInputStream* bounded_stream_new(GInputStream* base, std::uint64_t length);

}  // namespace parvel::gtk
