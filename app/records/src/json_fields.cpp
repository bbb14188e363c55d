/*
 * Converts JSON into C++ values along two paths that share their rules: the arg_ and decode_
 * functions take a parsed Value, the read_ functions pull from a JsonReader. Scalars on both paths
 * meet in the _from functions, which judge a Found. Records are driven by a RecordSpec, whose
 * fields write themselves into an untyped record pointer, either by key or by position. Errors
 * from a Value carry only a message, while those from a reader also carry the place in the text.
 */
#include "records/json_fields.hpp"

#include <limits>
#include <stdexcept>

namespace records {

namespace {

// Size of the seen arrays below, which live on the stack; check_field_count must run before they
// are indexed.
constexpr std::size_t kMaxFields = 64;

std::string record_expectation(const RecordSpec& spec) {
    std::string out = "struct ";
    out += spec.name;
    return out;
}

std::string length_expectation(const RecordSpec& spec) {
    std::string out = "struct ";
    out += spec.name;
    out += " with ";
    out += std::to_string(spec.fields.size());
    out += " elements";
    return out;
}

// The field named `key`; `hint` is tried first, since fields mostly come in table order.
std::size_t find_field(const RecordSpec& spec, std::string_view key, std::size_t hint) {
    const std::size_t n = spec.fields.size();
    // After field i the callers pass i + 1, so input in table order is matched with one comparison
    // per key. The bounds test is needed because the hint equals n after the last field.
    if (hint < n && spec.fields[hint].key == key) return hint;
    for (std::size_t i = 0; i < n; ++i) {
        if (spec.fields[i].key == key) return i;
    }
    // The field count means "unknown key"; callers compare with it before indexing.
    return n;
}

// The first field after `from` that may not be left off, or the field count.
std::size_t first_needed(const RecordSpec& spec, std::size_t from) {
    for (std::size_t i = from; i < spec.fields.size(); ++i) {
        if (spec.fields[i].presence != Presence::Defaulted) return i;
    }
    return spec.fields.size();
}

// Reads one token and converts it; a refused conversion fails at the value's position.
template <class Convert>
auto convert_at(JsonReader& reader, Convert convert) {
    reader.peek();
    // Taken before read_found consumes the token, since afterwards the reader stands behind the
    // value.
    const std::size_t at = reader.offset();
    std::string scratch;
    const Found found = reader.read_found(scratch);
    // The _from functions know nothing of positions, so their JsonError is caught here and raised
    // again with the offset added.
    try {
        return convert(found);
    } catch (const JsonError& e) {
        reader.fail_at(at, e.what());
    }
}

} // namespace

// ---- Scalars --------------------------------------------------------------------------------

std::uint64_t u64_from(const Found& found, std::string_view type) {
    switch (found.kind) {
    case Found::Kind::Unsigned: return found.u;
    // A Signed integer is of the right sort but out of range, so -3 is reported as an invalid
    // value; a float, string or null is an invalid type.
    case Found::Kind::Signed: throw_json_error(invalid_value_message(found, type));
    default: throw_json_error(invalid_type_message(found, type));
    }
}

std::uint32_t u32_from(const Found& found) {
    const std::uint64_t value = u64_from(found, "u32");
    // Checked before the cast, which would silently drop the upper bits: 4294967295 passes,
    // 4294967296 is refused.
    if (value > std::numeric_limits<std::uint32_t>::max()) {
        throw_json_error(invalid_value_message(found, "u32"));
    }
    return static_cast<std::uint32_t>(value);
}

std::int64_t i64_from(const Found& found) {
    switch (found.kind) {
    case Found::Kind::Signed: return found.i;
    case Found::Kind::Unsigned:
        // Compared as unsigned, before the cast: 9223372036854775807 is the largest value let
        // through, and one more is refused instead of turning negative.
        if (found.u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
            throw_json_error(invalid_value_message(found, "i64"));
        }
        return static_cast<std::int64_t>(found.u);
    default: throw_json_error(invalid_type_message(found, "i64"));
    }
}

// Integers are accepted too, though beyond 2^53 a double can't hold each of them exactly. With
// null_reads_zero a null gives 0.0, which read_f64 asks for and arg_f64 doesn't; otherwise null
// falls through to the type error.
double f64_from(const Found& found, bool null_reads_zero) {
    switch (found.kind) {
    case Found::Kind::Float: return found.f;
    case Found::Kind::Unsigned: return static_cast<double>(found.u);
    case Found::Kind::Signed: return static_cast<double>(found.i);
    case Found::Kind::Null:
        if (null_reads_zero) return 0.0;
        [[fallthrough]];
    default: throw_json_error(invalid_type_message(found, "f64"));
    }
}

bool bool_from(const Found& found) {
    if (found.kind != Found::Kind::Bool) throw_json_error(invalid_type_message(found, "a boolean"));
    return found.boolean;
}

std::uint64_t arg_u64(const Value& value, std::string_view type) {
    // The common case is answered without building a Found; type matters only for the error text.
    if (const auto* u = std::get_if<std::uint64_t>(&value.data)) return *u;
    return u64_from(found_of(value), type);
}
std::uint32_t arg_u32(const Value& value) {
    return u32_from(found_of(value));
}
std::int64_t arg_i64(const Value& value) {
    return i64_from(found_of(value));
}
double arg_f64(const Value& value) {
    return f64_from(found_of(value), false);
}
bool arg_bool(const Value& value) {
    return bool_from(found_of(value));
}
std::string arg_string(const Value& value) {
    if (const auto* s = std::get_if<std::string>(&value.data)) return *s;
    throw_json_error(invalid_type_message(found_of(value), "a string"));
}

std::uint64_t read_u64(JsonReader& reader, std::string_view type) {
    return convert_at(reader, [&](const Found& f) { return u64_from(f, type); });
}
std::uint32_t read_u32(JsonReader& reader) {
    return convert_at(reader, [](const Found& f) { return u32_from(f); });
}
std::int64_t read_i64(JsonReader& reader) {
    return convert_at(reader, [](const Found& f) { return i64_from(f); });
}
double read_f64(JsonReader& reader) {
    return convert_at(reader, [](const Found& f) { return f64_from(f, true); });
}
bool read_bool(JsonReader& reader) {
    return convert_at(reader, [](const Found& f) { return bool_from(f); });
}
std::string read_text(JsonReader& reader) {
    // Strings take the direct route. Whatever reaches convert_at is no string, so the lambda
    // always throws; its return type is spelled out because it has no return statement to deduce
    // one from.
    if (reader.peek() == JsonKind::String) return reader.read_string();
    return convert_at(reader, [](const Found& f) -> std::string {
        throw_json_error(invalid_type_message(f, "a string"));
    });
}

// ---- Enumerations ---------------------------------------------------------------------------

namespace {

// All bits set, a value no index into a name table can reach.
constexpr std::size_t kNoVariant = ~std::size_t{0};

std::size_t variant_index(std::string_view name, std::span<const std::string_view> names) {
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] == name) return i;
    }
    return kNoVariant;
}

Found map_found() {
    Found found;
    found.kind = Found::Kind::Map;
    return found;
}

} // namespace

// Accepts a plain name, or an object whose single key is the name and whose value is null. The
// position in names is returned, and callers cast it to their enum. The name is checked before the
// content, so an unknown name is reported first.
std::size_t arg_variant(const Value& value, std::span<const std::string_view> names) {
    const std::string* name = std::get_if<std::string>(&value.data);
    const Value* content = nullptr;
    if (const Value::Object* members = value.object()) {
        if (members->size() != 1) {
            throw_json_error(invalid_value_message(map_found(), "map with a single key"));
        }
        name = &members->begin()->first;
        content = &members->begin()->second;
    } else if (name == nullptr) {
        throw_json_error(invalid_type_message(found_of(value), "string or map"));
    }
    const std::size_t index = variant_index(*name, names);
    if (index == kNoVariant) throw_json_error(unknown_variant_message(*name, names));
    // content stays a null pointer for the plain name, which has nothing more to check.
    if (content != nullptr && !content->is_null()) {
        throw_json_error(invalid_type_message(found_of(*content), "unit"));
    }
    return index;
}

// Same two shapes and messages as arg_variant, but read in text order, so a surplus second key is
// noticed only after the first name and its content have been judged.
std::size_t read_variant(JsonReader& reader, std::span<const std::string_view> names) {
    const JsonKind kind = reader.peek();
    const std::size_t at = reader.offset();
    if (kind == JsonKind::String) {
        std::string name;
        reader.read_string(name);
        const std::size_t index = variant_index(name, names);
        if (index == kNoVariant) reader.fail_at(at, unknown_variant_message(name, names));
        return index;
    }
    if (kind != JsonKind::Object) {
        std::string scratch;
        reader.fail_at(at, invalid_type_message(reader.read_found(scratch), "string or map"));
    }
    reader.begin_object();
    std::string_view key;
    if (!reader.next_key(key)) {
        reader.fail_at(at, invalid_value_message(map_found(), "map with a single key"));
    }
    // Matched before the content is read, while key still refers to the name just handed out by
    // the reader.
    const std::size_t index = variant_index(key, names);
    if (index == kNoVariant) reader.fail_at(at, unknown_variant_message(key, names));
    const std::size_t content_at = reader.offset();
    std::string scratch;
    const Found content = reader.read_found(scratch);
    if (content.kind != Found::Kind::Null) {
        reader.fail_at(content_at, invalid_type_message(content, "unit"));
    }
    // Needed even for good input: the call that finds no further key is also what finishes the
    // object.
    if (reader.next_key(key)) {
        reader.fail_at(at, invalid_value_message(map_found(), "map with a single key"));
    }
    return index;
}

// ---- Lists ----------------------------------------------------------------------------------

const Value::Array& arg_sequence(const Value& value) {
    if (const Value::Array* items = value.array()) return *items;
    throw_json_error(invalid_type_message(found_of(value), "a sequence"));
}

// Picks the next capacity of a growing list. Small lists go 0 to 4 and then double, as their
// average row size says little. From 16 rows on the remaining bytes give the estimate: 16 rows in
// 1600 bytes with 16000 left suggest 160 more, so 180 are wanted, but the cap of four times the
// size makes it 64.
std::size_t next_list_capacity(std::size_t size, std::size_t list_bytes, std::size_t bytes_left) {
    if (size < 16) return size < 4 ? 4 : size * 2;
    // The rows left at the average size so far, with 2% to spare.
    const double estimate = static_cast<double>(size) * static_cast<double>(bytes_left) /
                            static_cast<double>(list_bytes > 0 ? list_bytes : 1);
    const std::size_t wanted = size + static_cast<std::size_t>(estimate * 1.02) + 1;
    const std::size_t most = size * 4;
    const std::size_t least = size + size / 2;
    // The lower bound keeps growth geometric when little seems to be left: 100 rows in 10000 bytes
    // with 1000 left want 111 but get 150. The cap limits what a misleading average can reserve.
    return wanted > most ? most : wanted < least ? least : wanted;
}

// ---- Records --------------------------------------------------------------------------------

namespace {
void check_field_count(const RecordSpec& spec) {
    // A logic_error, not a JsonError, because the form is at fault and not the input.
    if (spec.fields.size() > kMaxFields) throw std::logic_error("record form with too many fields");
}
} // namespace

// Returns the field count when the key is unknown, so compare before using it as an index.
std::size_t field_index(const RecordSpec& spec, std::string_view key) {
    return find_field(spec, key, 0);
}

// Keys the form doesn't know are skipped. A Defaulted field that is absent isn't touched and keeps
// what the record already holds, so the caller must hand over a record with its defaults set. If a
// value is refused, the fields written before it stay written.
void decode_object_into(const Value::Object& object, const RecordSpec& spec, void* record) {
    check_field_count(spec);
    const std::size_t n = spec.fields.size();
    bool seen[kMaxFields] = {};
    std::size_t hint = 0;
    for (const auto& [key, value] : object) {
        const std::size_t i = find_field(spec, key, hint);
        if (i == n) continue;
        spec.fields[i].from_value(value, record);
        seen[i] = true;
        hint = i + 1;
    }
    for (std::size_t i = 0; i < n; ++i) {
        if (!seen[i] && spec.fields[i].presence == Presence::Required) {
            throw_json_error(missing_field_message(spec.fields[i].key));
        }
    }
}

// Values are matched to fields by position. Those that have a field are converted before the
// length is judged, so a bad value is reported ahead of a wrong count.
void decode_array_into(const Value::Array& array, const RecordSpec& spec, void* record) {
    const std::size_t n = spec.fields.size();
    const std::size_t given = array.size() < n ? array.size() : n;
    for (std::size_t i = 0; i < given; ++i) spec.fields[i].from_value(array[i], record);
    if (array.size() > n) {
        throw_json_error(invalid_length_message(array.size(), "fewer elements in array"));
    }
    // Missing values are fine as long as all the fields left over are Defaulted. With required,
    // defaulted, required and one value given, the first field still needed is at index 2, and 2
    // is the length the message names.
    const std::size_t needed = first_needed(spec, given);
    if (needed < n) throw_json_error(invalid_length_message(needed, length_expectation(spec)));
}

// The record pointer has lost its type: it must point to the type the spec's fields were made for,
// which nothing here can check.
void decode_into(const Value& value, const RecordSpec& spec, void* record) {
    if (const Value::Object* object = value.object())
        return decode_object_into(*object, spec, record);
    if (const Value::Array* array = value.array()) return decode_array_into(*array, spec, record);
    throw_json_error(invalid_type_message(found_of(value), record_expectation(spec)));
}

void read_into(JsonReader& reader, const RecordSpec& spec, void* record) {
    check_field_count(spec);
    const std::size_t n = spec.fields.size();
    const JsonKind kind = reader.peek();
    if (kind == JsonKind::Object) {
        reader.begin_object();
        bool seen[kMaxFields] = {};
        std::size_t hint = 0;
        std::string_view key;
        while (reader.next_key(key)) {
            const std::size_t i = find_field(spec, key, hint);
            if (i == n) {
                // The value of an unknown key must still be consumed, or the next next_key would
                // start in the middle of it.
                reader.skip_value();
                continue;
            }
            // Tested before the value is read, so a repeated key fails instead of overwriting the
            // first value.
            if (seen[i]) reader.fail(duplicate_field_message(spec.fields[i].key));
            seen[i] = true;
            hint = i + 1;
            spec.fields[i].from_reader(reader, record);
        }
        for (std::size_t i = 0; i < n; ++i) {
            if (!seen[i] && spec.fields[i].presence == Presence::Required) {
                reader.fail(missing_field_message(spec.fields[i].key));
            }
        }
        return;
    }
    if (kind == JsonKind::Array) {
        reader.begin_array();
        for (std::size_t i = 0; i < n; ++i) {
            // The call that finds no further element also ends the array, so this branch returns
            // without end_array. What is missing is judged by the same rule as in
            // decode_array_into.
            if (!reader.next_element()) {
                const std::size_t needed = first_needed(spec, i);
                if (needed < n)
                    reader.fail(invalid_length_message(needed, length_expectation(spec)));
                return;
            }
            spec.fields[i].from_reader(reader, record);
        }
        // Reached only when every field got a value; no call has looked past the last one yet, so
        // the end of the array is still to be read.
        reader.end_array();
        return;
    }
    std::string scratch;
    // Saved before read_found moves on, so that the error points at the start of the value.
    const std::size_t at = reader.offset();
    reader.fail_at(at, invalid_type_message(reader.read_found(scratch), record_expectation(spec)));
}

} // namespace records
