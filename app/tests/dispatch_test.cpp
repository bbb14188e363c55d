/*
 * Checks the dispatcher from the outside: the command table's names, keys and kinds, the exact
 * text for a bad argument, and one answer for a handled request. Most tests go through the local
 * dispatch helper, which builds a new AppState and Recorder for each call and returns what was
 * recorded as an Outcome, so no call sees the effects of an earlier one. The body-failure test
 * calls run_command directly with bodies of its own, and the last tests drive Responder and
 * AppState without any command.
 */
#include "app/dispatch.hpp"

#include <new>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "records/json_value.hpp"

namespace {

// Tests call ok and err on the base class, which decides whether a delivery reaches these
// overrides. The count therefore shows what got through, not how often an answer was attempted.
class Recorder final : public app::Responder {
  public:
    int answers = 0;
    bool was_ok = false;
    std::string text;

  private:
    void deliver_ok(std::string json) override { record(true, std::move(json)); }
    void deliver_err(std::string t) override { record(false, std::move(t)); }
    void record(bool ok, std::string t) {
        ++answers;
        was_ok = ok;
        text = std::move(t);
    }
};

struct Outcome {
    bool handled = false;
    int answers = 0;
    bool ok = false;
    std::string text;
};

// State, handle and recorder live only for this call, and the result is copied out before they go.
// An answer that came after dispatch_command returned would show up as answers == 0.
Outcome dispatch(std::string_view name, app::Payload payload) {
    app::AppState state;
    const app::AppHandle handle;
    auto recorder = std::make_shared<Recorder>();
    app::Request request{std::string(name), std::move(payload), recorder, state, handle};
    Outcome out;
    out.handled = app::dispatch_command(request);
    out.answers = recorder->answers;
    out.ok = recorder->was_ok;
    out.text = recorder->text;
    return out;
}

// Parses JSON text first. Passing a payload object such as BytesPayload picks the other overload
// and skips the parsing.
Outcome dispatch(std::string_view name, std::string_view args) {
    return dispatch(name, records::parse_value(args));
}

// Arguments that decode: the body ran and answered its own text, whatever it is.
const std::string kAccepted = "<accepted>";
// Searching backwards from position 0 can match only at the start, so this is a prefix test. An
// empty text passes too, which means this says nothing about whether an answer came at all.
bool accepted(const std::string& text) {
    return text.rfind("invalid args", 0) != 0;
}

// The command's name appears here and, for a missing key, again inside the reason; see missing
// below.
std::string invalid(std::string_view key, std::string_view command, std::string_view reason) {
    return "invalid args `" + std::string(key) + "` for command `" + std::string(command) +
           "`: " + std::string(reason);
}

// For example missing("id", "rename_session") gives "invalid args `id` for command
// `rename_session`: command rename_session missing required key id".
std::string missing(std::string_view key, std::string_view command) {
    return invalid(key, command,
                   "command " + std::string(command) + " missing required key " + std::string(key));
}

constexpr std::string_view kConfig =
    R"({"num_seats":6,"small_blind":1,"big_blind":2,"ante":0,"starting_stack":200})";

// The comma is always written, so rest must hold at least one "key":value pair, without the outer
// braces.
std::string with_config(std::string_view rest) {
    return "{\"config\":" + std::string(kConfig) + "," + std::string(rest) + "}";
}

// A name used twice would leave the set smaller than the table. Comparing addresses also proves
// that the lookup returns the table's own entry and not a copy or another entry of the same name.
TEST(CommandTable, FortyThreeDistinctNamesEachFound) {
    const auto table = app::command_table();
    ASSERT_EQ(table.size(), 43u);
    std::set<std::string_view> names;
    for (const auto& spec : table) {
        names.insert(spec.name);
        EXPECT_EQ(app::find_command(spec.name), &spec);
    }
    EXPECT_EQ(names.size(), 43u);
}

TEST(CommandTable, KeysInOrderWithTheirKinds) {
    using K = app::ArgKind;
    // The keys are listed in the order the table must hold them. That order matters because
    // decoding stops at the first bad key, which decides the error text a caller sees.
    struct Case {
        std::string_view name;
        std::vector<std::pair<std::string_view, K>> keys;
        bool async;
    };
    // clang-format off
    const Case cases[] = {
        {"start_session", {{"config", K::TableConfig}, {"heroSeat", K::Seat},
                           {"difficulty", K::Difficulty}}, false},
        {"start_lab", {{"config", K::TableConfig}, {"heroSeat", K::Seat}, {"button", K::Seat},
                       {"stacks", K::ChipList}, {"deal", K::LabDeal}}, false},
        {"lab_action", {{"seat", K::Seat}, {"action", K::Action}}, false},
        {"drill_next", {{"bias", K::Bias}, {"format", K::Format}, {"seats", K::Seats}}, false},
        {"drill_answer", {{"category", K::Text}, {"bias", K::Bias}}, false},
        {"start_tournament", {{"config", K::TournamentConfig}, {"difficulty", K::Difficulty}},
         false},
        {"tournament_submit_read_coarse", {{"seat", K::Seat}, {"guess", K::CoarseStyle}}, false},
        {"set_tournament_notes", {{"id", K::Id}, {"notes", K::Text}}, false},
        {"delete_session", {{"id", K::Id}}, false},
        {"clear_history", {}, false},
        {"solve_lab_postflop", {}, true},
    };
    // clang-format on
    for (const auto& c : cases) {
        const auto* spec = app::find_command(c.name);
        ASSERT_NE(spec, nullptr) << c.name;
        // This has to be an ASSERT, since the loop below indexes both lists by the expected
        // length.
        ASSERT_EQ(spec->keys.size(), c.keys.size()) << c.name;
        for (std::size_t i = 0; i < c.keys.size(); ++i) {
            EXPECT_EQ(spec->keys[i].key, c.keys[i].first) << c.name;
            EXPECT_EQ(spec->keys[i].kind, c.keys[i].second) << c.name;
        }
        EXPECT_EQ(spec->async, c.async) << c.name;
    }
    // Adding a bool adds 0 or 1, so both sums are counts of commands. Anything that takes more or
    // other than State counts towards handle.
    int async = 0, handle = 0;
    for (const auto& spec : app::command_table()) {
        async += spec.async;
        handle += spec.takes != app::Takes::State;
    }
    EXPECT_EQ(async, 3);
    EXPECT_EQ(handle, 16); // twelve history commands and the four that archive
}

// Names match exactly: a change of case, a space at either end, a trailing newline or a mere
// prefix makes the dispatcher return false and leave the responder untouched, so the caller is
// still free to handle the name.
TEST(Dispatch, DeclinesEveryOtherNameWithoutAnswering) {
    for (std::string_view name :
         {"Get_view", "GET_VIEW", "get_view ", " get_view", "getView", "get_vie", "get", "",
          "start_session\n", "app.version", "window.close"}) {
        const Outcome out = dispatch(name, "{}");
        EXPECT_FALSE(out.handled) << '"' << name << '"';
        EXPECT_EQ(out.answers, 0) << name;
    }
    // The name is quoted unchanged, so its own trailing space and the one in the sentence make two
    // spaces in a row.
    EXPECT_EQ(app::not_found_text("get_view "), "Command get_view  not found");
}

// One payload can serve all these commands because keys a command does not ask for are ignored.
// The state is empty, so a command may well refuse for lack of a session or table; that still
// counts as accepted as long as the arguments decoded.
TEST(Dispatch, EveryCommandAnswersOnceWithAValidPayload) {
    // Each command's keys, with values every decoder accepts.
    const std::string valid = R"({"config":)" + std::string(kConfig) + R"(,"heroSeat":0,
        "difficulty":"Easy","action":{"kind":"Fold"},"seat":1,"guess":"Tag","button":0,
        "stacks":[100,100],"deal":{"holes":[null,null],"board":[]},"category":"fold",
        "id":5,"name":"x","notes":"y"})";
    for (const auto& spec : app::command_table()) {
        if (spec.name == "start_tournament" || spec.name == "submit_read_coarse" ||
            spec.name == "tournament_submit_read_coarse")
            continue; // other config and guess kinds: below
        const Outcome out = dispatch(spec.name, valid);
        EXPECT_TRUE(out.handled);
        // The asynchronous commands are in this loop too, so on an empty state they must also have
        // answered by the time dispatch returns.
        EXPECT_EQ(out.answers, 1) << spec.name;
        EXPECT_TRUE(accepted(out.text)) << spec.name << ": " << out.text;
    }
    const Outcome tourney =
        dispatch("start_tournament",
                 R"({"config":{"field_size":100,"starting_stack":1500,"seats_per_table":9,
            "minutes_per_level":10},"difficulty":"Hard"})");
    EXPECT_TRUE(accepted(tourney.text)) << tourney.text;
    EXPECT_TRUE(accepted(dispatch("submit_read_coarse", R"({"seat":1,"guess":"Tight"})").text));
}

TEST(Dispatch, ArgumentTexts) {
    // Here expected is either the full error text or the kAccepted marker.
    struct Case {
        std::string_view command;
        std::string args;
        std::string expected;
    };
    // An array payload reads as one without keys, so "[]" gives the same text as "{}". Key
    // spelling is exact: hero_seat and heroseat both leave heroSeat missing. A seat of -1 is an
    // integer out of range and so an invalid value, while 1.5, 2.0 and "1" are invalid types, even
    // though 2.0 is whole. Null is fine for the optional drill_next keys, but for a required
    // string it is a type error rather than a missing key.
    const Case cases[] = {
        {"hero_action", "{}", missing("action", "hero_action")},
        {"hero_action", "[]", missing("action", "hero_action")},
        {"start_session", with_config(R"("heroSeat":"1","difficulty":"Easy")"),
         invalid("heroSeat", "start_session", "invalid type: string \"1\", expected size_t")},
        {"start_session", with_config(R"("hero_seat":1,"difficulty":"Easy")"),
         missing("heroSeat", "start_session")},
        {"start_session", with_config(R"("heroseat":1,"difficulty":"Easy")"),
         missing("heroSeat", "start_session")},
        {"start_session", with_config(R"("heroSeat":2.0,"difficulty":"Easy")"),
         invalid("heroSeat", "start_session",
                 "invalid type: floating point `2.0`, expected size_t")},
        // the first bad key ends the request: seat before action
        {"lab_action", R"({"seat":-1,"action":{"kind":"Jump"}})",
         invalid("seat", "lab_action", "invalid value: integer `-1`, expected size_t")},
        {"lab_action", R"({"seat":1.5,"action":7})",
         invalid("seat", "lab_action", "invalid type: floating point `1.5`, expected size_t")},
        {"submit_read", R"({"seat":1,"guess":"Tight"})",
         invalid("guess", "submit_read",
                 "unknown variant `Tight`, expected one of `Nit`, `Tag`, `Lag`, `Station`, "
                 "`Reg`")},
        {"submit_read_coarse", R"({"seat":1,"guess":"Nit"})",
         invalid("guess", "submit_read_coarse",
                 "unknown variant `Nit`, expected one of `Tight`, `Balanced`, `Aggressive`, "
                 "`Loose`")},
        {"tournament_submit_read", R"({"seat":1,"guess":"TAG"})",
         invalid("guess", "tournament_submit_read",
                 "unknown variant `TAG`, expected one of `Nit`, `Tag`, `Lag`, `Station`, "
                 "`Reg`")},
        {"rename_session", R"({"id":1,"name":null})",
         invalid("name", "rename_session", "invalid type: null, expected a string")},
        {"rename_session", R"({"id":1,"name":""})", kAccepted},
        {"rename_session", R"({"name":"x"})", missing("id", "rename_session")},
        {"drill_next", "{}", kAccepted},
        {"drill_next", R"({"bias":null,"format":null,"seats":null})", kAccepted},
        {"drill_next", R"({"format":"Tourney"})", kAccepted},
        {"drill_next", R"({"seats":6,"other":[1,2]})", kAccepted},
        {"drill_next", R"({"seats":-6})",
         invalid("seats", "drill_next", "invalid value: integer `-6`, expected size_t")},
        {"drill_answer", R"({"bias":null})", missing("category", "drill_answer")},
        {"drill_answer", R"({"category":null})",
         invalid("category", "drill_answer", "invalid type: null, expected a string")},
        {"get_view", R"({"anything":{"deep":[1,2,3]},"heroSeat":"x"})", kAccepted},
        {"get_view", "[1,2]", kAccepted},
        {"get_view", "null", kAccepted},
    };
    for (const auto& c : cases) {
        const Outcome out = dispatch(c.command, c.args);
        EXPECT_TRUE(out.handled);
        EXPECT_EQ(out.answers, 1);
        // The marker is never sent by a command; it only switches the check from an exact text to
        // "not an argument error", because the body's own answer is not what this test is about.
        if (c.expected == kAccepted) {
            EXPECT_TRUE(accepted(out.text)) << c.command << ' ' << c.args << ": " << out.text;
            continue;
        }
        EXPECT_FALSE(out.ok);
        EXPECT_EQ(out.text, c.expected) << c.command << ' ' << c.args;
    }
}

// Bytes have no keys to look up, so even an optional key fails: drill_next accepts "{}" but
// refuses this payload at bias, its first key. get_view asks for no keys and so never looks into
// the payload.
TEST(Dispatch, BytesPayloadFailsKeyedArgumentsOnly) {
    const app::BytesPayload bytes{"\x01\x02"};
    EXPECT_EQ(dispatch("hero_action", bytes).text,
              invalid("action", "hero_action",
                      "command hero_action expected a value for key action but the IPC call "
                      "used a bytes payload"));
    EXPECT_EQ(dispatch("drill_next", bytes).text,
              invalid("bias", "drill_next",
                      "command drill_next expected a value for key bias but the IPC call used "
                      "a bytes payload"));
    EXPECT_TRUE(accepted(dispatch("get_view", bytes).text));
}

// Stands for a body that fails before answering; the exception's message has to end up in the
// error reply.
void throwing_body(app::Call&) {
    throw std::runtime_error("boom");
}
// Returns normally without answering, which would leave the caller waiting if run_command did not
// answer in its place.
void silent_body(app::Call&) {}
// The first answer has already gone out when this throws, so "1" must stand and "late" must not
// appear as a second reply.
void answering_then_throwing(app::Call& call) {
    call.request.responder->ok("1");
    throw std::logic_error("late");
}

// Goes through run_command because these bodies belong to no entry of the command table. The name
// "probe" from the spec and request is what the error texts carry.
TEST(Dispatch, BodyFailuresBecomeOneAnswer) {
    app::AppState state;
    const app::AppHandle handle;
    struct Case {
        app::Body body;
        bool ok;
        std::string text;
    };
    const Case cases[] = {
        {throwing_body, false, "internal error in probe: boom"},
        {silent_body, false, "internal error in probe: no answer"},
        {answering_then_throwing, true, "1"},
    };
    for (const auto& c : cases) {
        // With an empty key list there is no argument to decode, so nothing can fail before the
        // body runs.
        const app::CommandSpec spec{"probe", app::Takes::State, {}, c.body, false};
        auto recorder = std::make_shared<Recorder>();
        app::Request request{"probe", records::Value{}, recorder, state, handle};
        app::run_command(spec, request);
        EXPECT_EQ(recorder->answers, 1);
        EXPECT_EQ(recorder->was_ok, c.ok);
        EXPECT_EQ(recorder->text, c.text);
    }
}

// Eight threads race on one responder, four calling ok and four calling err. Exactly one call may
// return true and exactly one delivery may reach the recorder; fifty rounds give the race many
// chances to go wrong.
TEST(Responder, AnswersOnceFromManyThreads) {
    for (int round = 0; round < 50; ++round) {
        auto recorder = std::make_shared<Recorder>();
        // Must be atomic, as every thread adds to it. The recorder's own count is a plain int and
        // relies on the responder letting a single delivery through.
        std::atomic<int> firsts{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < 8; ++t)
            threads.emplace_back([&, t] {
                const bool first = t % 2 ? recorder->ok("true") : recorder->err("no");
                firsts += first;
            });
        // Joining first makes the threads' writes visible here, so the plain answers field can be
        // read below without a race.
        for (auto& t : threads) t.join();
        EXPECT_EQ(firsts.load(), 1);
        EXPECT_EQ(recorder->answers, 1);
    }
}

// A reply that cannot be passed on for want of memory still answers, once, with why.
TEST(Responder, AReplyThatCannotBeSentAnswersWhy) {
    // Throws from deliver_ok the way a failed allocation would, while deliver_err still works and
    // keeps every text it receives.
    class Short final : public app::Responder {
      public:
        std::vector<std::string> errors;

      private:
        void deliver_ok(std::string) override { throw std::bad_alloc(); }
        void deliver_err(std::string t) override { errors.push_back(std::move(t)); }
    };
    Short responder;
    // True means that this call claimed the one answer, although it went out as an error. The 1000
    // in the expected text is the length of this string.
    EXPECT_TRUE(responder.ok(std::string(1000, 'x')));
    // The failed reply has used up the answer, so this call returns false and adds nothing to
    // errors.
    EXPECT_FALSE(responder.err("late"));
    EXPECT_EQ(responder.errors,
              std::vector<std::string>{"not enough memory to send a reply of 1000 bytes"});
}

// Each lock() result is a temporary that lasts until the end of its own statement, so no slot
// stays locked while the next one is checked.
TEST(AppState, StartsEmptyAtEpochZero) {
    app::AppState state;
    EXPECT_FALSE(state.drill_slot.lock()->has_value());
    EXPECT_FALSE(state.tournament_slot.lock()->has_value());
    EXPECT_FALSE(state.session_slot.lock()->has_value());
    EXPECT_FALSE(state.lab_slot.lock()->has_value());
    EXPECT_EQ(state.solve_epoch->load(), 0u);
    // Succeeds only if nothing holds the lock in a new state. The unlock that follows is needed so
    // the state is not destroyed with its lock still held.
    EXPECT_TRUE(state.solve_lock->try_lock());
    state.solve_lock->unlock();
}

} // namespace
