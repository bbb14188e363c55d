// The self-test's look at the screen. A page whose document is right can still be shown wrong
// (a compositor that leaves part of a frame undrawn), which no script in the page can see; so a
// self-test run gets one more script message handler, "veldrinScreen": posted {x, y} in the
// page's CSS pixels, it answers [r, g, b] as the display shows that point. Never installed
// outside a self-test.
#include <cmath>

#include "shell_internal.hpp"

namespace shell {

namespace {

constexpr const char* kProbeName = "veldrinScreen";

double number_at(JSCValue* object, const char* key) {
    JSCValue* member = jsc_value_object_get_property(object, key);
    const double value = jsc_value_is_number(member) ? jsc_value_to_double(member) : NAN;
    g_object_unref(member);
    return value;
}

gboolean on_probe(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                  gpointer data) {
    const Shell& shell = *static_cast<Shell*>(data);
    const double x = jsc_value_is_object(message) ? number_at(message, "x") : NAN;
    const double y = jsc_value_is_object(message) ? number_at(message, "y") : NAN;
    GtkWidget* view = shell.view != nullptr ? GTK_WIDGET(shell.view) : nullptr;
    GdkWindow* own = view != nullptr ? gtk_widget_get_window(view) : nullptr;
    if (own == nullptr || !std::isfinite(x) || !std::isfinite(y)) {
        webkit_script_message_reply_return_error_message(reply, "screen probe: no point to read");
        return TRUE;
    }
    // The view's top-left corner on the screen: its own window's origin, plus its place in the
    // parent's window when it has none of its own.
    int left = 0;
    int top = 0;
    gdk_window_get_origin(own, &left, &top);
    if (!gtk_widget_get_has_window(view)) {
        GtkAllocation box;
        gtk_widget_get_allocation(view, &box);
        left += box.x;
        top += box.y;
    }
    GdkPixbuf* pixel = gdk_pixbuf_get_from_window(
        gdk_get_default_root_window(), left + static_cast<int>(x), top + static_cast<int>(y), 1, 1);
    if (pixel == nullptr) {
        webkit_script_message_reply_return_error_message(reply, "screen probe: off the screen");
        return TRUE;
    }
    const guchar* rgb = gdk_pixbuf_read_pixels(pixel);
    JSCValue* answer = jsc_value_new_array(
        jsc_value_get_context(message), G_TYPE_INT, static_cast<int>(rgb[0]), G_TYPE_INT,
        static_cast<int>(rgb[1]), G_TYPE_INT, static_cast<int>(rgb[2]), G_TYPE_NONE);
    webkit_script_message_reply_return_value(reply, answer);
    g_object_unref(answer);
    g_object_unref(pixel);
    return TRUE;
}

} // namespace

void install_screen_probe(Shell& shell, WebKitUserContentManager* manager) {
    g_signal_connect(manager, "script-message-with-reply-received::veldrinScreen",
                     G_CALLBACK(on_probe), &shell);
    webkit_user_content_manager_register_script_message_handler_with_reply(manager, kProbeName,
                                                                           nullptr);
}

} // namespace shell
