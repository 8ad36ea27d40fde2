#pragma once
// Takes files dragged from other programs onto a web view away from WebKit, which would hand
// them to the page's own drop handling (and navigate to a file nobody handles), and tells the
// page through a FileDropTracker. Drags that start inside the application, and drags that
// carry no text/uri-list, stay WebKit's.
#include <gtk/gtk.h>

#include "gtk_platform/g_owned.hpp"
#include "shell/file_drop.hpp"

namespace parvel::gtk {

class FileDropTarget {
public:
    // Main thread. `view` must be a drag destination already (WebKit makes every view one).
    FileDropTarget(GtkWidget* view, FileDropTracker::Emit emit);
    ~FileDropTarget();
    FileDropTarget(const FileDropTarget&) = delete;
    FileDropTarget& operator=(const FileDropTarget&) = delete;

    // Where the native steps go; the drop test seam feeds it too.
    FileDropTracker& tracker() { return tracker_; }

private:
    bool takes(GdkDragContext* context) const;
    PhysicalPosition physical(gint x, gint y) const;
    void ask_for_data(GdkDragContext* context, guint time);
    void cancel_pending_leave();

    static gboolean on_motion(GtkWidget*, GdkDragContext*, gint x, gint y, guint time, gpointer self);
    static void on_leave(GtkWidget*, GdkDragContext*, guint time, gpointer self);
    static gboolean on_drop(GtkWidget*, GdkDragContext*, gint x, gint y, guint time, gpointer self);
    static void on_data(GtkWidget*, GdkDragContext*, gint x, gint y, GtkSelectionData*, guint info, guint time,
                        gpointer self);
    static gboolean on_pending_leave(gpointer self);

    GtkWidget* view_;
    FileDropTracker tracker_;
    GdkAtom uri_list_;
    guint pending_leave_ = 0;
    // The drop waiting for its data, to be finished when the data comes.
    GObjectPtr<GdkDragContext> waiting_drop_;
};

}  // namespace parvel::gtk
