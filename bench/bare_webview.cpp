// The start-up benchmark's baseline: a bare GTK window with one web view showing a blank page,
// sized like the main window. With PARVEL_REPORT_FIRST_PAINT set it reports its first finished
// load on stderr in the same words as the application.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr const char* kBlankPage =
    "<!doctype html><html><head><title>blank</title></head><body></body></html>";

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer) {
    static bool reported = false;
    if (event != WEBKIT_LOAD_FINISHED || reported) return;
    reported = true;
    if (std::getenv("PARVEL_REPORT_FIRST_PAINT") != nullptr)
        std::fprintf(stderr, "first paint: main\n");
}

}  // namespace

int main(int argc, char** argv) {
    gtk_init(&argc, &argv);
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "bare web view");
    gtk_window_set_default_size(GTK_WINDOW(window), 1280, 800);
    GtkWidget* view = webkit_web_view_new();
    gtk_container_add(GTK_CONTAINER(window), view);
    g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), nullptr);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), kBlankPage, nullptr);
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}
