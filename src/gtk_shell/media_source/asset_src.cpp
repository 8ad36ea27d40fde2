// A GStreamer source for "asset://" addresses, loaded into WebKit's web processes so that
// <video> and <audio> elements play stored files. WebKit hands media addresses straight to
// GStreamer instead of to the view's scheme handler, so the asset protocol's rules are applied
// here too: only regular files inside the folder named by PARVEL_ASSET_ROOT (on the real path),
// read by range as the player seeks, never whole.
#include <gst/base/gstbasesrc.h>
#include <gst/gst.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <variant>

#include "asset_protocol/asset_address.hpp"
#include "platform/contained_file.hpp"
#include "gtk_shell/media_source/media_source_env.hpp"

namespace {

// Instance state: uri is the address stored by uri_set_uri, fd stays -1 whenever no file is open
// (after init, after stop, or when start failed), and size is the byte length taken when start
// opened the file, which bounds every read in fill.
struct AssetSrc {
    GstBaseSrc parent;
    gchar* uri;
    int fd;
    guint64 size;
};

struct AssetSrcClass {
    GstBaseSrcClass parent_class;
};

void uri_handler_init(gpointer iface, gpointer);

// Implementing the URI handler interface lets GStreamer pick this element for any address whose
// protocol uri_get_protocols lists.
G_DEFINE_TYPE_WITH_CODE(AssetSrc, asset_src, GST_TYPE_BASE_SRC,
                        G_IMPLEMENT_INTERFACE(GST_TYPE_URI_HANDLER, uri_handler_init))

GstStaticPadTemplate src_template = GST_STATIC_PAD_TEMPLATE("src", GST_PAD_SRC, GST_PAD_ALWAYS, GST_STATIC_CAPS_ANY);

AssetSrc* self_of(gpointer p) { return reinterpret_cast<AssetSrc*>(p); }

// Runs before any fill or get_size. It refuses with NOT_AUTHORIZED when the root variable is unset
// or not absolute, when no address was set, or when the address yields no path, and only then
// opens the path under the served root.
gboolean asset_src_start(GstBaseSrc* base) {
    AssetSrc* self = self_of(base);
    const char* root = std::getenv(parvel::kAssetRootEnv);
    auto path = self->uri ? parvel::asset::path_of_address(self->uri) : std::nullopt;
    if (root == nullptr || root[0] != '/' || !path) {
        GST_ELEMENT_ERROR(base, RESOURCE, NOT_AUTHORIZED, ("address not allowed"), ("%s", self->uri ? self->uri : ""));
        return FALSE;
    }
    auto opened = parvel::platform::open_contained_file(parvel::asset::served_root(root), *path);
    if (auto* error = std::get_if<parvel::platform::ContainmentError>(&opened)) {
        using Kind = parvel::platform::ContainmentError::Kind;
        // Outside and Refused mean the file exists but may not be served, so they map to
        // NOT_AUTHORIZED; every other kind maps to NOT_FOUND.
        if (error->kind == Kind::Outside || error->kind == Kind::Refused) {
            GST_ELEMENT_ERROR(base, RESOURCE, NOT_AUTHORIZED, ("file not allowed"), ("%s", error->detail.c_str()));
        } else {
            GST_ELEMENT_ERROR(base, RESOURCE, NOT_FOUND, ("file not found"), ("%s", error->detail.c_str()));
        }
        return FALSE;
    }
    // The error alternative has returned above, so the variant holds the file; its size is read
    // before release hands over the descriptor that stop or finalize later closes.
    auto& file = std::get<parvel::platform::ContainedFile>(opened);
    self->size = file.size();
    self->fd = file.release();
    return TRUE;
}

gboolean asset_src_stop(GstBaseSrc* base) {
    AssetSrc* self = self_of(base);
    // Resetting to -1 keeps finalize from closing the same descriptor a second time and makes
    // get_size fail again.
    if (self->fd >= 0) ::close(self->fd);
    self->fd = -1;
    return TRUE;
}

gboolean asset_src_get_size(GstBaseSrc* base, guint64* size) {
    AssetSrc* self = self_of(base);
    // Before start there is no size to report, so the base class treats it as unknown.
    if (self->fd < 0) return FALSE;
    *size = self->size;
    return TRUE;
}

gboolean asset_src_is_seekable(GstBaseSrc*) { return TRUE; }

// Reads with pread at the asked offset, so seeking never moves a shared file position. Example:
// size 1000, offset 900, length 4096 gives wanted 100; the buffer shrinks to 100 bytes with
// offsets 900 to 1000. Offset 1000 returns EOS at once.
GstFlowReturn asset_src_fill(GstBaseSrc* base, guint64 offset, guint length, GstBuffer* buffer) {
    AssetSrc* self = self_of(base);
    if (offset >= self->size) return GST_FLOW_EOS;
    GstMapInfo map;
    if (!gst_buffer_map(buffer, &map, GST_MAP_WRITE)) return GST_FLOW_ERROR;
    gsize filled = 0;
    const gsize wanted = std::min<guint64>(length, self->size - offset);
    while (filled < wanted) {
        const ssize_t got = ::pread(self->fd, map.data + filled, wanted - filled, static_cast<off_t>(offset + filled));
        // An interrupted read is retried; end of file or any other error stops the loop with what
        // was read so far.
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        filled += static_cast<gsize>(got);
    }
    gst_buffer_unmap(buffer, &map);
    // A short read still delivers its bytes; only a read that got nothing at all is an error.
    if (filled == 0) {
        GST_ELEMENT_ERROR(base, RESOURCE, READ, ("read failed"), (nullptr));
        return GST_FLOW_ERROR;
    }
    gst_buffer_set_size(buffer, filled);
    GST_BUFFER_OFFSET(buffer) = offset;
    GST_BUFFER_OFFSET_END(buffer) = offset + filled;
    return GST_FLOW_OK;
}

// Closes the descriptor here as well, for an element freed without stop having run.
void asset_src_finalize(GObject* object) {
    AssetSrc* self = self_of(object);
    g_free(self->uri);
    if (self->fd >= 0) ::close(self->fd);
    G_OBJECT_CLASS(asset_src_parent_class)->finalize(object);
}

void asset_src_class_init(AssetSrcClass* klass) {
    G_OBJECT_CLASS(klass)->finalize = asset_src_finalize;
    GstElementClass* element_class = GST_ELEMENT_CLASS(klass);
    gst_element_class_add_static_pad_template(element_class, &src_template);
    gst_element_class_set_static_metadata(element_class, "Parvel asset source", "Source/File",
                                          "Reads stored files of the application's data folder",
                                          "Parvel 2");
    GstBaseSrcClass* base_class = GST_BASE_SRC_CLASS(klass);
    base_class->start = asset_src_start;
    base_class->stop = asset_src_stop;
    base_class->get_size = asset_src_get_size;
    base_class->is_seekable = asset_src_is_seekable;
    base_class->fill = asset_src_fill;
}

// Byte format makes the offsets and lengths handed to fill, and the size from get_size, byte
// counts.
void asset_src_init(AssetSrc* self) {
    self->uri = nullptr;
    self->fd = -1;
    self->size = 0;
    gst_base_src_set_format(GST_BASE_SRC(self), GST_FORMAT_BYTES);
}

GstURIType uri_get_type(GType) { return GST_URI_SRC; }

const gchar* const* uri_get_protocols(GType) {
    static const gchar* protocols[] = {"asset", nullptr};
    return protocols;
}

gchar* uri_get_uri(GstURIHandler* handler) { return g_strdup(self_of(handler)->uri); }

// Only the address shape is checked here; the root and containment are checked in start. A
// rejected address leaves the previous one in place.
gboolean uri_set_uri(GstURIHandler* handler, const gchar* uri, GError** error) {
    if (!parvel::asset::path_of_address(uri ? uri : "")) {
        g_set_error(error, GST_URI_ERROR, GST_URI_ERROR_BAD_URI, "not an asset address");
        return FALSE;
    }
    AssetSrc* self = self_of(handler);
    g_free(self->uri);
    self->uri = g_strdup(uri);
    return TRUE;
}

void uri_handler_init(gpointer iface, gpointer) {
    auto* uri_iface = static_cast<GstURIHandlerInterface*>(iface);
    uri_iface->get_type = uri_get_type;
    uri_iface->get_protocols = uri_get_protocols;
    uri_iface->get_uri = uri_get_uri;
    uri_iface->set_uri = uri_set_uri;
}

gboolean plugin_init(GstPlugin* plugin) {
    // Primary rank makes automatic plugging prefer this element over lower-ranked handlers of the
    // same protocol.
    return gst_element_register(plugin, "parvelassetsrc", GST_RANK_PRIMARY, asset_src_get_type());
}

}  // namespace

#define PACKAGE "parvel2"
GST_PLUGIN_DEFINE(GST_VERSION_MAJOR, GST_VERSION_MINOR, parvelasset, "asset:// source of Parvel 2", plugin_init,
                  "0.0.1", "Proprietary", "parvel2", "parvel2")
