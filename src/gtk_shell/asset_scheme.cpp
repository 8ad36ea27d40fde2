/*
 * Serves the asset scheme for WebKit: each request's URI, method and Range header go to the asset
 * protocol, and its reply becomes a WebKit response with status, reason, content type and headers.
 * A reply with a file is streamed from the reply's offset for exactly its length through a bounded
 * stream. A reply with text is handed to WebKit as bytes over the moved string. The data-folder
 * source is owned by the registration and deleted through WebKit's destroy notify.
 */
#include "gtk_shell/asset_scheme.hpp"

#include <gio/gunixinputstream.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "asset_protocol/asset_protocol.hpp"
#include "gtk_platform/g_owned.hpp"
#include "gtk_shell/bounded_stream.hpp"
#include "gtk_shell/scheme_body.hpp"

namespace parvel::gtk {
namespace {

GObjectPtr<GInputStream> body_of(asset::AssetReply& reply) {
    if (reply.file) {
        // From here the descriptor belongs to this code: either the close below or the unix stream
        // closes it.
        const int fd = reply.file->release();
        if (reply.offset > 0 && ::lseek(fd, static_cast<off_t>(reply.offset), SEEK_SET) < 0) {
            ::close(fd);
            return GObjectPtr<GInputStream>(g_memory_input_stream_new());
        }
        // TRUE makes the stream close the descriptor when the stream is closed.
        GObjectPtr<GInputStream> file_stream(g_unix_input_stream_new(fd, TRUE));
        // The bounded stream takes its own reference to the file stream, so dropping `file_stream`
        // here leaves it alive.
        return GObjectPtr<GInputStream>(bounded_stream_new(file_stream.get(), reply.length));
    }
    // The text moves to the heap so GBytes can point at it without copying; the free function
    // deletes it when the last GBytes reference is released.
    auto* text = new std::string(std::move(reply.text));
    GOwned<GBytes, g_bytes_unref> bytes(g_bytes_new_with_free_func(
        text->data(), text->size(), [](gpointer p) { delete static_cast<std::string*>(p); }, text));
    return GObjectPtr<GInputStream>(scheme_body_new(bytes.get()));
}

void on_asset_request(WebKitURISchemeRequest* request, gpointer data) {
    const auto& data_dir = *static_cast<DataDirSource*>(data);
    const char* uri = webkit_uri_scheme_request_get_uri(request);
    const char* method = webkit_uri_scheme_request_get_http_method(request);
    SoupMessageHeaders* incoming = webkit_uri_scheme_request_get_http_headers(request);
    // Without request headers or a Range header the protocol gets no range.
    const char* range = incoming ? soup_message_headers_get_one(incoming, "Range") : nullptr;

    // A missing URI becomes empty and a missing method becomes GET.
    asset::AssetReply reply = asset::answer_asset_request(
        data_dir(), {uri ? uri : "", method ? method : "GET",
                     range ? std::optional<std::string_view>(range) : std::nullopt});

    // The length is taken before body_of, because body_of moves reply.text out and its size would
    // no longer be the body's.
    const gint64 length = reply.file ? static_cast<gint64>(reply.length) : static_cast<gint64>(reply.text.size());
    const GObjectPtr<GInputStream> body = body_of(reply);
    const GObjectPtr<WebKitURISchemeResponse> response(webkit_uri_scheme_response_new(body.get(), length));
    webkit_uri_scheme_response_set_status(response.get(), static_cast<guint>(reply.status), reply.reason.c_str());
    if (!reply.content_type.empty()) {
        webkit_uri_scheme_response_set_content_type(response.get(), reply.content_type.c_str());
    }
    // The response takes these headers over, so they are not freed here.
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    for (const auto& [name, value] : reply.headers) soup_message_headers_append(headers, name.c_str(), value.c_str());
    webkit_uri_scheme_response_set_http_headers(response.get(), headers);
    webkit_uri_scheme_request_finish_with_response(request, response.get());
}

}  // namespace

void register_asset_scheme(WebKitWebContext* context, DataDirSource data_dir) {
    // Heap-held because WebKit keeps the pointer for the context's life; the destroy notify
    // deletes it.
    auto* source = new DataDirSource(std::move(data_dir));
    const std::string scheme(asset::kScheme);
    webkit_web_context_register_uri_scheme(context, scheme.c_str(), on_asset_request, source,
                                           [](gpointer p) { delete static_cast<DataDirSource*>(p); });
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

}  // namespace parvel::gtk
