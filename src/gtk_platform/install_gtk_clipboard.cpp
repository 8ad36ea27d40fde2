/*
 * Installs the GTK selection clipboard as the clipboard backend and a gdk-pixbuf decoder as the
 * image decoder, each a new shared instance.
 */
#include "gtk_platform/install_gtk_clipboard.hpp"

#include <memory>

#include "platform/clipboard.hpp"
#include "gtk_platform/gtk_clipboard.hpp"
#include "gtk_platform/pixbuf_decoder.hpp"

namespace parvel {

void install_gtk_clipboard() {
    platform::set_clipboard_backend(std::make_shared<gtk::GtkSelectionClipboard>());
    platform::set_image_decoder(std::make_shared<gtk::PixbufDecoder>());
}

}  // namespace parvel
