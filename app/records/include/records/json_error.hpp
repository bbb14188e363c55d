#pragma once
// The one failure type of the JSON readers and the message forms the readers report.
//
// A reader message names what it found and what it expected:
//   "invalid type: integer `3`, expected u64", "missing field `to`", "invalid length 4, expected
//   struct TableConfig with 8 elements". The history reader appends " at line L column C"; the
//   argument decoders report the bare message, which the dispatcher wraps with the key and the
//   command ("invalid args `config` for command `start_session`: ...").
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace records {

class JsonError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// What a reader met where it expected something else: one JSON token, arrays and objects by
// their kind alone. `text` is the string's content or, for a number, nothing (the value is in
// `u`, `i` or `f`).
struct Found {
    enum class Kind : std::uint8_t { Null, Bool, Unsigned, Signed, Float, String, Sequence, Map };
    Kind kind = Kind::Null;
    bool boolean = false;
    std::uint64_t u = 0;
    std::int64_t i = 0;
    double f = 0.0;
    std::string_view text;
};

// "null", "boolean `true`", "integer `5`", "floating point `3.0`", "string \"x\"", "sequence",
// "map".
std::string found_text(const Found& found);

std::string missing_field_message(std::string_view field);
std::string duplicate_field_message(std::string_view field);
std::string invalid_type_message(const Found& found, std::string_view expecting);
std::string invalid_value_message(const Found& found, std::string_view expecting);
std::string invalid_length_message(std::size_t n, std::string_view expecting);
// "unknown variant `{given}`, expected `A`", "`A` or `B`", "one of `A`, `B`, `C`".
std::string unknown_variant_message(std::string_view given,
                                    std::span<const std::string_view> names);

[[noreturn]] void throw_json_error(std::string message);

} // namespace records
