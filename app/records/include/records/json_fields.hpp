#pragma once
// Field tables: one table per record drives its object and array forms in both reading
// contexts, the argument value tree and the history reader.
//
// A record is read from an object (keys in any order, unknown keys skipped, every required
// field present) or from an array of its fields in declaration order. Per field the table holds
// its key, its presence policy and a codec, the pair of readers for its kind:
//   Required   missing: "missing field `key`"
//   Defaulted  missing: the record's default member value (object form and array tail)
//   Optional   missing: absent, in the object form only (the array form needs it)
// Arguments visit keys in map order: the first wrong value wins, missing fields are checked
// afterwards in declaration order. In the history reader a recognised key given twice fails
// "duplicate field `key`"; a repeated unknown key is skipped.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "records/json_reader.hpp"
#include "records/json_value.hpp"

namespace records {

// ---- Scalars --------------------------------------------------------------------------------
// `type` names the target in messages: "u64", or "size_t" for machine-word seats and counts.

std::uint64_t u64_from(const Found& found, std::string_view type);
std::uint32_t u32_from(const Found& found);
std::int64_t i64_from(const Found& found);
// Any number; `null_reads_zero` is the stored-record rule (a value that was not finite when
// written reads as 0.0), arguments refuse null.
double f64_from(const Found& found, bool null_reads_zero);
bool bool_from(const Found& found);

std::uint64_t arg_u64(const Value& value, std::string_view type = "u64");
std::uint32_t arg_u32(const Value& value);
std::int64_t arg_i64(const Value& value);
double arg_f64(const Value& value);
bool arg_bool(const Value& value);
std::string arg_string(const Value& value);

std::uint64_t read_u64(JsonReader& reader, std::string_view type = "u64");
std::uint32_t read_u32(JsonReader& reader);
std::int64_t read_i64(JsonReader& reader);
double read_f64(JsonReader& reader);
bool read_bool(JsonReader& reader);
std::string read_text(JsonReader& reader);

// ---- Enumerations ---------------------------------------------------------------------------
// Read from the variant name as a string, or from an object whose one key is the name and whose
// value is null. `names` in declaration order; the result is the index into it.

std::size_t arg_variant(const Value& value, std::span<const std::string_view> names);
std::size_t read_variant(JsonReader& reader, std::span<const std::string_view> names);

// ---- Lists ----------------------------------------------------------------------------------

const Value::Array& arg_sequence(const Value& value);
template <class Element>
std::vector<Element> arg_list(const Value& value, Element (*element)(const Value&)) {
    const Value::Array& items = arg_sequence(value);
    std::vector<Element> out;
    out.reserve(items.size());
    for (const Value& item : items) out.push_back(element(item));
    return out;
}

// Rows of a history-file list. The list grows by an estimate from the bytes the rows read so
// far take and the text left, never more than four times over, so a long list is not left
// with twice the room it needs.
std::size_t next_list_capacity(std::size_t size, std::size_t list_bytes, std::size_t bytes_left);
template <class Element, class ReadElement>
std::vector<Element> read_list(JsonReader& reader, ReadElement read_element) {
    if (reader.peek() != JsonKind::Array) {
        const std::size_t at = reader.offset();
        std::string scratch;
        reader.fail_at(at, invalid_type_message(reader.read_found(scratch), "a sequence"));
    }
    const std::size_t start = reader.offset();
    reader.begin_array();
    std::vector<Element> out;
    while (reader.next_element()) {
        if (out.size() == out.capacity()) {
            out.reserve(next_list_capacity(out.size(), reader.offset() - start,
                                           reader.size() - reader.offset()));
        }
        out.push_back(read_element(reader));
    }
    if (out.capacity() - out.size() > out.size() / 4 + 4) out.shrink_to_fit();
    return out;
}

// ---- Records --------------------------------------------------------------------------------

enum class Presence : std::uint8_t { Required, Defaulted, Optional };

struct FieldSpec {
    std::string_view key;
    Presence presence;
    void (*from_value)(const Value& value, void* record);
    void (*from_reader)(JsonReader& reader, void* record);
};

struct RecordSpec {
    std::string_view name; // "TableConfig": "struct TableConfig", "... with 8 elements"
    std::span<const FieldSpec> fields;
};

// The form of one record type; `T{}` holds every default.
template <class T>
struct RecordForm {
    RecordSpec spec;
};

// The field `key` names, as an index into `spec.fields`; the field count when none.
std::size_t field_index(const RecordSpec& spec, std::string_view key);

void decode_object_into(const Value::Object& object, const RecordSpec& spec, void* record);
void decode_array_into(const Value::Array& array, const RecordSpec& spec, void* record);
void decode_into(const Value& value, const RecordSpec& spec, void* record);
void read_into(JsonReader& reader, const RecordSpec& spec, void* record);

template <class T>
T decode_record(const Value& value, const RecordForm<T>& form) {
    T out{};
    decode_into(value, form.spec, &out);
    return out;
}
template <class T>
T decode_record_array(const Value::Array& array, const RecordForm<T>& form) {
    T out{};
    decode_array_into(array, form.spec, &out);
    return out;
}
template <class T>
T read_record(JsonReader& reader, const RecordForm<T>& form) {
    T out{};
    read_into(reader, form.spec, &out);
    return out;
}

// ---- Codecs: one per field kind -------------------------------------------------------------

struct U64Codec {
    static std::uint64_t from_value(const Value& v) { return arg_u64(v); }
    static std::uint64_t from_reader(JsonReader& r) { return read_u64(r); }
};
struct SizeCodec {
    static std::size_t from_value(const Value& v) { return arg_u64(v, "size_t"); }
    static std::size_t from_reader(JsonReader& r) { return read_u64(r, "size_t"); }
};
struct U32Codec {
    static std::uint32_t from_value(const Value& v) { return arg_u32(v); }
    static std::uint32_t from_reader(JsonReader& r) { return read_u32(r); }
};
struct I64Codec {
    static std::int64_t from_value(const Value& v) { return arg_i64(v); }
    static std::int64_t from_reader(JsonReader& r) { return read_i64(r); }
};
struct F64Codec {
    static double from_value(const Value& v) { return arg_f64(v); }
    static double from_reader(JsonReader& r) { return read_f64(r); }
};
struct BoolCodec {
    static bool from_value(const Value& v) { return arg_bool(v); }
    static bool from_reader(JsonReader& r) { return read_bool(r); }
};
struct TextCodec {
    static std::string from_value(const Value& v) { return arg_string(v); }
    static std::string from_reader(JsonReader& r) { return read_text(r); }
};
// `E` with the name table `Names` (declaration order, the first variant's code `First`).
template <class E, const auto& Names, int First = 0>
struct EnumCodec {
    static E from_value(const Value& v) {
        return static_cast<E>(static_cast<int>(arg_variant(v, Names)) + First);
    }
    static E from_reader(JsonReader& r) {
        return static_cast<E>(static_cast<int>(read_variant(r, Names)) + First);
    }
};
template <class T, const RecordForm<T>& Form>
struct RecordCodec {
    static T from_value(const Value& v) { return decode_record(v, Form); }
    static T from_reader(JsonReader& r) { return read_record(r, Form); }
};
template <class Codec>
struct ListCodec {
    using Element = decltype(Codec::from_value(std::declval<const Value&>()));
    static std::vector<Element> from_value(const Value& v) {
        return arg_list<Element>(v, &Codec::from_value);
    }
    static std::vector<Element> from_reader(JsonReader& r) {
        return read_list<Element>(r, [](JsonReader& rr) { return Codec::from_reader(rr); });
    }
};
template <class Codec>
struct OptionalCodec {
    using Element = decltype(Codec::from_value(std::declval<const Value&>()));
    static std::optional<Element> from_value(const Value& v) {
        if (v.is_null()) return std::nullopt;
        return Codec::from_value(v);
    }
    static std::optional<Element> from_reader(JsonReader& r) {
        if (r.peek() == JsonKind::Null) {
            r.read_null();
            return std::nullopt;
        }
        return Codec::from_reader(r);
    }
};

template <class M>
struct MemberOf;
template <class T, class V>
struct MemberOf<V T::*> {
    using Record = T;
};

// One table row: `field<&FreqBucket::n, U64Codec>("n")`.
template <auto Member, class Codec>
constexpr FieldSpec field(std::string_view key, Presence presence = Presence::Required) {
    using T = typename MemberOf<decltype(Member)>::Record;
    return FieldSpec{key, presence,
                     [](const Value& v, void* record) {
                         static_cast<T*>(record)->*Member = Codec::from_value(v);
                     },
                     [](JsonReader& r, void* record) {
                         static_cast<T*>(record)->*Member = Codec::from_reader(r);
                     }};
}

} // namespace records
