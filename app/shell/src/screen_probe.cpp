// The self-test's look at the screen. A page whose document is right can still be shown wrong
// (a compositor that leaves part of a frame undrawn), which no script in the page can see; so a
// self-test run gets one more script message handler, "veldrinScreen": posted {x, y} in the
// page's CSS pixels, it answers [r, g, b] as the display shows that point. Never installed
// outside a self-test. Nor is "veldrinFirstFrame", which answers the colours read off the
// window's first painted frame, before the page could draw anything.
#include <array>
#include <cmath>
#include <optional>
#include <utility>

#include "shell_internal.hpp"

namespace shell {

namespace {

constexpr const char* kProbeName = "veldrinScreen";
constexpr const char* kFirstFrameName = "veldrinFirstFrame";

// The colour the display shows at a point of the screen, or none off it.
std::optional<std::array<int, 3>> screen_rgb(int x, int y) {
    GdkPixbuf* pixel = gdk_pixbuf_get_from_window(gdk_get_default_root_window(), x, y, 1, 1);
    if (pixel == nullptr) return std::nullopt;
    const guchar* rgb = gdk_pixbuf_read_pixels(pixel);
    const std::array<int, 3> answer{rgb[0], rgb[1], rgb[2]};
    g_object_unref(pixel);
    return answer;
}

JSCValue* rgb_value(JSCContext* context, const std::array<int, 3>& rgb) {
    return jsc_value_new_array(context, G_TYPE_INT, rgb[0], G_TYPE_INT, rgb[1], G_TYPE_INT, rgb[2],
                               G_TYPE_NONE);
}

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
    const auto rgb = screen_rgb(left + static_cast<int>(x), top + static_cast<int>(y));
    if (!rgb) {
        webkit_script_message_reply_return_error_message(reply, "screen probe: off the screen");
        return TRUE;
    }
    JSCValue* answer = rgb_value(jsc_value_get_context(message), *rgb);
    webkit_script_message_reply_return_value(reply, answer);
    g_object_unref(answer);
    return TRUE;
}

// "veldrinFirstFrame": the colours read off the window's first painted frame.
gboolean on_first_frame_probe(WebKitUserContentManager*, JSCValue* message,
                              WebKitScriptMessageReply* reply, gpointer data) {
    const Shell& shell = *static_cast<Shell*>(data);
    if (shell.first_frame.empty()) {
        webkit_script_message_reply_return_error_message(reply, "screen probe: no frame read yet");
        return TRUE;
    }
    JSCContext* context = jsc_value_get_context(message);
    JSCValue* answer = jsc_value_new_array(context, G_TYPE_NONE);
    for (std::size_t i = 0; i < shell.first_frame.size(); ++i) {
        JSCValue* point = rgb_value(context, shell.first_frame[i]);
        jsc_value_object_set_property_at_index(answer, static_cast<guint>(i), point);
        g_object_unref(point);
    }
    webkit_script_message_reply_return_value(reply, answer);
    g_object_unref(answer);
    return TRUE;
}

struct FrameWatch {
    Shell* shell;
    GtkWidget* window;
    gulong paint_handler = 0;
    bool drawn = false;
};

gboolean on_window_drawn(GtkWidget*, cairo_t*, gpointer data) {
    static_cast<FrameWatch*>(data)->drawn = true;
    return FALSE;
}

// After the first paint that drew the window: its centre and four points near its corners, as
// the screen shows them.
void on_after_paint(GdkFrameClock* clock, gpointer data) {
    auto* watch = static_cast<FrameWatch*>(data);
    if (!watch->drawn) return;
    GdkWindow* own = gtk_widget_get_window(watch->window);
    int left = 0;
    int top = 0;
    gdk_window_get_origin(own, &left, &top);
    const int w = gtk_widget_get_allocated_width(watch->window);
    const int h = gtk_widget_get_allocated_height(watch->window);
    const std::array<std::pair<int, int>, 5> points{
        {{w / 2, h / 2}, {8, 8}, {w - 8, 8}, {8, h - 8}, {w - 8, h - 8}}};
    for (const auto& [x, y] : points)
        if (const auto rgb = screen_rgb(left + x, top + y))
            watch->shell->first_frame.push_back(*rgb);
    g_signal_handler_disconnect(clock, watch->paint_handler);
    g_signal_handlers_disconnect_by_func(watch->window, reinterpret_cast<gpointer>(on_window_drawn),
                                         watch);
    delete watch;
}

void on_window_realized(GtkWidget* window, gpointer data) {
    auto* watch = static_cast<FrameWatch*>(data);
    g_signal_handlers_disconnect_by_func(window, reinterpret_cast<gpointer>(on_window_realized),
                                         watch);
    GdkFrameClock* clock = gdk_window_get_frame_clock(gtk_widget_get_window(window));
    watch->paint_handler =
        g_signal_connect(clock, "after-paint", G_CALLBACK(on_after_paint), watch);
    g_signal_connect_after(window, "draw", G_CALLBACK(on_window_drawn), watch);
}

} // namespace

void install_screen_probe(Shell& shell, WebKitUserContentManager* manager) {
    g_signal_connect(manager, "script-message-with-reply-received::veldrinScreen",
                     G_CALLBACK(on_probe), &shell);
    webkit_user_content_manager_register_script_message_handler_with_reply(manager, kProbeName,
                                                                           nullptr);
    g_signal_connect(manager, "script-message-with-reply-received::veldrinFirstFrame",
                     G_CALLBACK(on_first_frame_probe), &shell);
    webkit_user_content_manager_register_script_message_handler_with_reply(manager, kFirstFrameName,
                                                                           nullptr);
}

void watch_first_frame(Shell& shell, GtkWidget* window) {
    auto* watch = new FrameWatch{&shell, window};
    g_signal_connect(window, "realize", G_CALLBACK(on_window_realized), watch);
}

} // namespace shell
