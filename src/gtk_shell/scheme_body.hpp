#pragma once
// Bodies of answers to requests of our schemes. WebKit forwards each read of a body to the page
// as one message; a message past 4 KiB crosses in a shared memory region of its own, mapped and
// unmapped on both sides (on a virtual machine the unmapping stalls every core), which makes a
// large answer crawl at a few MB/s. Reads of a body stop short of that, so each piece crosses
// inline in the socket.
#include <gio/gio.h>

namespace parvel::gtk {

// The most a body read hands WebKit: a 4 KiB message less room for its header.
inline constexpr gsize kSchemeBodyPiece = 3840;

// A memory stream over `bytes` (referenced) whose reads hand out at most kSchemeBodyPiece bytes.
GInputStream* scheme_body_new(GBytes* bytes);

}  // namespace parvel::gtk
