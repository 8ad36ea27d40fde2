/*
 * Takes external file drags away from a web view's default handling and feeds their steps to a
 * FileDropTracker in physical pixels. Motion answers the drag itself and, whenever the tracker's
 * motion step returns true, requests the text/uri-list data, which comes back through on_data. A
 * drop either finishes at once, when the tracker's drop step returns true, or keeps a reference to
 * the drag context in waiting_drop_ until on_data finishes it. Leaves are deferred to an idle
 * callback that a following motion or drop cancels. The view is held through a weak pointer, so
 * the destructor touches only a view that is still alive.
 */
#include "gtk_shell/file_drop_target.hpp"

namespace parvel::gtk {

FileDropTarget::FileDropTarget(GtkWidget* view, FileDropTracker::Emit emit)
    : view_(view), tracker_(std::move(emit)), uri_list_(gdk_atom_intern_static_string("text/uri-list")) {
    // GObject sets view_ to null when the view is finalized; the destructor and physical() check
    // for that.
    g_object_add_weak_pointer(G_OBJECT(view_), reinterpret_cast<gpointer*>(&view_));
    // WebKit connects its own handlers to run after the ordinary ones: answering a drag here
    // (TRUE, or stopping the emission) keeps the drag from it.
    g_signal_connect(view_, "drag-motion", G_CALLBACK(on_motion), this);
    g_signal_connect(view_, "drag-leave", G_CALLBACK(on_leave), this);
    g_signal_connect(view_, "drag-drop", G_CALLBACK(on_drop), this);
    g_signal_connect(view_, "drag-data-received", G_CALLBACK(on_data), this);
}

FileDropTarget::~FileDropTarget() {
    // Done whatever the state of the view: the idle source carries `this` and must not run after
    // the target is gone.
    cancel_pending_leave();
    if (view_ == nullptr) return;
    g_signal_handlers_disconnect_by_data(view_, this);
    g_object_remove_weak_pointer(G_OBJECT(view_), reinterpret_cast<gpointer*>(&view_));
}

bool FileDropTarget::takes(GdkDragContext* context) const {
    // Only drags from other programs that offer text/uri-list are taken; for all others the
    // handlers return without acting, and the drag stays WebKit's.
    if (gtk_drag_get_source_widget(context) != nullptr) return false;  // dragged inside the application
    for (GList* t = gdk_drag_context_list_targets(context); t != nullptr; t = t->next) {
        if (GDK_POINTER_TO_ATOM(t->data) == uri_list_) return true;
    }
    return false;
}

PhysicalPosition FileDropTarget::physical(gint x, gint y) const {
    // GTK reports drag points in the widget's scaled units. At scale 2, (120, 80) becomes (240,
    // 160). Once the view is gone, scale 1 is used.
    const int scale = view_ != nullptr ? gtk_widget_get_scale_factor(view_) : 1;
    return {x * scale, y * scale};
}

void FileDropTarget::ask_for_data(GdkDragContext* context, guint time) {
    // The answer arrives later through "drag-data-received", which on_data handles.
    gtk_drag_get_data(view_, context, uri_list_, time);
}

void FileDropTarget::cancel_pending_leave() {
    if (pending_leave_ == 0) return;
    g_source_remove(pending_leave_);
    pending_leave_ = 0;
}

gboolean FileDropTarget::on_motion(GtkWidget*, GdkDragContext* context, gint x, gint y, guint time, gpointer self) {
    auto* target = static_cast<FileDropTarget*>(self);
    if (!target->takes(context)) return FALSE;
    // A motion after a leave means the drag came back, so the deferred leave must not reach the
    // tracker.
    target->cancel_pending_leave();
    const GdkDragAction offered = gdk_drag_context_get_actions(context);
    // Copy is chosen whenever the source offers it. A source offering only move gets its own
    // suggested action.
    gdk_drag_status(context,
                    (offered & GDK_ACTION_COPY) != 0 ? GDK_ACTION_COPY : gdk_drag_context_get_suggested_action(context),
                    time);
    if (target->tracker_.motion(target->physical(x, y))) target->ask_for_data(context, time);
    return TRUE;
}

void FileDropTarget::on_leave(GtkWidget* view, GdkDragContext* context, guint, gpointer self) {
    auto* target = static_cast<FileDropTarget*>(self);
    if (!target->takes(context)) return;
    // Stopping the emission keeps WebKit's handler, which runs after this one, from seeing the
    // leave.
    g_signal_stop_emission_by_name(view, "drag-leave");
    // GTK also sends a leave right before a drop: the page hears of the leave only when no drop
    // follows it in the same turn of the loop.
    if (target->pending_leave_ == 0) target->pending_leave_ = g_idle_add(on_pending_leave, self);
}

gboolean FileDropTarget::on_pending_leave(gpointer self) {
    auto* target = static_cast<FileDropTarget*>(self);
    // Cleared before the tracker runs, so cancel_pending_leave never removes a source that is
    // already being dispatched.
    target->pending_leave_ = 0;
    target->tracker_.leave();
    return G_SOURCE_REMOVE;
}

gboolean FileDropTarget::on_drop(GtkWidget*, GdkDragContext* context, gint x, gint y, guint time, gpointer self) {
    auto* target = static_cast<FileDropTarget*>(self);
    if (!target->takes(context)) return FALSE;
    target->cancel_pending_leave();
    if (target->tracker_.drop(target->physical(x, y))) {
        // The tracker could complete the drop from what it already has, so the drag finishes as a
        // success without deleting the source's data.
        gtk_drag_finish(context, TRUE, FALSE, time);
        return TRUE;
    }
    // The extra reference keeps the context alive until the data arrives. Resetting it releases
    // any earlier drop that was still waiting.
    target->waiting_drop_.reset(GDK_DRAG_CONTEXT(g_object_ref(context)));
    target->ask_for_data(context, time);
    return TRUE;
}

void FileDropTarget::on_data(GtkWidget* view, GdkDragContext* context, gint, gint, GtkSelectionData* data, guint,
                             guint time, gpointer self) {
    auto* target = static_cast<FileDropTarget*>(self);
    if (!target->takes(context)) return;
    g_signal_stop_emission_by_name(view, "drag-data-received");
    const guchar* raw = gtk_selection_data_get_data(data);
    const gint length = gtk_selection_data_get_length(data);
    // An empty view stands for missing data and for GTK's negative length on failure.
    const std::string_view text =
        raw != nullptr && length > 0 ? std::string_view(reinterpret_cast<const char*>(raw), length) : std::string_view();
    // When the tracker does not complete a drop with this data (for example, data asked for during
    // motion), nothing is finished here.
    if (!target->tracker_.data(text)) return;
    gtk_drag_finish(context, TRUE, FALSE, time);
    // The drop is finished, so the held context is released.
    target->waiting_drop_.reset();
}

}  // namespace parvel::gtk
