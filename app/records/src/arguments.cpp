/*
 * Decodes the JSON arguments of a command into poker types and builds the error texts for
 * arguments that can't be used. Setup records are described by field tables wrapped in a
 * RecordForm, which the generic record decoder walks; cards, hole cards and actions build on these
 * or have hand-written decoders because their shapes are irregular. Most decoders start from a
 * parsed Value, while read_hole takes the same shape straight from a JsonReader. Failures leave as
 * exceptions, so a caller never gets a half-decoded result back.
 */
#include "records/arguments.hpp"

#include "records/json_names.hpp"
#include "records/rows.hpp"

namespace records {

namespace {

using poker::Action;
using poker::ActionKind;
using poker::Card;
using poker::HoleCards;
using poker::LabDeal;
using poker::TableConfig;
using poker::TournamentConfig;

using RankCodec = EnumCodec<poker::Rank, poker::kRankNames, 2>;
using SuitCodec = EnumCodec<poker::Suit, poker::kSuitNames>;

// clang-format off
constexpr FieldSpec kCardFields[] = {
    field<&Card::rank, RankCodec>("rank"),
    field<&Card::suit, SuitCodec>("suit"),
};

// The order of the rows is also the order of the values when the record comes as an array. The
// three Defaulted fields stand last, so an array may stop after starting_stack: five values are
// enough, while four fail with "invalid length 4, expected struct TableConfig with 8 elements". A
// Required field added after them would make all the values before it mandatory in the array form.
constexpr FieldSpec kTableConfigFields[] = {
    field<&TableConfig::num_seats, SizeCodec>("num_seats"),
    field<&TableConfig::small_blind, U64Codec>("small_blind"),
    field<&TableConfig::big_blind, U64Codec>("big_blind"),
    field<&TableConfig::ante, U64Codec>("ante"),
    field<&TableConfig::starting_stack, U64Codec>("starting_stack"),
    field<&TableConfig::rake_bps, U32Codec>("rake_bps", Presence::Defaulted),
    field<&TableConfig::rake_cap, U64Codec>("rake_cap", Presence::Defaulted),
    field<&TableConfig::straddle, BoolCodec>("straddle", Presence::Defaulted),
};
// clang-format on

const RecordForm<TableConfig> kTableConfigForm{{"TableConfig", kTableConfigFields}};

// clang-format off
constexpr FieldSpec kTournamentConfigFields[] = {
    field<&TournamentConfig::field_size, SizeCodec>("field_size"),
    field<&TournamentConfig::starting_stack, U64Codec>("starting_stack"),
    field<&TournamentConfig::seats_per_table, SizeCodec>("seats_per_table"),
    field<&TournamentConfig::minutes_per_level, U32Codec>("minutes_per_level"),
};
// clang-format on

const RecordForm<TournamentConfig> kTournamentConfigForm{
    {"TournamentConfig", kTournamentConfigFields}};

// Pairs the two ways of reading hole cards so that ListCodec can use either. In both, null becomes
// nullopt, which lets a list keep a place for a seat without cards.
struct HoleCodec {
    static std::optional<HoleCards> from_value(const Value& v) { return decode_hole(v); }
    static std::optional<HoleCards> from_reader(JsonReader& r) { return read_hole(r); }
};

// The content of an Action: the amount of a Bet or Raise, nothing (missing or null) for the
// other kinds.
Action action_with(ActionKind kind, const Value* to) {
    // The enum value is used as an index, so kActionKindNames must list the names in the order of
    // ActionKind.
    const auto name = kActionKindNames[static_cast<std::size_t>(kind)];
    if (kind == ActionKind::Bet || kind == ActionKind::Raise) {
        // A null pointer means the key was absent. A "to" that is present but null goes on to
        // arg_u64 instead, which refuses it as an invalid type.
        if (to == nullptr) throw_json_error(missing_field_message("to"));
        return Action{kind, arg_u64(*to)};
    }
    // An amount given to a kind that takes none is refused, not dropped, so a sender that mixes up
    // the kinds hears about it.
    if (to != nullptr && !to->is_null()) {
        std::string expecting = "unit variant Action::";
        expecting += name;
        throw_json_error(invalid_type_message(found_of(*to), expecting));
    }
    // Kinds without an amount carry 0, whether "to" was missing or null.
    return Action{kind, 0};
}

// Used when the value is neither object nor array, and when the array form is too short.
constexpr std::string_view kActionExpecting = "adjacently tagged enum Action";

} // namespace

// Stands outside the unnamed namespaces and before CardCodec, which takes it as a template
// argument; decode_card and read_hole use the same form, so both paths accept the same cards.
const RecordForm<Card> kCardForm{{"Card", kCardFields}};

namespace {

using CardCodec = RecordCodec<Card, kCardForm>;

// clang-format off
constexpr FieldSpec kLabDealFields[] = {
    field<&LabDeal::holes, ListCodec<HoleCodec>>("holes"),
    field<&LabDeal::board, ListCodec<CardCodec>>("board"),
};
// clang-format on

const RecordForm<LabDeal> kLabDealForm{{"LabDeal", kLabDealFields}};

// Shared by decode_hole and read_hole so that both word the same mistake alike.
constexpr std::string_view kHoleExpecting = "an array of length 2";

} // namespace

// ---- Lookup by key --------------------------------------------------------------------------

ArgumentReader ArgumentReader::bytes_payload(std::string_view command) {
    // Static, so that it outlives this call and a reader that refers to it stays valid after being
    // returned.
    static const Value kNoPayload;
    ArgumentReader reader(command, kNoPayload);
    reader.bytes_ = true;
    return reader;
}

// Only builds the text; it doesn't throw. It tells a lookup in a bytes payload, which has no keys,
// apart from a key that is merely missing, for which missing_key_text has the words.
std::string ArgumentReader::bytes_text(std::string_view key) const {
    std::string out = "command ";
    out += command_;
    out += " expected a value for key ";
    out += key;
    out += " but the IPC call used a bytes payload";
    return out;
}

std::string ArgumentReader::missing_key_text(std::string_view key) const {
    std::string out = "command ";
    out += command_;
    out += " missing required key ";
    out += key;
    return out;
}

// Puts the key and the command around a reason and throws, so it never returns. For key seat,
// command act and reason "missing field `to`" the text is "invalid args `seat` for command `act`:
// missing field `to`".
void ArgumentReader::fail(std::string_view key, std::string_view reason) const {
    std::string out = "invalid args `";
    out += key;
    out += "` for command `";
    out += command_;
    out += "`: ";
    out += reason;
    throw JsonError(out);
}

// ---- Scalars --------------------------------------------------------------------------------

std::size_t decode_seat(const Value& value) {
    // The type name only changes the error text: a string here is reported as "expected size_t".
    return arg_u64(value, "size_t");
}

std::uint64_t decode_id(const Value& value) {
    return arg_u64(value);
}

std::string decode_text(const Value& value) {
    return arg_string(value);
}

std::vector<poker::Chips> decode_chip_list(const Value& value) {
    // The lambda supplies the one-argument call; arg_u64 itself also has a type parameter, and a
    // pointer to it would not carry a default for that.
    return arg_list<poker::Chips>(value, [](const Value& v) { return arg_u64(v); });
}

// ---- Cards and actions ----------------------------------------------------------------------

Card decode_card(const Value& value) {
    return decode_record(value, kCardForm);
}

// Null means no cards and gives nullopt; otherwise exactly two cards are needed. The cards are
// decoded before the length is judged, so a bad first card is reported ahead of a wrong count. One
// good card gives "invalid length 1, expected an array of length 2", three give "invalid length 3,
// expected fewer elements in array".
std::optional<poker::HoleCards> decode_hole(const Value& value) {
    if (value.is_null()) return std::nullopt;
    const Value::Array* items = value.array();
    if (items == nullptr) throw_json_error(invalid_type_message(found_of(value), kHoleExpecting));
    HoleCards hole{};
    for (std::size_t i = 0; i < items->size() && i < 2; ++i) hole[i] = decode_card((*items)[i]);
    if (items->size() < 2) throw_json_error(invalid_length_message(items->size(), kHoleExpecting));
    if (items->size() > 2) {
        throw_json_error(invalid_length_message(items->size(), "fewer elements in array"));
    }
    return hole;
}

std::optional<HoleCards> read_hole(JsonReader& reader) {
    const JsonKind kind = reader.peek();
    if (kind == JsonKind::Null) {
        reader.read_null();
        return std::nullopt;
    }
    if (kind != JsonKind::Array) {
        // The offset is saved before read_found moves past the value, so the error points at its
        // start.
        const std::size_t at = reader.offset();
        std::string scratch;
        reader.fail_at(at, invalid_type_message(reader.read_found(scratch), kHoleExpecting));
    }
    reader.begin_array();
    HoleCards hole{};
    for (std::size_t i = 0; i < 2; ++i) {
        // Here i is the number of cards already read, which is the length the message reports.
        if (!reader.next_element()) reader.fail(invalid_length_message(i, kHoleExpecting));
        hole[i] = read_record(reader, kCardForm);
    }
    // The loop stops after two elements without having asked for a third, so the array must still
    // be closed here.
    reader.end_array();
    return hole;
}

// Accepts an object with "kind" and "to", or an array of name and amount. The object form may
// leave out "to" for kinds without an amount; the array form needs its second element for every
// kind, with null where there is no amount.
Action decode_action(const Value& value) {
    if (value.object() != nullptr) {
        // Map order puts "kind" before "to", so the tag is known when the amount is read.
        const Value* kind = value.find("kind");
        if (kind == nullptr) throw_json_error(missing_field_message("kind"));
        const auto k = static_cast<ActionKind>(arg_variant(*kind, kActionKindNames));
        return action_with(k, value.find("to"));
    }
    if (const Value::Array* items = value.array()) {
        if (items->empty()) throw_json_error(invalid_length_message(0, kActionExpecting));
        const auto* name = std::get_if<std::string>(&(*items)[0].data);
        if (name == nullptr) {
            throw_json_error(invalid_type_message(found_of((*items)[0]), "variant identifier"));
        }
        // The table size stands for "not found", since no valid index reaches it.
        std::size_t index = kActionKindNames.size();
        for (std::size_t i = 0; i < kActionKindNames.size(); ++i) {
            if (kActionKindNames[i] == *name) index = i;
        }
        if (index == kActionKindNames.size()) {
            throw_json_error(unknown_variant_message(*name, kActionKindNames));
        }
        if (items->size() < 2) throw_json_error(invalid_length_message(1, kActionExpecting));
        const auto kind = static_cast<ActionKind>(index);
        const Value& content = (*items)[1];
        Action action;
        if (kind == ActionKind::Bet || kind == ActionKind::Raise) {
            action = Action{kind, arg_u64(content)};
        } else {
            action = action_with(kind, &content);
        }
        // Checked last, so a bad amount is reported before a surplus element.
        if (items->size() > 2) {
            throw_json_error(invalid_length_message(items->size(), "fewer elements in array"));
        }
        return action;
    }
    throw_json_error(invalid_type_message(found_of(value), kActionExpecting));
}

// ---- Setup records --------------------------------------------------------------------------

TableConfig decode_table_config(const Value& value) {
    return decode_record(value, kTableConfigForm);
}

TableConfig decode_table_config_array(const Value::Array& array) {
    return decode_record_array(array, kTableConfigForm);
}

TournamentConfig decode_tournament_config(const Value& value) {
    return decode_record(value, kTournamentConfigForm);
}

TournamentConfig decode_tournament_config_array(const Value::Array& array) {
    return decode_record_array(array, kTournamentConfigForm);
}

LabDeal decode_lab_deal(const Value& value) {
    return decode_record(value, kLabDealForm);
}

LabDeal decode_lab_deal_array(const Value::Array& array) {
    return decode_record_array(array, kLabDealForm);
}

// ---- Enumerations ---------------------------------------------------------------------------

poker::Style decode_style(const Value& value) {
    // arg_variant returns the position in the name table and the cast turns it into the enum, so
    // the table must follow the order of the enumerators. The same holds for the other enum
    // decoders.
    return static_cast<poker::Style>(arg_variant(value, kStyleNames));
}

poker::CoarseStyle decode_coarse_style(const Value& value) {
    return static_cast<poker::CoarseStyle>(arg_variant(value, kCoarseStyleNames));
}

poker::Difficulty decode_difficulty(const Value& value) {
    return static_cast<poker::Difficulty>(arg_variant(value, kDifficultyNames));
}

// ---- Drill arguments ------------------------------------------------------------------------

poker::FreqBucket decode_freq_bucket(const Value& value) {
    return decode_record(value, kFreqBucketForm);
}

poker::FreqBucket decode_freq_bucket_array(const Value::Array& array) {
    return decode_record_array(array, kFreqBucketForm);
}

// A missing key (null pointer) and an explicit null both give nullopt. A list that decodes is
// engaged even when it holds nothing, so callers can tell "no bias given" from "an empty bias".
std::optional<std::vector<poker::FreqBucket>> decode_bias(const Value* value) {
    if (value == nullptr || value->is_null()) return std::nullopt;
    return arg_list<poker::FreqBucket>(*value, decode_freq_bucket);
}

std::optional<poker::DrillFormat> decode_drill_format(const Value* value) {
    if (value == nullptr || value->is_null()) return std::nullopt;
    return static_cast<poker::DrillFormat>(arg_variant(*value, kDrillFormatNames));
}

std::optional<std::size_t> decode_seats(const Value* value) {
    if (value == nullptr || value->is_null()) return std::nullopt;
    // Shares decode_seat because both are plain size_t values; no range is checked here.
    return decode_seat(*value);
}

} // namespace records
