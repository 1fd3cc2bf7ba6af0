// The smallest GTK 4 + WebKitGTK 6.0 program that shows one address in a window: a window, a web
// view and one load. scripts/bench holds velt-desktop's start-up and memory against it, since
// nothing built on these two libraries can start faster or smaller than this.
//
// Usage: velt-smallest-webview ADDRESS

#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <stdio.h>

static void OnDestroy(GtkWidget* window, gpointer loop) {
    (void)window;
    g_main_loop_quit(loop);
}

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: %s ADDRESS\n", argv[0]);
        return 2;
    }
    gtk_init();
    GMainLoop* loop = g_main_loop_new(NULL, FALSE);
    GtkWidget* window = gtk_window_new();
    gtk_window_set_default_size(GTK_WINDOW(window), 1024, 720);
    GtkWidget* view = webkit_web_view_new();
    gtk_window_set_child(GTK_WINDOW(window), view);
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), argv[1]);
    g_signal_connect(window, "destroy", G_CALLBACK(OnDestroy), loop);
    gtk_window_present(GTK_WINDOW(window));
    g_main_loop_run(loop);
    g_main_loop_unref(loop);
    return 0;
}
