// The bridge: document-start script, script message handler with reply, and the shell's own
// services.
#include <atomic>
#include <memory>
#include <optional>
#include <thread>

#include "shell/origin.hpp"
#include "shell_internal.hpp"

namespace shell {

namespace {

constexpr const char* kHandlerName = "veldrin";

// Top frame of our own page only (see install_bridge). The marker object is frozen and not
// writable, so the page cannot swap the road it calls through.
constexpr const char* kBridgeScript = R"js((() => {
  const handler = window.webkit.messageHandlers.veldrin;
  const invoke = async (name, args) =>
    handler.postMessage({ name: String(name), args: JSON.stringify(args === undefined ? {} : args) });
  const fixed = (value) => ({ value, writable: false, configurable: false, enumerable: false });
  Object.defineProperty(window, "__VELDRIN_INTERNALS__", fixed(Object.freeze({ invoke })));
  Object.defineProperty(window, "__VELDRIN_SHELL__", fixed(true));
})();)js";

struct Answer {
    WebKitScriptMessageReply* reply;
    JSCContext* context;
    bool ok;
    std::string text;
};

// Runs on the main loop: the only place that touches the WebKit objects of a reply.
gboolean deliver(gpointer data) {
    std::unique_ptr<Answer> answer(static_cast<Answer*>(data));
    JSCValue* object = jsc_value_new_object(answer->context, nullptr, nullptr);
    JSCValue* text = jsc_value_new_string(answer->context, answer->text.c_str());
    jsc_value_object_set_property(object, answer->ok ? "ok" : "err", text);
    webkit_script_message_reply_return_value(answer->reply, object);
    g_object_unref(text);
    g_object_unref(object);
    webkit_script_message_reply_unref(answer->reply);
    g_object_unref(answer->context);
    return G_SOURCE_REMOVE;
}

class PageResponder final : public Responder {
  public:
    PageResponder(std::string name, WebKitScriptMessageReply* reply, JSCContext* context)
        : name_(std::move(name)), reply_(webkit_script_message_reply_ref(reply)),
          context_(JSC_CONTEXT(g_object_ref(context))) {}
    ~PageResponder() override { answer(false, "command " + name_ + " ended without an answer"); }
    PageResponder(const PageResponder&) = delete;
    PageResponder& operator=(const PageResponder&) = delete;

    void ok(std::string json) override { answer(true, std::move(json)); }
    void err(std::string text) override { answer(false, std::move(text)); }

  private:
    void answer(bool ok, std::string text) {
        if (answered_.exchange(true)) return;
        trace_start("command answered", name_.c_str());
        g_main_context_invoke(nullptr, deliver, new Answer{reply_, context_, ok, std::move(text)});
    }

    std::string name_;
    WebKitScriptMessageReply* reply_;
    JSCContext* context_;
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
        // The close path archives first; run_shell then starts the program anew. A restart that
        // cannot happen has no page left to tell, so the responder just goes unanswered.
        shell.restart = true;
        request_close(shell);
    }
}

gboolean on_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                    gpointer data) {
    Shell& shell = *static_cast<Shell*>(data);
    const auto name = string_member(message, "name");
    const auto args = string_member(message, "args");
    auto responder =
        std::make_shared<PageResponder>(name.value_or("?"), reply, jsc_value_get_context(message));
    const char* page = shell.view != nullptr ? webkit_web_view_get_uri(shell.view) : nullptr;
    if (page == nullptr || !is_app_uri(page, shell.context.page_origin)) {
        responder->err("the bridge serves only the program's own page");
        return TRUE;
    }
    if (!name || !args) {
        responder->err("invalid bridge message");
        return TRUE;
    }
    trace_start("command received", name->c_str());
    switch (route_of(*name)) {
    case Route::Command: {
        bool handled = false;
        try {
            handled = shell.hooks.invoke && shell.hooks.invoke(*name, *args, responder);
        } catch (const std::exception& e) {
            responder->err(e.what());
            return TRUE;
        }
        if (!handled) responder->err(not_found_text(*name));
        break;
    }
    case Route::Service: run_service(shell, *name, responder); break;
    case Route::NotFound: responder->err(not_found_text(*name)); break;
    }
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
