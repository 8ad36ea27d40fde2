// drag-source X Y PATH...: shows a small window offering PATHs as a file drag, presses the
// pointer on it, moves it in steps to the screen point (X, Y), rests there, and releases it.
// Exits 0 when the target took the drop, 1 when the drag failed, 2 when it never ended.
#include <X11/extensions/XTest.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Shared by every callback through a pointer to main's local. result starts at 2, meaning the drag
// never ended; it becomes 1 on failure, or 0 when the drag ends without one.
struct Drag {
    GtkWidget* source = nullptr;
    int to_x = 0;
    int to_y = 0;
    std::vector<std::string> uris;
    int from_x = 0;
    int from_y = 0;
    int step = 0;
    int result = 2;
};

// With 40 ms ticks, the move to the target takes about 0.8 s, and the rest there about 0.4 s more.
constexpr int kSteps = 20;
constexpr int kRestSteps = 10;  // small moves at the target before the release

Display* x_display() { return GDK_DISPLAY_XDISPLAY(gdk_display_get_default()); }

void move_pointer(int x, int y) {
    // Screen -1 means the current screen; the flush sends the synthetic motion at once.
    XTestFakeMotionEvent(x_display(), -1, x, y, CurrentTime);
    XFlush(x_display());
}

gboolean next_step(gpointer data) {
    auto* drag = static_cast<Drag*>(data);
    ++drag->step;
    if (drag->step <= kSteps) {
        // Integer interpolation: going from x 100 to 300, step 5 of 20 gives 100 + 200*5/20 = 150.
        move_pointer(drag->from_x + (drag->to_x - drag->from_x) * drag->step / kSteps,
                     drag->from_y + (drag->to_y - drag->from_y) * drag->step / kSteps);
        return G_SOURCE_CONTINUE;
    }
    if (drag->step <= kSteps + kRestSteps) {
        // Targets ask for the data when the drag first comes over them: give them time to answer.
        move_pointer(drag->to_x + drag->step % 2, drag->to_y);
        return G_SOURCE_CONTINUE;
    }
    move_pointer(drag->to_x, drag->to_y);
    // Releasing button 1 makes the drop; the timer is then removed.
    XTestFakeButtonEvent(x_display(), 1, False, CurrentTime);
    XFlush(x_display());
    return G_SOURCE_REMOVE;
}

gboolean press(gpointer data) {
    auto* drag = static_cast<Drag*>(data);
    int x = 0, y = 0;
    gdk_window_get_origin(gtk_widget_get_window(drag->source), &x, &y);
    // Presses 40 pixels in from the window's corner, which lies inside the event box that is the
    // drag source.
    drag->from_x = x + 40;
    drag->from_y = y + 40;
    move_pointer(drag->from_x, drag->from_y);
    XTestFakeButtonEvent(x_display(), 1, True, CurrentTime);
    XFlush(x_display());
    // next_step runs every 40 ms until it returns G_SOURCE_REMOVE.
    g_timeout_add(40, next_step, drag);
    return G_SOURCE_REMOVE;
}

gboolean on_mapped(GtkWidget*, GdkEvent*, gpointer data) {
    // The press waits 300 ms after the window is mapped, giving it time to be placed before the
    // pointer goes there.
    g_timeout_add(300, press, data);
    return FALSE;
}

void on_data_get(GtkWidget*, GdkDragContext*, GtkSelectionData* selection, guint, guint, gpointer data) {
    auto* drag = static_cast<Drag*>(data);
    std::vector<gchar*> uris;
    // The pointers point into drag->uris, which outlives this call, and the array ends with a
    // null, as gtk_selection_data_set_uris expects.
    for (auto& uri : drag->uris) uris.push_back(uri.data());
    uris.push_back(nullptr);
    gtk_selection_data_set_uris(selection, uris.data());
}

void on_drag_end(GtkWidget*, GdkDragContext*, gpointer data) {
    auto* drag = static_cast<Drag*>(data);
    // A failure's 1 set in on_drag_failed is kept; otherwise the drop counts as taken.
    if (drag->result == 2) drag->result = 0;
    gtk_main_quit();
}

gboolean on_drag_failed(GtkWidget*, GdkDragContext*, GtkDragResult result, gpointer data) {
    std::fprintf(stderr, "drag-source: the drag failed (%d)\n", static_cast<int>(result));
    static_cast<Drag*>(data)->result = 1;
    // Returning FALSE lets GTK's own failure handling run.
    return FALSE;
}

gboolean give_up(gpointer) {
    std::fprintf(stderr, "drag-source: the drag never ended\n");
    // Ends the main loop with result still 2.
    gtk_main_quit();
    return G_SOURCE_REMOVE;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: drag-source X Y PATH...\n");
        // 64 is returned both for missing arguments and for a path that is not absolute.
        return 64;
    }
    gtk_init(&argc, &argv);
    Drag drag;
    drag.to_x = std::atoi(argv[1]);
    drag.to_y = std::atoi(argv[2]);
    for (int i = 3; i < argc; ++i) {
        // g_filename_to_uri returns null for a relative path.
        gchar* uri = g_filename_to_uri(argv[i], nullptr, nullptr);
        if (uri == nullptr) {
            std::fprintf(stderr, "drag-source: not an absolute path: %s\n", argv[i]);
            return 64;
        }
        drag.uris.emplace_back(uri);
        g_free(uri);
    }

    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 120, 100);
    GdkRectangle screen{};
    gdk_monitor_get_geometry(gdk_display_get_monitor(gdk_display_get_default(), 0), &screen);
    // Puts the window near the bottom-right corner of monitor 0, 180 by 160 pixels in from its far
    // edges.
    gtk_window_move(GTK_WINDOW(window), screen.width - 180, screen.height - 160);
    drag.source = gtk_event_box_new();
    gtk_container_add(GTK_CONTAINER(window), drag.source);
    GtkTargetEntry uri_list{const_cast<gchar*>("text/uri-list"), 0, 0};
    // A button-1 drag from the box offers only text/uri-list, as a copy.
    gtk_drag_source_set(drag.source, GDK_BUTTON1_MASK, &uri_list, 1, GDK_ACTION_COPY);
    g_signal_connect(drag.source, "drag-data-get", G_CALLBACK(on_data_get), &drag);
    g_signal_connect(drag.source, "drag-end", G_CALLBACK(on_drag_end), &drag);
    g_signal_connect(drag.source, "drag-failed", G_CALLBACK(on_drag_failed), &drag);
    g_signal_connect(window, "map-event", G_CALLBACK(on_mapped), &drag);
    gtk_widget_show_all(window);
    // After 15 s the loop ends even if no drag-end has arrived.
    g_timeout_add(15000, give_up, nullptr);
    gtk_main();
    return drag.result;
}
