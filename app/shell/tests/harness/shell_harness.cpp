// A stand-in application for the window tests: `drill_stats` answers its own arguments from
// another thread after a pause (as the solve commands do), `solve_postflop` answers from another
// thread after 11 s (past the 10 s WebKit keeps an idle JavaScript context), `end_lab` answers null
// at once (and says so), and the close hook says that it ran.
//
// The close dialog's checks: VELDRIN_HARNESS_CLOSE_FAILS=N makes the first N close hooks answer
// that the session could not be stored; VELDRIN_HARNESS_CLOSE_ANSWERS lists the buttons to press
// on each close dialog that opens, in turn ("Try again,Cancel,Close without saving"), as a
// player would, after printing its texts. Past the list a dialog is left open.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtk/gtk.h>

#include "shell/shell.hpp"

namespace {

struct DialogPlayer {
    std::vector<std::string> answers;
    std::size_t next = 0;
};

GtkWidget* find_button(GtkWidget* widget, const std::string& label) {
    if (GTK_IS_BUTTON(widget)) {
        const char* text = gtk_button_get_label(GTK_BUTTON(widget));
        if (text != nullptr && label == text) return widget;
    }
    if (!GTK_IS_CONTAINER(widget)) return nullptr;
    GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
    GtkWidget* found = nullptr;
    for (GList* c = children; c != nullptr && found == nullptr; c = c->next)
        found = find_button(GTK_WIDGET(c->data), label);
    g_list_free(children);
    return found;
}

gboolean answer_dialog(gpointer data) {
    auto& player = *static_cast<DialogPlayer*>(data);
    GList* windows = gtk_window_list_toplevels();
    for (GList* w = windows; w != nullptr; w = w->next) {
        GtkWidget* dialog = GTK_WIDGET(w->data);
        if (!GTK_IS_MESSAGE_DIALOG(dialog) || !gtk_widget_get_mapped(dialog) ||
            g_object_get_data(G_OBJECT(dialog), "harness-seen") != nullptr)
            continue;
        g_object_set_data(G_OBJECT(dialog), "harness-seen", dialog);
        gchar *title = nullptr, *text = nullptr;
        g_object_get(dialog, "text", &title, "secondary-text", &text, nullptr);
        std::printf("close dialog: %s | %s\n", title, text);
        g_free(title);
        g_free(text);
        if (player.next < player.answers.size()) {
            const std::string& label = player.answers[player.next++];
            GtkWidget* button = find_button(dialog, label);
            std::printf("pressing %s%s\n", label.c_str(), button ? "" : " (not found)");
            if (button != nullptr) gtk_button_clicked(GTK_BUTTON(button));
        }
        std::fflush(stdout);
        break;
    }
    g_list_free(windows);
    return G_SOURCE_CONTINUE;
}

} // namespace

int main(int argc, char** argv) {
    shell::ShellOptions options;
    if (argc == 3 && std::string(argv[1]) == "--self-test") options.self_test_script = argv[2];
    shell::ShellHooks hooks;
    hooks.invoke = [](std::string_view name, std::string_view args, shell::ResponderPtr responder) {
        if (name == "drill_stats") {
            std::thread([args = std::string(args), responder] {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                responder->ok(R"({"echo":)" + args + "}");
            }).detach();
        } else if (name == "solve_postflop") {
            std::thread([responder] {
                std::this_thread::sleep_for(std::chrono::seconds(11));
                responder->ok(R"({"late":true})");
            }).detach();
        } else if (name == "end_lab") {
            std::printf("end_lab called\n");
            std::fflush(stdout);
            responder->ok("null");
        } else if (name == "start_lab") {
            // Keeps the responder nowhere: the shell must still settle the page's promise.
        } else {
            return false;
        }
        return true;
    };
    const char* fails = std::getenv("VELDRIN_HARNESS_CLOSE_FAILS");
    int refusals = fails != nullptr ? std::atoi(fails) : 0;
    hooks.on_close = [&refusals]() -> std::optional<std::string> {
        std::printf("close hook ran\n");
        std::fflush(stdout);
        if (refusals <= 0) return std::nullopt;
        --refusals;
        return "could not store the session: the harness refuses";
    };
    DialogPlayer player;
    if (const char* answers = std::getenv("VELDRIN_HARNESS_CLOSE_ANSWERS")) {
        std::stringstream list(answers);
        for (std::string answer; std::getline(list, answer, ',');) player.answers.push_back(answer);
    }
    if (fails != nullptr) g_timeout_add(100, answer_dialog, &player);
    return shell::run_shell(shell::build_app_context(shell::embedded_assets()), std::move(hooks),
                            options, argc, argv);
}
