#pragma once
// The parsed value tree of a command's argument object.
//
// Numbers keep the kind their text shows: an integer that fits is u64 (or i64 when negative;
// "-0" is the integer 0), every other number a double. Objects hold one value per key in
// ascending byte order of the keys; a key repeated in the text keeps its last value. The parser
// shares the history reader's tokenizer: the same depth allowance, UTF-8 rules and texts.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "records/json_error.hpp"

namespace records {

struct Value {
    using Array = std::vector<Value>;
    using Object = std::map<std::string, Value, std::less<>>;
    std::variant<std::monostate, bool, std::uint64_t, std::int64_t, double, std::string, Array,
                 Object>
        data;

    bool is_null() const { return std::holds_alternative<std::monostate>(data); }
    const Array* array() const { return std::get_if<Array>(&data); }
    const Object* object() const { return std::get_if<Object>(&data); }
    // The member under `key`, or nullptr (also when this is no object).
    const Value* find(std::string_view key) const;

    // Floats compare by their bits, so -0.0 and 0.0 differ.
    friend bool operator==(const Value& a, const Value& b);
};

// This value as a reader message describes it.
Found found_of(const Value& value);

// Parses one whole JSON text; only blanks may follow the value.
Value parse_value(std::string_view text);

void write_value(std::string& out, const Value& value);

} // namespace records
