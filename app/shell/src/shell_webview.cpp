// The web view: data folder, our scheme, navigation policy, and what the page may not do.
#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include <epoxy/gl.h>
#include <gdk/gdk.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

#include "shell/origin.hpp"
#include "shell_internal.hpp"

namespace shell {

namespace {

void on_scheme_request(WebKitURISchemeRequest* request, gpointer data) {
    Shell& shell = *static_cast<Shell*>(data);
    AssetResponse response;
    const char* uri = webkit_uri_scheme_request_get_uri(request);
    const char* path = nullptr;
    if (uri != nullptr && is_app_uri(uri)) {
        path = webkit_uri_scheme_request_get_path(request);
        trace_start("asset requested", path);
        try {
            response = shell.assets.serve(path != nullptr ? path : "/");
        } catch (const std::exception& e) {
            response = {500, "text/plain", e.what(), {}};
        }
    } else {
        response = {404, "text/plain", "Not Found", {}};
    }
    const gsize size = response.body.size();
    GInputStream* stream = g_memory_input_stream_new_from_data(
        g_memdup2(response.body.data(), size), static_cast<gssize>(size), g_free);
    WebKitURISchemeResponse* reply =
        webkit_uri_scheme_response_new(stream, static_cast<gint64>(size));
    webkit_uri_scheme_response_set_status(reply, static_cast<guint>(response.status), nullptr);
    webkit_uri_scheme_response_set_content_type(reply, response.mime.c_str());
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_set_content_type(headers, response.mime.c_str(), nullptr);
    for (const auto& [name, value] : response.headers)
        soup_message_headers_append(headers, std::string(name).c_str(), std::string(value).c_str());
    webkit_uri_scheme_response_set_http_headers(reply, headers);
    webkit_uri_scheme_request_finish_with_response(request, reply);
    g_object_unref(reply);
    g_object_unref(stream);
    trace_start("asset answered", path);
}

void open_externally(Shell& shell, const char* uri) {
    GError* error = nullptr;
    if (!gtk_show_uri_on_window(GTK_WINDOW(shell.window), uri, GDK_CURRENT_TIME, &error)) {
        g_printerr("veldrin: cannot open %s: %s\n", uri, error->message);
        g_clear_error(&error);
    }
}

// Only our page loads, at the top or in a frame; a user's click on a web, mail or telephone
// link goes to the system's handler; everything else (other hosts, file, data, new windows,
// dropped files) is refused.
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer data) {
    Shell& shell = *static_cast<Shell*>(data);
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
        auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
        if (webkit_response_policy_decision_is_mime_type_supported(response))
            webkit_policy_decision_use(decision);
        else
            webkit_policy_decision_ignore(decision); // no downloads
        return TRUE;
    }
    auto* action = webkit_navigation_policy_decision_get_navigation_action(
        WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    const bool ours = uri != nullptr && is_app_uri(uri, shell.context.page_origin);
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && ours) {
        webkit_policy_decision_use(decision);
        return TRUE;
    }
    if (uri != nullptr && !ours && is_external_link(uri) &&
        webkit_navigation_action_get_navigation_type(action) ==
            WEBKIT_NAVIGATION_TYPE_LINK_CLICKED &&
        webkit_navigation_action_is_user_gesture(action))
        open_externally(shell, uri);
    webkit_policy_decision_ignore(decision);
    return TRUE;
}

GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) {
    return nullptr;
}

gboolean on_permission_request(WebKitWebView*, WebKitPermissionRequest* request, gpointer) {
    webkit_permission_request_deny(request);
    return TRUE;
}

// The menu keeps editing and spelling items only: no reload, navigation, download or inspector.
gboolean on_context_menu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult*,
                         gpointer) {
    // clang-format off
    constexpr std::array kKeep{
        WEBKIT_CONTEXT_MENU_ACTION_COPY, WEBKIT_CONTEXT_MENU_ACTION_CUT,
        WEBKIT_CONTEXT_MENU_ACTION_PASTE, WEBKIT_CONTEXT_MENU_ACTION_PASTE_AS_PLAIN_TEXT,
        WEBKIT_CONTEXT_MENU_ACTION_DELETE, WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL,
        WEBKIT_CONTEXT_MENU_ACTION_SPELLING_GUESS, WEBKIT_CONTEXT_MENU_ACTION_NO_GUESSES_FOUND,
        WEBKIT_CONTEXT_MENU_ACTION_IGNORE_SPELLING, WEBKIT_CONTEXT_MENU_ACTION_LEARN_SPELLING,
        WEBKIT_CONTEXT_MENU_ACTION_UNICODE, WEBKIT_CONTEXT_MENU_ACTION_INPUT_METHODS,
    };
    // clang-format on
    GList* items = g_list_copy(webkit_context_menu_get_items(menu));
    for (GList* it = items; it != nullptr; it = it->next) {
        auto* item = static_cast<WebKitContextMenuItem*>(it->data);
        const auto action = webkit_context_menu_item_get_stock_action(item);
        if (std::find(kKeep.begin(), kKeep.end(), action) == kKeep.end())
            webkit_context_menu_remove(menu, item);
    }
    g_list_free(items);
    return webkit_context_menu_get_n_items(menu) == 0 ? TRUE : FALSE;
}

void on_download(WebKitWebContext*, WebKitDownload* download, gpointer) {
    webkit_download_cancel(download);
}

gboolean on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason,
                                   gpointer data) {
    Shell& shell = *static_cast<Shell*>(data);
    if (shell.options.self_test_script) {
        g_printerr("veldrin: the page's process ended during the self-test\n");
        shell.exit_status = 1;
        request_close(shell);
    } else {
        webkit_web_view_reload(view);
    }
    return TRUE;
}

WebKitWebsiteDataManager* data_manager(const Shell& shell) {
    const auto folder = app_data_dir(shell.context.identity.identifier);
    if (!folder) return webkit_website_data_manager_new_ephemeral();
    const std::string data = (*folder / "webview").string();
    const std::string cache = (*folder / "webview" / "cache").string();
    return webkit_website_data_manager_new("base-data-directory", data.c_str(),
                                           "base-cache-directory", cache.c_str(), nullptr);
}

// Whether the display's OpenGL is a software renderer (Mesa's llvmpipe or softpipe, a virtual
// display, a machine without a GPU driver). No OpenGL at all counts as software. The probe has
// a window of its own: a GL context made on a window turns GTK's drawing of it to GL.
bool software_gl() {
#ifdef GDK_WINDOWING_X11
    // An X server with neither DRI (Mesa's drivers) nor NVIDIA's GLX, such as Xvfb or a remote
    // display, leaves OpenGL to Mesa's software renderer: its extension list says so without
    // loading a GL driver for the probe (under Xvfb the probe took about as long as GTK's start).
    GdkDisplay* display = gdk_display_get_default();
    if (GDK_IS_X11_DISPLAY(display)) {
        Display* x = gdk_x11_display_get_xdisplay(display);
        const auto has = [x](const char* name) {
            int opcode = 0, event = 0, error = 0;
            return XQueryExtension(x, name, &opcode, &event, &error) != False;
        };
        if (!has("DRI3") && !has("DRI2") && !has("NV-GLX")) return true;
    }
#endif
    GtkWidget* probe = gtk_window_new(GTK_WINDOW_POPUP);
    gtk_widget_realize(probe);
    GError* error = nullptr;
    GdkGLContext* gl = gdk_window_create_gl_context(gtk_widget_get_window(probe), &error);
    bool software = true;
    if (gl != nullptr && gdk_gl_context_realize(gl, &error)) {
        gdk_gl_context_make_current(gl);
        const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        software = renderer == nullptr || std::strstr(renderer, "llvmpipe") != nullptr ||
                   std::strstr(renderer, "softpipe") != nullptr ||
                   std::strstr(renderer, "Software") != nullptr;
        gdk_gl_context_clear_current();
    }
    g_clear_error(&error);
    if (gl != nullptr) g_object_unref(gl);
    gtk_widget_destroy(probe);
    return software;
}

// WebKit paints the page with Skia on the GPU. On a software OpenGL that GPU raster is emulated
// on the CPU and costs several times Skia's own CPU raster (a size preset's click to its frame:
// 90-160 ms against 23 ms under Xvfb), and every repaint of the idle page costs as much. There the
// page process paints on the CPU; compositing stays as it is. A value the user set is kept.
void choose_raster() {
    constexpr const char* kCpuRendering = "WEBKIT_SKIA_ENABLE_CPU_RENDERING";
    if (g_getenv(kCpuRendering) == nullptr && software_gl()) g_setenv(kCpuRendering, "1", FALSE);
}

} // namespace

WebKitWebView* create_web_view(Shell& shell) {
    choose_raster();
    WebKitWebsiteDataManager* manager = data_manager(shell);
    WebKitWebContext* web = webkit_web_context_new_with_website_data_manager(manager);
    g_object_unref(manager);
    webkit_web_context_set_cache_model(web, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    webkit_web_context_register_uri_scheme(web, std::string(kAppScheme).c_str(), on_scheme_request,
                                           &shell, nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(web);
    webkit_security_manager_register_uri_scheme_as_secure(security,
                                                          std::string(kAppScheme).c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security,
                                                                std::string(kAppScheme).c_str());
    g_signal_connect(web, "download-started", G_CALLBACK(on_download), nullptr);

    WebKitUserContentManager* content = webkit_user_content_manager_new();
    install_bridge(shell, content);
    if (shell.options.self_test_script) install_screen_probe(shell, content);

    WebKitSettings* settings = webkit_settings_new_with_settings(
        "enable-developer-extras", FALSE, "enable-javascript", TRUE,
        "javascript-can-open-windows-automatically", FALSE, "enable-html5-local-storage", TRUE,
        "enable-back-forward-navigation-gestures", FALSE, "enable-write-console-messages-to-stdout",
        FALSE, nullptr);

    // WebKit's damage-based compositing (UseDamagingInformationForCompositing) stays off: it left
    // parts of a changed frame undrawn, so a finished hand could stay on screen as still running
    // (the pot, the hero's plate and "Opponents acting…" of the view before, the new strip above).

    auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web,
                                              "user-content-manager", content, "settings", settings,
                                              nullptr));
    g_object_unref(settings);
    g_object_unref(content);
    shell.web_context = web; // released by run_shell once the window is gone

    // Until the page draws, the view shows its own background: the page's, not white.
    const auto& [r, g, b] = shell.context.window.background;
    const GdkRGBA background{r / 255.0, g / 255.0, b / 255.0, 1.0};
    webkit_web_view_set_background_color(view, &background);

    g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), &shell);
    g_signal_connect(view, "create", G_CALLBACK(on_create), nullptr);
    g_signal_connect(view, "permission-request", G_CALLBACK(on_permission_request), nullptr);
    g_signal_connect(view, "context-menu", G_CALLBACK(on_context_menu), nullptr);
    g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), &shell);
    // Files dropped on the window are not ours to open.
    gtk_drag_dest_unset(GTK_WIDGET(view));
    return view;
}

} // namespace shell
