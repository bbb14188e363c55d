// The bridge: document-start script, script message handler with reply, and the shell's own
// services.
//
// WebKit hands each script message over in its shared JavaScript context, which it lets go after
// ten idle seconds; a reply value must be made in the context of the message being handled. So a
// reply is built only while the message's signal runs. A command that answers later (a solve,
// 25-60 s on, or a service on its own thread) gets the reply {later: true} at once, and its
// answer reaches the page as a call of the page's settle with the request's number: the page keeps
// the promise, the shell keeps no JavaScript value.
#include <atomic>
#include <cassert>
#include <cmath>
#include <memory>
#include <optional>
#include <thread>
#include <utility>

#include "shell/origin.hpp"
#include "shell_internal.hpp"

namespace shell {

namespace {

constexpr const char* kHandlerName = "veldrin";

// Top frame of our own page only (see install_bridge). The marker object is frozen and not
// writable, so the page cannot swap the road it calls through. `page` tells this document's
// answers from those of a document it replaced (a reload after the page's process ended).
constexpr const char* kBridgeScript = R"js((() => {
  const handler = window.webkit.messageHandlers.veldrin;
  const page = `${performance.timeOrigin}:${Math.random()}`;
  const waiting = new Map();
  let last = 0;
  const invoke = (name, args) => {
    const id = ++last;
    const later = new Promise((resolve) => waiting.set(id, resolve));
    const message = { name: String(name), args: JSON.stringify(args === undefined ? {} : args), page, id };
    return handler.postMessage(message).then(
      (reply) => {
        if (reply !== null && typeof reply === "object" && reply.later === true) return later;
        waiting.delete(id);
        return reply;
      },
      (failure) => {
        waiting.delete(id);
        throw failure;
      },
    );
  };
  const settle = (from, id, reply) => {
    const resolve = from === page ? waiting.get(id) : undefined;
    if (resolve === undefined) return;
    waiting.delete(id);
    resolve(reply);
  };
  const fixed = (value) => ({ value, writable: false, configurable: false, enumerable: false });
  Object.defineProperty(window, "__VELDRIN_INTERNALS__", fixed(Object.freeze({ invoke, settle })));
  Object.defineProperty(window, "__VELDRIN_SHELL__", fixed(true));
})();)js";

// Runs in the page for an answer that came after its message was handled.
constexpr const char* kSettleBody =
    "window.__VELDRIN_INTERNALS__.settle(page, id, { [key]: text });";

// One page request, touched on the main thread only.
struct Exchange {
    std::string name;
    std::string page; // the document that asked
    double id = 0;    // its number there
    // The message's reply and context: set only while the message's signal runs.
    WebKitScriptMessageReply* reply = nullptr;
    JSCContext* context = nullptr;
    std::weak_ptr<Shell*> shell;
};

// The context of the message whose signal is running, for the check in reply_now.
JSCContext* g_handed_context = nullptr;

bool on_main_thread() {
    return g_main_context_is_owner(g_main_context_default()) != FALSE;
}

// The text as the page can read it: WebKit takes UTF-8 only.
std::string valid_utf8(const std::string& text) {
    gchar* valid = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
    std::string out(valid);
    g_free(valid);
    return out;
}

// Inside the message's signal: the reply {key: text} ({key: true} without a text), made in the
// context WebKit just handed over.
void reply_now(Exchange& exchange, const char* key, const char* text) {
    assert(on_main_thread());
    assert(exchange.context != nullptr && exchange.context == g_handed_context);
    JSCValue* object = jsc_value_new_object(exchange.context, nullptr, nullptr);
    JSCValue* value = text != nullptr ? jsc_value_new_string(exchange.context, text)
                                      : jsc_value_new_boolean(exchange.context, TRUE);
    jsc_value_object_set_property(object, key, value);
    webkit_script_message_reply_return_value(exchange.reply, object);
    g_object_unref(value);
    g_object_unref(object);
    exchange.reply = nullptr;
    exchange.context = nullptr;
}

void on_settled(GObject* view, GAsyncResult* result, gpointer) {
    GError* error = nullptr;
    JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view),
                                                                            result, &error);
    if (value != nullptr) g_object_unref(value);
    // A page that went away (closed, reloaded) has nobody left waiting.
    if (error != nullptr) trace_start("late answer not delivered", error->message);
    g_clear_error(&error);
}

// After the signal: the page's settle, called with plain arguments. Nothing of JavaScript is kept.
void settle_late(Shell& shell, const Exchange& exchange, bool ok, const std::string& text) {
    if (shell.view == nullptr) return;
    const char* uri = webkit_web_view_get_uri(shell.view);
    if (uri == nullptr || !is_app_uri(uri, shell.context.page_origin)) return;
    GVariantDict arguments;
    g_variant_dict_init(&arguments, nullptr);
    g_variant_dict_insert(&arguments, "page", "s", exchange.page.c_str());
    g_variant_dict_insert(&arguments, "id", "d", exchange.id);
    g_variant_dict_insert(&arguments, "key", "s", ok ? "ok" : "err");
    g_variant_dict_insert(&arguments, "text", "s", valid_utf8(text).c_str());
    webkit_web_view_call_async_javascript_function(shell.view, kSettleBody, -1,
                                                   g_variant_dict_end(&arguments), nullptr, nullptr,
                                                   nullptr, on_settled, nullptr);
}

struct Answer {
    std::shared_ptr<Exchange> exchange;
    bool ok;
    std::string text;
};

// On the main loop: the only place that hands an answer to WebKit.
gboolean deliver(gpointer data) {
    std::unique_ptr<Answer> answer(static_cast<Answer*>(data));
    Exchange& exchange = *answer->exchange;
    trace_start("command answered", exchange.name.c_str());
    if (exchange.reply != nullptr) {
        reply_now(exchange, answer->ok ? "ok" : "err", valid_utf8(answer->text).c_str());
    } else if (const auto shell = exchange.shell.lock()) {
        settle_late(**shell, exchange, answer->ok, answer->text);
    }
    return G_SOURCE_REMOVE;
}

class PageResponder final : public Responder {
  public:
    explicit PageResponder(std::shared_ptr<Exchange> exchange) : exchange_(std::move(exchange)) {}
    ~PageResponder() override {
        answer(false, "command " + exchange_->name + " ended without an answer");
    }
    PageResponder(const PageResponder&) = delete;
    PageResponder& operator=(const PageResponder&) = delete;

    void ok(std::string json) override { answer(true, std::move(json)); }
    void err(std::string text) override { answer(false, std::move(text)); }

  private:
    // From any thread. On the main thread (inside the message's signal for a command that
    // answers at once) it is delivered now; from elsewhere it waits for the main loop, which
    // never runs it on this thread, also once the loop has ended.
    void answer(bool ok, std::string text) {
        if (answered_.exchange(true)) return;
        auto* answer = new Answer{exchange_, ok, std::move(text)};
        if (on_main_thread())
            deliver(answer);
        else
            g_idle_add_full(G_PRIORITY_DEFAULT, deliver, answer, nullptr);
    }

    std::shared_ptr<Exchange> exchange_;
    std::atomic<bool> answered_{false};
};

std::optional<std::string> string_member(JSCValue* object, const char* key) {
    if (!jsc_value_is_object(object)) return std::nullopt;
    JSCValue* member = jsc_value_object_get_property(object, key);
    std::optional<std::string> out;
    if (jsc_value_is_string(member)) {
        char* text = jsc_value_to_string(member);
        out = text;
        g_free(text);
    }
    g_object_unref(member);
    return out;
}

// A request number: a whole number from 1, exact as a JavaScript number.
std::optional<double> number_member(JSCValue* object, const char* key) {
    if (!jsc_value_is_object(object)) return std::nullopt;
    JSCValue* member = jsc_value_object_get_property(object, key);
    std::optional<double> out;
    if (jsc_value_is_number(member)) {
        const double value = jsc_value_to_double(member);
        if (value >= 1 && value <= 9007199254740991.0 && std::floor(value) == value) out = value;
    }
    g_object_unref(member);
    return out;
}

// A slow service runs on its own thread; its answer finds the main loop through the responder.
template <typename Work>
void run_detached(ResponderPtr responder, Work work) {
    std::thread([responder = std::move(responder), work = std::move(work)] {
        try {
            responder->ok(work());
        } catch (const std::exception& e) {
            responder->err(e.what());
        }
    }).detach();
}

void run_service(Shell& shell, std::string_view name, const ResponderPtr& responder) {
    const AppContext& context = shell.context;
    if (name == "app.version") {
        responder->ok("\"" + context.identity.version + "\"");
    } else if (name == "updater.check") {
        run_detached(responder, [settings = context.updater, exe = shell.executable] {
            return update_reply_json(check_for_update(settings), self_update(settings, exe),
                                     exe.parent_path());
        });
    } else if (name == "updater.download_and_install") {
        run_detached(responder, [settings = context.updater, exe = shell.executable] {
            download_and_install(settings, exe);
            return std::string("null");
        });
    } else if (name == "process.restart") {
        // The close path archives first; run_shell then starts the program anew. The page is
        // told the restart is under way and has read it before the window goes, so it never
        // waits on a drop.
        shell.restart = true;
        responder->ok("null");
        request_close_after_page(shell);
    }
}

// Routes one message; the responder answers now or keeps it for later.
void route(Shell& shell, JSCValue* message, const Exchange& exchange, ResponderPtr responder) {
    const char* page = shell.view != nullptr ? webkit_web_view_get_uri(shell.view) : nullptr;
    if (page == nullptr || !is_app_uri(page, shell.context.page_origin)) {
        responder->err("the bridge serves only the program's own page");
        return;
    }
    const auto args = string_member(message, "args");
    if (!string_member(message, "name") || !args || exchange.page.empty() || exchange.id == 0) {
        responder->err("invalid bridge message");
        return;
    }
    const std::string& name = exchange.name;
    trace_start("command received", name.c_str());
    switch (route_of(name)) {
    case Route::Command: {
        bool handled = false;
        try {
            handled = shell.hooks.invoke && shell.hooks.invoke(name, *args, responder);
        } catch (const std::exception& e) {
            responder->err(e.what());
            return;
        }
        if (!handled) responder->err(not_found_text(name));
        break;
    }
    case Route::Service: run_service(shell, name, responder); break;
    case Route::NotFound: responder->err(not_found_text(name)); break;
    }
}

gboolean on_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                    gpointer data) {
    Shell& shell = *static_cast<Shell*>(data);
    auto exchange = std::make_shared<Exchange>();
    exchange->name = string_member(message, "name").value_or("?");
    exchange->page = string_member(message, "page").value_or("");
    exchange->id = number_member(message, "id").value_or(0);
    exchange->reply = reply;
    exchange->context = jsc_value_get_context(message);
    exchange->shell = shell.self;
    JSCContext* outer = std::exchange(g_handed_context, exchange->context);
    // A responder nobody kept answers as it goes, still inside the signal.
    route(shell, message, *exchange, std::make_shared<PageResponder>(exchange));
    // Kept for later: the page waits on its settle instead.
    if (exchange->reply != nullptr) reply_now(*exchange, "later", nullptr);
    g_handed_context = outer;
    return TRUE;
}

} // namespace

void install_bridge(Shell& shell, WebKitUserContentManager* manager) {
    g_signal_connect(manager, "script-message-with-reply-received::veldrin", G_CALLBACK(on_message),
                     &shell);
    webkit_user_content_manager_register_script_message_handler_with_reply(manager, kHandlerName,
                                                                           nullptr);
    const std::string allow = shell.context.page_origin + "/*";
    const char* allow_list[] = {allow.c_str(), nullptr};
    WebKitUserScript* script =
        webkit_user_script_new(kBridgeScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow_list, nullptr);
    webkit_user_content_manager_add_script(manager, script);
    webkit_user_script_unref(script);
}

} // namespace shell
