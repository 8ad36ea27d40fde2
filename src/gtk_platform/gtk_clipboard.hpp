#pragma once
// The X11 CLIPBOARD selection through GTK3. A session collects the formats placed after
// emptying and publishes them at close as one ownership with every target at once; GTK then
// serves them on demand while the main loop runs. Reads ask the current owner which targets it
// offers, then for those of a format that it offers. Every GTK call runs on the main loop's thread.
#include "platform/clipboard.hpp"

namespace parvel::gtk {

class GtkSelectionClipboard : public platform::Clipboard {
  public:
    platform::ClipboardFormat register_format(std::string_view name) override;
    // Never refused: X11 has no opening of the clipboard that excludes other programs.
    std::unique_ptr<platform::ClipboardSession> open() override;

  private:
    platform::FormatRegistry registry_;
};

}  // namespace parvel::gtk
