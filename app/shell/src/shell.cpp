#include "shell/shell.hpp"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <glib-unix.h>
#include <unistd.h>

#include "shell_internal.hpp"

namespace shell {

namespace {

// Only a hang ends a self-test by time: a window test on a machine busy to several times its
// cores takes three times as long as on a quiet one, and one that plays for half a minute and
// more still ends well within this.
constexpr guint kSelfTestTimeoutS = 180;

// The page is ready when it marks an element with data-veldrin-ready (the home screen's tabs
// can be clicked). The wait has its own deadline so a page that never gets there fails cleanly.
constexpr const char* kSelfTestPrologue = R"js(
const deadline = Date.now() + 120000;
while (document.querySelector("[data-veldrin-ready]") === null) {
  if (Date.now() > deadline) throw new Error("the page never became ready");
  await new Promise((resolve) => setTimeout(resolve, 10));
}
const result = await (async () => {
)js";
constexpr const char* kSelfTestEpilogue = R"js(
})();
return JSON.stringify(result === undefined ? null : result);
)js";

// Once only: GTK's close is sent from an idle step that holds no reference on the window, and a
// second close before the first is handled outlives the window it was sent to (a self-test that
// answers as its time runs out, a second SIGINT).
gboolean close_now(gpointer data) {
    auto& shell = *static_cast<Shell*>(data);
    if (shell.window != nullptr && !shell.close_sent) {
        shell.close_sent = true;
        gtk_window_close(GTK_WINDOW(shell.window));
    }
    return G_SOURCE_REMOVE;
}

// The close dialog's answers besides Cancel (or the dialog's own close), which keeps the window.
enum : gint { kCloseWithoutSaving = 1, kTryAgain = 2 };

constexpr const char* kCloseHeldTitle = "Veldrin could not save before closing";
// What closing without saving keeps of each game, the close hook says: its reason's lines.
constexpr const char* kCloseHeldHelp =
    "The game stays open, so nothing is lost yet. Try again once the cause is fixed, or close "
    "without saving and keep only what is said above.";

void on_close_dialog_response(GtkDialog* dialog, gint response, gpointer data) {
    auto& shell = *static_cast<Shell*>(data);
    gtk_widget_destroy(GTK_WIDGET(dialog));
    shell.close_dialog = nullptr;
    if (response == kCloseWithoutSaving) {
        g_printerr("veldrin: closed without saving: %s\n", shell.held_reason.c_str());
        shell.closing = true;
        request_close(shell);
    } else if (response == kTryAgain) {
        request_close(shell);
    } else {
        shell.restart = false; // a restart waits for a close that stores
    }
}

// Over the window, which stays open behind it: the reason and the three ways on.
void show_close_dialog(Shell& shell, const std::string& reason) {
    shell.held_reason = reason;
    GtkWidget* dialog = gtk_message_dialog_new(
        GTK_WINDOW(shell.window), GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
        GTK_MESSAGE_WARNING, GTK_BUTTONS_NONE, "%s", kCloseHeldTitle);
    gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s\n\n%s", reason.c_str(),
                                             kCloseHeldHelp);
    gtk_dialog_add_buttons(GTK_DIALOG(dialog), "Close without saving", kCloseWithoutSaving,
                           "Cancel", GTK_RESPONSE_CANCEL, "Try again", kTryAgain, nullptr);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), kTryAgain);
    gtk_window_set_title(GTK_WINDOW(dialog), shell.context.window.title.c_str());
    g_signal_connect(dialog, "response", G_CALLBACK(on_close_dialog_response), &shell);
    shell.close_dialog = dialog;
    gtk_widget_show_all(dialog);
}

// The close hook stores the live games; while one cannot be stored the window stays open with
// the close dialog, and the close goes on once the hook succeeds or the player lets the game go.
gboolean on_delete(GtkWidget*, GdkEvent*, gpointer data) {
    auto& shell = *static_cast<Shell*>(data);
    if (shell.closing) return FALSE;
    if (shell.close_dialog != nullptr) return TRUE; // the dialog decides
    std::optional<std::string> held;
    if (shell.hooks.on_close) {
        try {
            held = shell.hooks.on_close();
        } catch (const std::exception& e) {
            held = std::string("close handling failed: ") + e.what();
        }
    }
    if (!held) {
        shell.closing = true;
        return FALSE;
    }
    shell.close_sent = false; // the window lives on: a later close request goes through again
    g_printerr("veldrin: the window stays open: %s\n", held->c_str());
    show_close_dialog(shell, *held);
    return TRUE;
}

void on_destroy(GtkWidget*, gpointer data) {
    auto& shell = *static_cast<Shell*>(data);
    if (shell.resize_source != 0) g_source_remove(shell.resize_source);
    shell.resize_source = 0;
    shell.window = nullptr;
    shell.view = nullptr;
    shell.close_dialog = nullptr; // destroyed with its parent
    gtk_main_quit();
}

// A signal closes the window the normal way; one that comes while the close dialog is open
// insists, and closes without saving.
gboolean on_terminate_signal(gpointer data) {
    auto& shell = *static_cast<Shell*>(data);
    if (shell.close_dialog != nullptr) {
        gtk_dialog_response(GTK_DIALOG(shell.close_dialog), kCloseWithoutSaving);
    } else {
        request_close(shell);
    }
    return G_SOURCE_CONTINUE;
}

void on_self_test_done(GObject* view, GAsyncResult* result, gpointer data) {
    auto& shell = *static_cast<Shell*>(data);
    GError* error = nullptr;
    JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view),
                                                                            result, &error);
    if (value == nullptr && shell.closing) {
        // Closed from outside (a signal, the user) while the script ran: the page went away
        // with the close, which is not the script's failure.
        g_clear_error(&error);
        return;
    }
    if (value == nullptr) {
        std::fprintf(stderr, "self-test failed: %s\n", error != nullptr ? error->message : "?");
        g_clear_error(&error);
        shell.exit_status = 1;
    } else {
        trace_start("self-test answered");
        char* text = jsc_value_to_string(value);
        std::printf("%s\n", text);
        std::fflush(stdout);
        g_free(text);
        g_object_unref(value);
    }
    request_close(shell);
}

// A self-test may ask for a window size ("800x600" in VELDRIN_SELF_TEST_SIZE) before its script
// runs, as a user's drag would; the window's own limits still apply. Several sizes with a round
// count ("1100x720,1920x1080*50") move the window from one to the next every kSelfTestResizeMs,
// that many times round, and then back to its own size, which tells the script they are done.
constexpr guint kSelfTestResizeMs = 100;

struct SelfTestSizes {
    std::vector<std::pair<int, int>> sizes;
    int rounds = 1;
};

std::optional<SelfTestSizes> parse_self_test_sizes(const char* text) {
    SelfTestSizes out;
    std::string list = text;
    if (const auto star = list.find('*'); star != std::string::npos) {
        char end = 0;
        if (std::sscanf(list.c_str() + star + 1, "%d%c", &out.rounds, &end) != 1 || out.rounds <= 0)
            return std::nullopt;
        list.resize(star);
    }
    gchar** parts = g_strsplit(list.c_str(), ",", -1);
    for (gchar** part = parts; *part != nullptr; ++part) {
        int width = 0;
        int height = 0;
        char end = 0;
        if (std::sscanf(*part, "%dx%d%c", &width, &height, &end) != 2 || width <= 0 ||
            height <= 0) {
            out.sizes.clear();
            break;
        }
        out.sizes.emplace_back(width, height);
    }
    g_strfreev(parts);
    if (out.sizes.empty()) return std::nullopt;
    return out;
}

gboolean next_self_test_size(gpointer data) {
    auto& shell = *static_cast<Shell*>(data);
    const auto& sizes = shell.self_test_sizes;
    shell.self_test_step += 1;
    if (shell.self_test_step >= sizes.size() * static_cast<std::size_t>(shell.self_test_rounds)) {
        gtk_window_resize(GTK_WINDOW(shell.window), shell.context.window.width,
                          shell.context.window.height);
        shell.resize_source = 0;
        return G_SOURCE_REMOVE;
    }
    const auto [width, height] = sizes[shell.self_test_step % sizes.size()];
    gtk_window_resize(GTK_WINDOW(shell.window), width, height);
    return G_SOURCE_CONTINUE;
}

void resize_for_self_test(Shell& shell) {
    const char* text = g_getenv("VELDRIN_SELF_TEST_SIZE");
    if (text == nullptr) return;
    const auto parsed = parse_self_test_sizes(text);
    if (!parsed) {
        g_printerr("veldrin: ignoring VELDRIN_SELF_TEST_SIZE=%s\n", text);
        return;
    }
    const auto [width, height] = parsed->sizes.front();
    gtk_window_resize(GTK_WINDOW(shell.window), width, height);
    if (parsed->sizes.size() == 1) return;
    shell.self_test_sizes = parsed->sizes;
    shell.self_test_rounds = parsed->rounds;
    shell.resize_source = g_timeout_add(kSelfTestResizeMs, next_self_test_size, &shell);
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
    auto& shell = *static_cast<Shell*>(data);
    constexpr const char* kLoadSteps[] = {"load started", "load redirected", "load committed",
                                          "load finished"}; // by WebKitLoadEvent
    trace_start(kLoadSteps[event]);
    if (event != WEBKIT_LOAD_FINISHED || !shell.options.self_test_script || shell.self_test_started)
        return;
    shell.self_test_started = true;
    trace_start("self-test started");
    resize_for_self_test(shell);
    const std::string body = kSelfTestPrologue + shell.self_test_source + kSelfTestEpilogue;
    webkit_web_view_call_async_javascript_function(view, body.c_str(), -1, nullptr, nullptr,
                                                   nullptr, nullptr, on_self_test_done, &shell);
}

// One file per call, at idle priority: a request that comes meanwhile waits for one decode at most;
// then the application's own start-up work.
gboolean decode_asset_step(gpointer data) {
    auto& shell = *static_cast<Shell*>(data);
    if (shell.assets.decode_next()) return G_SOURCE_CONTINUE;
    shell.decode_source = 0;
    trace_start("assets decoded");
    if (shell.hooks.at_idle_start) {
        try {
            shell.hooks.at_idle_start();
        } catch (const std::exception& e) {
            g_printerr("veldrin: start-up work failed: %s\n", e.what());
        }
        trace_start("idle start work done");
    }
    return G_SOURCE_REMOVE;
}

// The self-test's deadline, longer by the time its window spends moving.
guint self_test_timeout_s() {
    const char* text = g_getenv("VELDRIN_SELF_TEST_SIZE");
    const auto parsed = text != nullptr ? parse_self_test_sizes(text) : std::nullopt;
    if (!parsed || parsed->sizes.size() == 1) return kSelfTestTimeoutS;
    const auto steps = parsed->sizes.size() * static_cast<std::size_t>(parsed->rounds);
    return kSelfTestTimeoutS + static_cast<guint>(steps * kSelfTestResizeMs / 1000);
}

gboolean on_self_test_timeout(gpointer data) {
    auto& shell = *static_cast<Shell*>(data);
    std::fprintf(stderr, "self-test failed: no result after %u s\n", self_test_timeout_s());
    shell.exit_status = 1;
    request_close(shell);
    return G_SOURCE_REMOVE;
}

std::filesystem::path running_executable(const char* argv0) {
    std::error_code ec;
    auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) path = std::filesystem::weakly_canonical(argv0 != nullptr ? argv0 : "", ec);
    return path;
}

GdkPixbuf* icon_pixbuf(const WindowIcon& icon) {
    GBytes* bytes = g_bytes_new(icon.data(), icon.size());
    GdkPixbuf* pixbuf =
        gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8, 32, 32, 32 * 4);
    g_bytes_unref(bytes);
    return pixbuf;
}

gboolean on_first_draw(GtkWidget* window, cairo_t*, gpointer) {
    trace_start("window drawn");
    g_signal_handlers_disconnect_by_func(window, reinterpret_cast<gpointer>(on_first_draw),
                                         nullptr);
    return FALSE;
}

// The window's own background in the page's colour: the theme's light grey showed for seconds
// at every start, until the page's first frame.
void paint_page_background(GtkWidget* window, const WindowConfig& config) {
    const auto& [r, g, b] = config.background;
    const std::string css = "window { background-color: rgb(" + std::to_string(r) + ", " +
                            std::to_string(g) + ", " + std::to_string(b) + "); }";
    GtkCssProvider* provider = gtk_css_provider_new();
    gtk_css_provider_load_from_data(provider, css.c_str(), -1, nullptr);
    gtk_style_context_add_provider(gtk_widget_get_style_context(window),
                                   GTK_STYLE_PROVIDER(provider),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(provider);
}

GtkWidget* create_window(Shell& shell) {
    const WindowConfig& config = shell.context.window;
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    paint_page_background(window, config);
    if (shell.options.self_test_script) watch_first_frame(shell, window);
    gtk_window_set_title(GTK_WINDOW(window), config.title.c_str());
    gtk_window_set_role(GTK_WINDOW(window), config.label.c_str());
    gtk_window_set_default_size(GTK_WINDOW(window), config.width, config.height);
    GdkGeometry hints{};
    hints.min_width = config.min_width;
    hints.min_height = config.min_height;
    gtk_window_set_geometry_hints(GTK_WINDOW(window), nullptr, &hints, GDK_HINT_MIN_SIZE);
    gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
    gtk_window_set_resizable(GTK_WINDOW(window), TRUE);
    gtk_window_set_decorated(GTK_WINDOW(window), TRUE);
    GdkPixbuf* icon = icon_pixbuf(shell.context.icon);
    gtk_window_set_icon(GTK_WINDOW(window), icon);
    g_object_unref(icon);
    g_signal_connect(window, "delete-event", G_CALLBACK(on_delete), &shell);
    g_signal_connect(window, "destroy", G_CALLBACK(on_destroy), &shell);
    g_signal_connect(window, "draw", G_CALLBACK(on_first_draw), nullptr);
    return window;
}

// Where no session bus can be found (the variable unset, no user bus socket, no dbus-launch to
// start one), each ask for it forks the whole process to try dbus-launch and waits on it: GTK's
// accessibility bridge and WebKit ask three times before the page's process is started, 10-25 ms
// each. An address that cannot connect ends those asks at once. The accessibility bridge still
// finds a bus announced on the X display first.
constexpr const char* kSessionBus = "DBUS_SESSION_BUS_ADDRESS";

bool session_bus_unreachable() {
    if (g_getenv(kSessionBus) != nullptr) return false;
    const std::string socket = std::string(g_get_user_runtime_dir()) + "/bus";
    if (g_file_test(socket.c_str(), G_FILE_TEST_EXISTS)) return false;
    char* launcher = g_find_program_in_path("dbus-launch");
    g_free(launcher);
    return launcher == nullptr;
}

// A display that is named but does not answer yet (a virtual display still starting, a loaded
// machine) is tried again for a few seconds before the window gives up.
constexpr gint64 kDisplayWaitUs = 5 * G_USEC_PER_SEC;
constexpr gulong kDisplayRetryUs = 100 * 1000;

bool open_display() {
    const gint64 until = g_get_monotonic_time() + kDisplayWaitUs;
    while (!gtk_init_check(nullptr, nullptr)) {
        const bool named = g_getenv("DISPLAY") != nullptr || g_getenv("WAYLAND_DISPLAY") != nullptr;
        if (!named || g_get_monotonic_time() >= until) return false;
        g_usleep(kDisplayRetryUs);
    }
    return true;
}

} // namespace

void request_close(Shell& shell) {
    g_idle_add(close_now, &shell);
}

namespace {

// A page too busy to answer still lets the window go, this much later.
constexpr guint kPageCatchUpS = 10;

void close_after_catch_up(Shell& shell) {
    if (shell.catch_up_source == 0) return; // the other way came first
    g_source_remove(shell.catch_up_source);
    shell.catch_up_source = 0;
    request_close(shell);
}

void on_page_caught_up(GObject* view, GAsyncResult* result, gpointer data) {
    const std::unique_ptr<std::weak_ptr<Shell*>> self(static_cast<std::weak_ptr<Shell*>*>(data));
    GError* error = nullptr;
    JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view),
                                                                            result, &error);
    if (value != nullptr) g_object_unref(value);
    g_clear_error(&error); // a page already gone has read all it will
    if (const auto shell = self->lock()) close_after_catch_up(**shell);
}

gboolean on_page_catch_up_late(gpointer data) {
    auto& shell = *static_cast<Shell*>(data);
    shell.catch_up_source = 0;
    request_close(shell);
    return G_SOURCE_REMOVE;
}

} // namespace

void request_close_after_page(Shell& shell) {
    if (shell.view == nullptr) {
        request_close(shell);
        return;
    }
    if (shell.catch_up_source != 0) return;
    // The page handles what the shell sends in order: once a call sent after the answer has
    // come back, the page has run its answer's handlers.
    shell.catch_up_source = g_timeout_add_seconds(kPageCatchUpS, on_page_catch_up_late, &shell);
    webkit_web_view_call_async_javascript_function(shell.view, "return 0;", -1, nullptr, nullptr,
                                                   nullptr, nullptr, on_page_caught_up,
                                                   new std::weak_ptr<Shell*>(shell.self));
}

int run_shell(const AppContext& context, ShellHooks hooks, const ShellOptions& options, int argc,
              char** argv) {
    trace_start("shell entered");
    Shell shell{context,
                std::move(hooks),
                options,
                running_executable(argc > 0 ? argv[0] : nullptr),
                std::vector<std::string>(argv, argv + argc),
                {}};
    if (options.self_test_script) {
        std::ifstream in(*options.self_test_script, std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "self-test: cannot read %s\n",
                         options.self_test_script->string().c_str());
            return 1;
        }
        shell.self_test_source.assign(std::istreambuf_iterator<char>(in), {});
    }
    // The window's class (X11) and application id (Wayland) name the installed desktop entry,
    // so the launcher groups the window under Veldrin's icon.
    g_set_prgname(context.identity.identifier.c_str());
    // Unset again once the start is done, so what the program opens later sees the environment
    // it was given.
    const bool no_bus = session_bus_unreachable();
    if (no_bus) g_setenv(kSessionBus, "disabled:", TRUE);
    if (!open_display()) {
        std::fprintf(stderr, "veldrin: error while running the application: cannot open a "
                             "display for the window\n");
        return 101;
    }
    trace_start("gtk ready");

    // The page's load first: it spawns the page's process, whose start is the longest step
    // before the first frame, and the window is built while that process starts.
    shell.view = create_web_view(shell);
    g_signal_connect(shell.view, "load-changed", G_CALLBACK(on_load_changed), &shell);
    trace_start("web view created");
    webkit_web_view_load_uri(shell.view, context.page_url.c_str());
    trace_start("load requested");
    // The page's process takes far longer to start than decoding every file.
    shell.decode_source = g_idle_add(decode_asset_step, &shell);
    shell.window = create_window(shell);
    gtk_container_add(GTK_CONTAINER(shell.window), GTK_WIDGET(shell.view));
    // SIGTERM, SIGINT and SIGHUP (a closing terminal) close the window the normal way, so the
    // close handling archives.
    // A hang-up that the program was started to outlive (nohup) stays ignored.
    struct sigaction hangup {};
    const bool outlive_hangup =
        sigaction(SIGHUP, nullptr, &hangup) == 0 && hangup.sa_handler == SIG_IGN;
    const guint signal_sources[] = {
        g_unix_signal_add(SIGTERM, on_terminate_signal, &shell),
        g_unix_signal_add(SIGINT, on_terminate_signal, &shell),
        outlive_hangup ? 0 : g_unix_signal_add(SIGHUP, on_terminate_signal, &shell)};
    if (options.self_test_script)
        g_timeout_add_seconds(self_test_timeout_s(), on_self_test_timeout, &shell);

    gtk_widget_show_all(shell.window);
    gtk_widget_grab_focus(GTK_WIDGET(shell.view));
    trace_start("window shown");
    if (no_bus) g_unsetenv(kSessionBus);
    gtk_main();

    for (guint source : signal_sources)
        if (source != 0) g_source_remove(source);
    if (shell.catch_up_source != 0) g_source_remove(shell.catch_up_source);
    if (shell.web_context != nullptr) g_object_unref(shell.web_context);
    if (shell.restart) {
        std::vector<char*> args;
        for (auto& arg : shell.argv) args.push_back(arg.data());
        args.push_back(nullptr);
        ::execv(shell.executable.c_str(), args.data());
        std::fprintf(stderr, "veldrin: cannot restart %s: %s\n", shell.executable.c_str(),
                     std::strerror(errno));
        return 1;
    }
    return shell.exit_status;
}

} // namespace shell
