#include "gtk_platform/gtk_clipboard.hpp"

#include <gtk/gtk.h>

#include <algorithm>
#include <cstring>

#include "gtk_platform/g_owned.hpp"
#include "gtk_platform/main_thread.hpp"
#include "platform/linux/x11_targets.hpp"

namespace parvel::gtk {
namespace {

using platform::ClipboardBytes;
using platform::ClipboardFormat;
using platform::MovableBlock;
using Targets = std::vector<platform::x11::Target>;

GtkClipboard* system_clipboard() {
    return gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
}

// Served from the main loop when another program (or this one) asks for a target.
void serve_target(GtkClipboard*, GtkSelectionData* selection, guint index, gpointer data) {
    const auto& target = (*static_cast<const Targets*>(data))[index];
    gtk_selection_data_set(selection, gdk_atom_intern(target.name.c_str(), FALSE), 8,
                           target.data.data(), static_cast<gint>(target.data.size()));
}

void drop_targets(GtkClipboard*, gpointer data) {
    delete static_cast<Targets*>(data);
}

// Takes ownership of the clipboard with these targets; none leaves it owned and empty.
bool publish(Targets targets) {
    auto owned = call_on_main<bool>([targets = std::move(targets)](auto promise) mutable {
        std::vector<GtkTargetEntry> entries;
        for (std::size_t i = 0; i < targets.size(); ++i) {
            entries.push_back(
                {const_cast<gchar*>(targets[i].name.c_str()), 0, static_cast<guint>(i)});
        }
        GtkTargetEntry none{};
        auto* served = new Targets(std::move(targets));
        // The entries point into `served`, which lives until GTK clears the clipboard.
        const gboolean owned = gtk_clipboard_set_with_data(
            system_clipboard(), entries.empty() ? &none : entries.data(),
            static_cast<guint>(entries.size()), serve_target, drop_targets, served);
        if (!owned) delete served;
        promise->set_value(owned != FALSE);
    });
    return owned && *owned;
}

// One request for a target's contents, answered by `on_contents`.
struct ContentsRequest {
    std::shared_ptr<std::promise<std::optional<ClipboardBytes>>> promise;
    // Deliver the text as UTF-8, decoded by the encoding the reply names.
    bool decode_text = false;
};

void on_contents(GtkClipboard*, GtkSelectionData* selection, gpointer data) {
    const std::unique_ptr<ContentsRequest> request(static_cast<ContentsRequest*>(data));
    std::optional<ClipboardBytes> delivered;
    if (request->decode_text) {
        const GFreed<guchar> text(gtk_selection_data_get_text(selection));
        if (text) {
            const guchar* bytes = text.get();
            delivered =
                ClipboardBytes(bytes, bytes + std::strlen(reinterpret_cast<const char*>(bytes)));
        }
    } else if (const gint length = gtk_selection_data_get_length(selection); length >= 0) {
        const guchar* bytes = gtk_selection_data_get_data(selection);
        delivered = ClipboardBytes(bytes, bytes + length);
    }
    request->promise->set_value(std::move(delivered));
}

// What the clipboard's owner delivers for one target; none when it has no such target (or, to
// be decoded, holds no text).
std::optional<ClipboardBytes> request_target(const std::string& target, bool decode_text) {
    auto delivered = call_on_main<std::optional<ClipboardBytes>>([target,
                                                                  decode_text](auto promise) {
        gtk_clipboard_request_contents(system_clipboard(), gdk_atom_intern(target.c_str(), FALSE),
                                       on_contents, new ContentsRequest{promise, decode_text});
    });
    if (!delivered) return std::nullopt;
    return std::move(*delivered);
}

void on_targets(GtkClipboard*, GtkSelectionData* selection, gpointer data) {
    auto* promise = static_cast<std::shared_ptr<std::promise<std::vector<std::string>>>*>(data);
    std::vector<std::string> names;
    GdkAtom* atoms = nullptr;
    gint count = 0;
    if (gtk_selection_data_get_targets(selection, &atoms, &count)) {
        const GFreed<GdkAtom> owned_atoms(atoms);
        for (gint i = 0; i < count; ++i) {
            const GFreed<gchar> name(gdk_atom_name(atoms[i]));
            if (name) names.emplace_back(name.get());
        }
    }
    (*promise)->set_value(std::move(names));
    delete promise;
}

// The targets the clipboard's owner offers now, asked of the owner itself:
// gtk_clipboard_request_targets answers from a cache that trails a change of owner until the
// main loop hears of it.
std::vector<std::string> offered_targets() {
    auto offered = call_on_main<std::vector<std::string>>([](auto promise) {
        gtk_clipboard_request_contents(system_clipboard(), gdk_atom_intern_static_string("TARGETS"),
                                       on_targets, new decltype(promise)(promise));
    });
    if (!offered) return {};
    return std::move(*offered);
}

class Session : public platform::ClipboardSession {
  public:
    explicit Session(const platform::FormatRegistry& registry) : registry_(registry) {}
    ~Session() override { close(); }

    bool empty() override {
        emptied_ = true;
        placed_.clear();
        return true;
    }

    bool set_data(ClipboardFormat format, MovableBlock block) override {
        if (!emptied_) return false;
        auto targets =
            platform::x11::served_targets(format, registry_.name_of(format), block.bytes());
        if (targets.empty()) return false;
        for (auto& target : targets) {
            auto same = [&](const auto& t) { return t.name == target.name; };
            placed_.erase(std::remove_if(placed_.begin(), placed_.end(), same), placed_.end());
            placed_.push_back(std::move(target));
        }
        return true;
    }

    std::optional<MovableBlock> get_data(ClipboardFormat format) override {
        const auto name = registry_.name_of(format);
        // Some owners (xclip) deliver their one content for whatever target is asked for, so
        // only targets the owner offers are asked for. The offer is asked once per opening.
        if (!offered_) offered_ = offered_targets();
        // An owner that lists no targets (xclip serving STRING) is asked for text all the same,
        // its reply decoded by the type the reply names.
        const bool unlisted_text = offered_->empty() && format == platform::kFormatUnicodeText;
        for (const auto& target : platform::x11::requested_targets(format, name)) {
            const bool offered =
                std::find(offered_->begin(), offered_->end(), target) != offered_->end();
            if (!offered && !unlisted_text) continue;
            auto delivered = request_target(
                target, unlisted_text || platform::x11::is_encoded_text_target(target));
            if (!delivered) continue;
            if (auto block = platform::x11::block_from_target(format, target, *delivered)) {
                return MovableBlock::holding(std::move(*block));
            }
        }
        return std::nullopt;
    }

    bool close() override {
        if (closed_) return published_;
        closed_ = true;
        published_ = !emptied_ || publish(std::move(placed_));
        return published_;
    }

  private:
    const platform::FormatRegistry& registry_;
    Targets placed_;
    std::optional<std::vector<std::string>> offered_;
    bool emptied_ = false;
    bool closed_ = false;
    bool published_ = true;
};

}  // namespace

ClipboardFormat GtkSelectionClipboard::register_format(std::string_view name) {
    return registry_.register_name(name);
}

std::unique_ptr<platform::ClipboardSession> GtkSelectionClipboard::open() {
    return std::make_unique<Session>(registry_);
}

}  // namespace parvel::gtk
