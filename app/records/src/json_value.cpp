/*
 * Holds whole JSON documents as trees of Value, for callers that do not read straight from a
 * JsonReader. parse_value builds the tree by recursion over the reader, and write_value walks it
 * back into text. found_of reduces a node to the same Found summary that the reader gives for
 * unread input. The switches on the variant index must agree with the order of its alternatives.
 */
#include "records/json_value.hpp"

#include <bit>

#include "records/json_reader.hpp"
#include "records/json_writer.hpp"

namespace records {

namespace {

Value parse_node(JsonReader& reader) {
    Value value;
    // Null stores nothing, since a new Value already holds that alternative.
    switch (reader.peek()) {
    case JsonKind::Null: reader.read_null(); break;
    case JsonKind::Bool: value.data = reader.read_bool(); break;
    case JsonKind::Number: {
        // Taken after peek has skipped the blanks and before read_number moves on, so the error
        // names the number's first byte.
        const std::size_t at = reader.offset();
        Found found;
        if (!classify_number(reader.read_number(), found)) {
            reader.fail_at(at, "number out of range");
        }
        if (found.kind == Found::Kind::Unsigned)
            value.data = found.u;
        else if (found.kind == Found::Kind::Signed)
            value.data = found.i;
        else
            value.data = found.f;
        break;
    }
    case JsonKind::String: value.data = reader.read_string(); break;
    case JsonKind::Array: {
        Value::Array items;
        reader.begin_array();
        while (reader.next_element()) items.push_back(parse_node(reader));
        value.data = std::move(items);
        break;
    }
    case JsonKind::Object: {
        Value::Object members;
        reader.begin_object();
        std::string_view key;
        while (reader.next_key(key)) {
            // The key must be copied before the value is parsed: it may view the reader's scratch
            // buffer, which a nested key can overwrite.
            std::string name(key);
            members.insert_or_assign(std::move(name), parse_node(reader)); // the last one stays
        }
        value.data = std::move(members);
        break;
    }
    }
    return value;
}

} // namespace

// Null means either that this is no object or that the key is absent. The result points into this
// Value, so it must not outlive it.
const Value* Value::find(std::string_view key) const {
    const Object* members = object();
    if (members == nullptr) return nullptr;
    const auto it = members->find(key);
    return it == members->end() ? nullptr : &it->second;
}

// Kinds must match, so unsigned 1 differs from 1.0. Doubles compare by bits: 0.0 and -0.0 differ,
// while a NaN equals one with the same bits. Arrays and objects come back here for their items.
bool operator==(const Value& a, const Value& b) {
    if (a.data.index() != b.data.index()) return false;
    if (const double* x = std::get_if<double>(&a.data)) {
        return std::bit_cast<std::uint64_t>(*x) ==
               std::bit_cast<std::uint64_t>(std::get<double>(b.data));
    }
    return a.data == b.data;
}

// Arrays and objects pass on only their kind, not their contents.
Found found_of(const Value& value) {
    Found found;
    switch (value.data.index()) {
    case 0: break;
    case 1:
        found.kind = Found::Kind::Bool;
        found.boolean = std::get<bool>(value.data);
        break;
    case 2:
        found.kind = Found::Kind::Unsigned;
        found.u = std::get<std::uint64_t>(value.data);
        break;
    case 3:
        found.kind = Found::Kind::Signed;
        found.i = std::get<std::int64_t>(value.data);
        break;
    case 4:
        found.kind = Found::Kind::Float;
        found.f = std::get<double>(value.data);
        break;
    case 5:
        found.kind = Found::Kind::String;
        found.text = std::get<std::string>(value.data);
        break;
    case 6: found.kind = Found::Kind::Sequence; break;
    default: found.kind = Found::Kind::Map; break;
    }
    return found;
}

Value parse_value(std::string_view text) {
    JsonReader reader(text);
    Value value = parse_node(reader);
    // Rejects anything but blanks after the value.
    reader.finish();
    return value;
}

// Number kinds survive a round trip, because write_float puts a point or exponent in finite values
// and the reader takes either as a float. A NaN or infinity comes back as null.
void write_value(std::string& out, const Value& value) {
    switch (value.data.index()) {
    case 0: write_null(out); return;
    case 1: write_bool(out, std::get<bool>(value.data)); return;
    case 2: write_u64(out, std::get<std::uint64_t>(value.data)); return;
    case 3: write_i64(out, std::get<std::int64_t>(value.data)); return;
    case 4: write_float(out, std::get<double>(value.data)); return;
    case 5: write_string(out, std::get<std::string>(value.data)); return;
    case 6: {
        const auto& items = std::get<Value::Array>(value.data);
        write_list(out, std::span<const Value>(items),
                   [](const Value& item, std::string& o) { write_value(o, item); });
        return;
    }
    default: {
        out += '{';
        bool first = true;
        for (const auto& [key, member] : std::get<Value::Object>(value.data)) {
            if (!first) out += ',';
            first = false;
            write_string(out, key);
            out += ':';
            write_value(out, member);
        }
        out += '}';
    }
    }
}

} // namespace records
