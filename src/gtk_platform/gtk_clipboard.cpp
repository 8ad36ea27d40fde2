#include "gtk_platform/gtk_clipboard.hpp"

#include <gtk/gtk.h>

#include <algorithm>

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

void on_contents(GtkClipboard*, GtkSelectionData* selection, gpointer data) {
    auto* promise =
        static_cast<std::shared_ptr<std::promise<std::optional<ClipboardBytes>>>*>(data);
    const gint length = gtk_selection_data_get_length(selection);
    if (length < 0) {
        (*promise)->set_value(std::nullopt);
    } else {
        const guchar* bytes = gtk_selection_data_get_data(selection);
        (*promise)->set_value(ClipboardBytes(bytes, bytes + length));
    }
    delete promise;
}

// What the clipboard's owner delivers for one target; none when it has no such target.
std::optional<ClipboardBytes> request_target(const std::string& target) {
    auto delivered = call_on_main<std::optional<ClipboardBytes>>([target](auto promise) {
        gtk_clipboard_request_contents(system_clipboard(), gdk_atom_intern(target.c_str(), FALSE),
                                       on_contents, new decltype(promise)(promise));
    });
    if (!delivered) return std::nullopt;
    return std::move(*delivered);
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
        for (const auto& target : platform::x11::requested_targets(format, name)) {
            auto delivered = request_target(target);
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
