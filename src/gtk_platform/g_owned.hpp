#pragma once
// Owning pointers for what GLib hands out with a reference or a block to give back: the owner
// releases it on every path, in place of an unref or free beside each return.
#include <glib-object.h>

#include <memory>

namespace parvel::gtk {

template <auto Release>
struct GRelease {
    template <class T>
    void operator()(T* pointer) const {
        Release(pointer);
    }
};

// A pointer released with `Release` (g_object_unref, g_bytes_unref, ...) when its owner goes.
template <class T, auto Release>
using GOwned = std::unique_ptr<T, GRelease<Release>>;

template <class T>
using GObjectPtr = GOwned<T, g_object_unref>;

// A block of memory GLib allocated (strings from g_object_get, file names, ...).
template <class T = gchar>
using GFreed = GOwned<T, g_free>;

}  // namespace parvel::gtk
