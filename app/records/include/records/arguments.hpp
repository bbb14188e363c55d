#pragma once
// Command arguments: the decoders of every argument form and the lookup by key that wraps
// their messages for the dispatcher.
//
// A decoder takes the argument's parsed value and gives the in-memory value or throws JsonError
// with the reader's message. ArgumentReader looks a key up in the payload and wraps a failure:
//   "invalid args `config` for command `start_session`: missing field `num_seats`"
//   "invalid args `action` for command `hero_action`: command hero_action missing required key
//    action"
// Records read from an object (keys visited in ascending order, unknown keys skipped) or from an
// array of their fields in declaration order; enumerations from the variant name or a one-key
// object whose value is null. Seats and table sizes are machine words: their messages say
// "size_t".
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "poker/cash/session.hpp"
#include "poker/engine/cards.hpp"
#include "poker/engine/game.hpp"
#include "poker/preflop/drill.hpp"
#include "poker/tournament/field.hpp"
#include "records/json_fields.hpp"
#include "records/json_reader.hpp"
#include "records/json_value.hpp"

namespace records {

// ---- Lookup by key --------------------------------------------------------------------------

class ArgumentReader {
  public:
    ArgumentReader(std::string_view command, const Value& payload)
        : command_(command), payload_(payload) {}
    // A call whose payload is raw bytes, not a JSON value: every keyed argument, optional ones
    // too, fails "command {command} expected a value for key {key} but the IPC call used a
    // bytes payload".
    static ArgumentReader bytes_payload(std::string_view command);

    // A key that is missing fails "command {command} missing required key {key}".
    template <class Decode>
    auto required(std::string_view key, Decode decode) const {
        if (bytes_) fail(key, bytes_text(key));
        const Value* value = payload_.find(key);
        if (value == nullptr) fail(key, missing_key_text(key));
        try {
            return decode(*value);
        } catch (const JsonError& e) {
            fail(key, e.what());
        }
    }

    // Hands the member, or nullptr when the key is missing, to a decoder of an optional
    // argument (decode_bias, decode_drill_format, decode_seats).
    template <class Decode>
    auto optional(std::string_view key, Decode decode) const {
        if (bytes_) fail(key, bytes_text(key));
        try {
            return decode(payload_.find(key));
        } catch (const JsonError& e) {
            fail(key, e.what());
        }
    }

    std::string_view command() const { return command_; }

  private:
    std::string missing_key_text(std::string_view key) const;
    std::string bytes_text(std::string_view key) const;
    [[noreturn]] void fail(std::string_view key, std::string_view reason) const;

    std::string_view command_;
    const Value& payload_;
    bool bytes_ = false;
};

// ---- Scalars --------------------------------------------------------------------------------

std::size_t decode_seat(const Value& value);                    // heroSeat, seat, button
std::uint64_t decode_id(const Value& value);                    // id
std::string decode_text(const Value& value);                    // name, notes, category
std::vector<poker::Chips> decode_chip_list(const Value& value); // stacks

// ---- Cards and actions ----------------------------------------------------------------------

poker::Card decode_card(const Value& value);
// Exactly two cards; null is no hole.
std::optional<poker::HoleCards> decode_hole(const Value& value);
std::optional<poker::HoleCards> read_hole(JsonReader& reader);
poker::Action decode_action(const Value& value);

// ---- Setup records --------------------------------------------------------------------------

poker::TableConfig decode_table_config(const Value& value);
poker::TableConfig decode_table_config_array(const Value::Array& array);
poker::TournamentConfig decode_tournament_config(const Value& value);
poker::TournamentConfig decode_tournament_config_array(const Value::Array& array);
// holes: per seat null (dealt at random) or two cards; board: the fixed board prefix.
poker::LabDeal decode_lab_deal(const Value& value);
poker::LabDeal decode_lab_deal_array(const Value::Array& array);

// ---- Enumerations: the variant name ("Tag", never the display text "TAG") -----------------

poker::Style decode_style(const Value& value);
poker::CoarseStyle decode_coarse_style(const Value& value);
poker::Difficulty decode_difficulty(const Value& value);

// ---- Drill arguments ------------------------------------------------------------------------

poker::FreqBucket decode_freq_bucket(const Value& value);
poker::FreqBucket decode_freq_bucket_array(const Value::Array& array);
// Missing (nullptr) or null: none; an empty array is an empty list.
std::optional<std::vector<poker::FreqBucket>> decode_bias(const Value* value);
std::optional<poker::DrillFormat> decode_drill_format(const Value* value);
std::optional<std::size_t> decode_seats(const Value* value);

extern const RecordForm<poker::Card> kCardForm;

} // namespace records
