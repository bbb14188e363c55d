/*
 * A test sends a command name and JSON text through Harness::call, which gives each request its
 * own Capture and returns the Reply collected there. State and handle live as long as the Harness,
 * so a later command sees what an earlier one left behind, while a second Harness has its own. The
 * free readers pull typed fields out of a parsed reply; a missing key or wrong type records a test
 * failure and yields a default, so the test keeps running.
 */
#pragma once
// Runs commands through the dispatcher against one application state, as the window does.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "app/app_state.hpp"
#include "app/dispatch.hpp"
#include "records/json_value.hpp"

namespace harness {

struct Reply {
    bool ok = false;
    std::string text; // the JSON on success, the error text otherwise
    // Counts deliveries, so both silence (0) and a double answer (2) show; a second delivery would
    // overwrite ok and text.
    int answers = 0;

    records::Value json() const { return records::parse_value(text); }
};

class Capture final : public app::Responder {
  public:
    Reply reply;

  private:
    void deliver_ok(std::string json) override { take(true, std::move(json)); }
    void deliver_err(std::string text) override { take(false, std::move(text)); }
    void take(bool ok, std::string text) {
        ++reply.answers;
        reply.ok = ok;
        reply.text = std::move(text);
    }
};

struct Harness {
    app::AppState state;
    app::AppHandle handle;

    Harness() = default;
    explicit Harness(std::optional<std::filesystem::path> data_dir) : handle(std::move(data_dir)) {}

    // The reply is read as soon as dispatch returns, so a command that had not answered by then
    // fails the count of 1.
    Reply call(std::string_view name, std::string_view args = "{}") {
        auto capture = std::make_shared<Capture>();
        app::Request request{std::string(name), records::parse_value(args), capture, state, handle};
        EXPECT_TRUE(app::dispatch_command(request)) << name;
        EXPECT_EQ(capture->reply.answers, 1) << name;
        return capture->reply;
    }
    // A call that must succeed; its reply parsed.
    records::Value ok(std::string_view name, std::string_view args = "{}") {
        const Reply r = call(name, args);
        EXPECT_TRUE(r.ok) << name << ' ' << args << ": " << r.text;
        return r.ok ? r.json() : records::Value{};
    }
    std::uint64_t epoch() const { return state.solve_epoch->load(); }
};

// The result refers into v, or to the static null when the key is absent, so v must outlive it.
inline const records::Value& at(const records::Value& v, std::string_view key) {
    static const records::Value kNull;
    const records::Value* found = v.find(key);
    EXPECT_NE(found, nullptr) << key;
    return found != nullptr ? *found : kNull;
}
inline std::uint64_t u64(const records::Value& v, std::string_view key) {
    const auto* n = std::get_if<std::uint64_t>(&at(v, key).data);
    EXPECT_NE(n, nullptr) << key;
    return n != nullptr ? *n : 0;
}
// A number may be held as unsigned, signed or floating, so all three are tried; testing double
// alone would reject a whole number held as an integer.
inline double f64(const records::Value& v, std::string_view key) {
    const auto& d = at(v, key).data;
    if (const auto* n = std::get_if<std::uint64_t>(&d)) return static_cast<double>(*n);
    if (const auto* n = std::get_if<std::int64_t>(&d)) return static_cast<double>(*n);
    const auto* x = std::get_if<double>(&d);
    EXPECT_NE(x, nullptr) << key;
    return x != nullptr ? *x : 0.0;
}
inline std::string text(const records::Value& v, std::string_view key) {
    const auto* s = std::get_if<std::string>(&at(v, key).data);
    EXPECT_NE(s, nullptr) << key;
    return s != nullptr ? *s : std::string();
}
inline std::size_t length(const records::Value& v) {
    const auto* a = v.array();
    EXPECT_NE(a, nullptr);
    return a != nullptr ? a->size() : 0;
}

} // namespace harness
