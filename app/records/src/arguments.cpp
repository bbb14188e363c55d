#include "records/arguments.hpp"

#include "records/json_names.hpp"
#include "records/rows.hpp"

namespace records {

namespace {

using poker::Action;
using poker::ActionKind;
using poker::Card;
using poker::TableConfig;

using RankCodec = EnumCodec<poker::Rank, poker::kRankNames, 2>;
using SuitCodec = EnumCodec<poker::Suit, poker::kSuitNames>;

// clang-format off
constexpr FieldSpec kCardFields[] = {
    field<&Card::rank, RankCodec>("rank"),
    field<&Card::suit, SuitCodec>("suit"),
};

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

// The content of an Action: the amount of a Bet or Raise, nothing (missing or null) for the
// other kinds.
Action action_with(ActionKind kind, const Value* to) {
    const auto name = kActionKindNames[static_cast<std::size_t>(kind)];
    if (kind == ActionKind::Bet || kind == ActionKind::Raise) {
        if (to == nullptr) throw_json_error(missing_field_message("to"));
        return Action{kind, arg_u64(*to)};
    }
    if (to != nullptr && !to->is_null()) {
        std::string expecting = "unit variant Action::";
        expecting += name;
        throw_json_error(invalid_type_message(found_of(*to), expecting));
    }
    return Action{kind, 0};
}

constexpr std::string_view kActionExpecting = "adjacently tagged enum Action";

} // namespace

const RecordForm<Card> kCardForm{{"Card", kCardFields}};

// ---- Lookup by key --------------------------------------------------------------------------

std::string ArgumentReader::missing_key_text(std::string_view key) const {
    std::string out = "command ";
    out += command_;
    out += " missing required key ";
    out += key;
    return out;
}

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
    return arg_u64(value, "size_t");
}

std::uint64_t decode_id(const Value& value) {
    return arg_u64(value);
}

std::string decode_text(const Value& value) {
    return arg_string(value);
}

std::vector<poker::Chips> decode_chip_list(const Value& value) {
    return arg_list<poker::Chips>(value, [](const Value& v) { return arg_u64(v); });
}

// ---- Cards and actions ----------------------------------------------------------------------

Card decode_card(const Value& value) {
    return decode_record(value, kCardForm);
}

std::optional<poker::HoleCards> decode_hole(const Value& value) {
    if (value.is_null()) return std::nullopt;
    const Value::Array* items = value.array();
    if (items == nullptr) {
        throw_json_error(invalid_type_message(found_of(value), "an array of length 2"));
    }
    poker::HoleCards hole{};
    for (std::size_t i = 0; i < items->size() && i < 2; ++i) hole[i] = decode_card((*items)[i]);
    if (items->size() < 2)
        throw_json_error(invalid_length_message(items->size(), "an array of length 2"));
    if (items->size() > 2) {
        throw_json_error(invalid_length_message(items->size(), "fewer elements in array"));
    }
    return hole;
}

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

// ---- Drill arguments ------------------------------------------------------------------------

poker::FreqBucket decode_freq_bucket(const Value& value) {
    return decode_record(value, kFreqBucketForm);
}

poker::FreqBucket decode_freq_bucket_array(const Value::Array& array) {
    return decode_record_array(array, kFreqBucketForm);
}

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
    return decode_seat(*value);
}

} // namespace records
