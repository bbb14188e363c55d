/*
 * Words the errors of the JSON decoders in one place, so that decoding from a Value and from a
 * JsonReader gives the same text for the same mistake. The message functions only build strings;
 * throw_json_error is the one that throws.
 */
#include "records/json_error.hpp"

#include "records/json_writer.hpp"

namespace records {

// Numbers leave the switch with break to share the closing backtick below, as in "integer `5`".
// The other kinds return at once because their text is already complete; a string brings its own
// quotes from write_string.
std::string found_text(const Found& found) {
    std::string out;
    switch (found.kind) {
    case Found::Kind::Null: return "null";
    case Found::Kind::Bool: return found.boolean ? "boolean `true`" : "boolean `false`";
    case Found::Kind::Unsigned:
        out = "integer `";
        write_u64(out, found.u);
        break;
    case Found::Kind::Signed:
        out = "integer `";
        write_i64(out, found.i);
        break;
    case Found::Kind::Float:
        out = "floating point `";
        write_float(out, found.f);
        break;
    case Found::Kind::String:
        out = "string ";
        write_string(out, found.text);
        return out;
    case Found::Kind::Sequence: return "sequence";
    case Found::Kind::Map: return "map";
    }
    out += '`';
    return out;
}

std::string missing_field_message(std::string_view field) {
    std::string out = "missing field `";
    out += field;
    out += '`';
    return out;
}

std::string duplicate_field_message(std::string_view field) {
    std::string out = "duplicate field `";
    out += field;
    out += '`';
    return out;
}

namespace {
std::string found_message(std::string_view form, const Found& found, std::string_view expecting) {
    std::string out(form);
    out += found_text(found);
    out += ", expected ";
    out += expecting;
    return out;
}
} // namespace

std::string invalid_type_message(const Found& found, std::string_view expecting) {
    return found_message("invalid type: ", found, expecting);
}

std::string invalid_value_message(const Found& found, std::string_view expecting) {
    return found_message("invalid value: ", found, expecting);
}

std::string invalid_length_message(std::size_t n, std::string_view expecting) {
    std::string out = "invalid length ";
    write_u64(out, n);
    out += ", expected ";
    out += expecting;
    return out;
}

// Two names read "expected `a` or `b`", three read "expected one of `a`, `b`, `c`", and a single
// name stands alone. The names appear in table order.
std::string unknown_variant_message(std::string_view given,
                                    std::span<const std::string_view> names) {
    std::string out = "unknown variant `";
    out += given;
    out += "`, expected ";
    if (names.size() >= 3) out += "one of ";
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i != 0) out += names.size() == 2 ? " or " : ", ";
        out += '`';
        out += names[i];
        out += '`';
    }
    return out;
}

// Never returns, so callers with a return type can end on it.
void throw_json_error(std::string message) {
    throw JsonError(message);
}

} // namespace records
