#pragma once
// The backend's one entrance: the 43 commands by exact name, their keyed arguments decoded in
// table order, one answer per request.
//
// An answer is a JSON text (success) or a plain error text (failure, sent as a JSON string).
// The first argument that fails ends the request with
//   "invalid args `{key}` for command `{command}`: {reason}"
// and the body is not called. A body's exception is answered
//   "internal error in {command}: {what}"
// and the slots keep their objects.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/app_state.hpp"
#include "poker/cash/session.hpp"
#include "poker/engine/game.hpp"
#include "poker/preflop/drill.hpp"
#include "poker/tournament/field.hpp"
#include "records/json_value.hpp"

namespace app {

// Answers one request exactly once, from any thread. Later answers are dropped.
class Responder {
  public:
    virtual ~Responder() = default;
    // True when this was the first answer.
    bool ok(std::string json);
    bool err(std::string text);
    bool answered() const { return answered_.load(std::memory_order_acquire); }

  protected:
    virtual void deliver_ok(std::string json) = 0;
    virtual void deliver_err(std::string text) = 0;

  private:
    bool claim() { return !answered_.exchange(true, std::memory_order_acq_rel); }
    std::atomic<bool> answered_{false};
};

using ResponderPtr = std::shared_ptr<Responder>;

// A raw-bytes payload: every keyed argument refuses it.
struct BytesPayload {
    std::string bytes;
};
using Payload = std::variant<records::Value, BytesPayload>;

struct Request {
    std::string name;
    Payload payload;
    ResponderPtr responder;
    AppState& state;
    const AppHandle& handle;
};

// ---- The command table ------------------------------------------------------------------------

enum class ArgKind : std::uint8_t {
    Seat,             // heroSeat, seat, button: unsigned machine word
    Id,               // record identifier, unsigned 64-bit
    Text,             // name, notes, category
    ChipList,         // stacks
    TableConfig,      // config
    TournamentConfig, // config
    LabDeal,          // deal
    Action,           // action
    Difficulty,       // difficulty
    Style,            // guess
    CoarseStyle,      // guess
    Bias,             // optional list of FreqBucket
    Format,           // optional DrillFormat
    Seats,            // optional seat count
};

struct KeySpec {
    std::string_view key;
    ArgKind kind;
};

// One decoded argument, by kind (Seat and Id share the unsigned alternative).
using ArgValue =
    std::variant<std::uint64_t, std::string, std::vector<poker::Chips>, poker::TableConfig,
                 poker::TournamentConfig, poker::LabDeal, poker::Action, poker::Difficulty,
                 poker::Style, poker::CoarseStyle, std::optional<std::vector<poker::FreqBucket>>,
                 std::optional<poker::DrillFormat>, std::optional<std::size_t>>;
static_assert(std::is_same_v<std::size_t, std::uint64_t>);

// The decoded arguments in table order.
struct Args {
    std::vector<ArgValue> values;
    template <class T>
    const T& at(std::size_t i) const {
        return std::get<T>(values[i]);
    }
};

// What a body gets: the request (state, handle, responder) and its decoded arguments. A
// synchronous body answers before it returns; an asynchronous one may keep the responder.
struct Call {
    Request& request;
    const Args& args;
};
using Body = void (*)(Call& call);

enum class Takes : std::uint8_t { State, Handle, HandleAndState };

struct CommandSpec {
    std::string_view name;
    Takes takes;
    std::span<const KeySpec> keys;
    Body body;
    bool async; // answered later by a task (the solve commands)
};

// The 43 commands in the order of the page's command client.
std::span<const CommandSpec> command_table();
// nullptr for a name that is not exactly one of the 42.
const CommandSpec* find_command(std::string_view name);

// Decodes `spec`'s keys from `payload` in order; throws records::JsonError with the "invalid
// args" text at the first that fails.
Args decode_args(const CommandSpec& spec, const Payload& payload);

// True when `request.name` is one of the 42: the request is answered (or, for the solve
// commands, will be). False otherwise: nothing was answered, and the caller answers
// "Command {name} not found".
bool dispatch_command(Request& request);

// The same for one given entry: decode, call, answer (dispatch_command after the lookup).
void run_command(const CommandSpec& spec, Request& request);

std::string not_found_text(std::string_view name);

} // namespace app
