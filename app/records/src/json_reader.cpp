/*
 * Pull parser for JSON text: the caller asks for one step at a time and syntax is checked as the
 * position moves forward. Reads start with peek, which skips blanks and names the kind ahead;
 * containers are walked by begin_array or begin_object, then next_element or next_key until false.
 * The shared state is the position, a flag for a bracket just opened, and the nesting levels left.
 * Numbers are first cut out as text and then sorted into unsigned, signed or float by
 * classify_number.
 */
#include "records/json_reader.hpp"

#include <array>
#include <charconv>
#include <limits>

#include "records/json_writer.hpp"
#include "utf8.hpp"

namespace records {

namespace {

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The size of cp picks the sequence length, with six bits in each continuation byte: 0xE9 becomes
// C3 A9. Surrogates are not checked here; scan_string has already rejected or combined them.
void append_utf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// from_chars reports both overflow and underflow as out of range: the decimal exponent of the
// first significant digit tells them apart (below 0: the value lies under the smallest double).
bool underflows(std::string_view text) {
    // 1e-400 gives 1 - 0 - 1 - 400 = -400, an underflow; in 0.001e400 the first non-zero digit has
    // index 3, so 1 - 3 - 1 + 400 = 397, an overflow.
    std::size_t i = text[0] == '-' ? 1 : 0;
    long long whole_digits = 0; // digits before the point
    long long index = 0;        // digits so far, the point skipped
    long long first = -1;       // index of the first non-zero digit
    bool seen_point = false;
    for (; i < text.size() && text[i] != 'e' && text[i] != 'E'; ++i) {
        if (text[i] == '.') {
            seen_point = true;
            continue;
        }
        if (first < 0 && text[i] != '0') first = index;
        ++index;
        if (!seen_point) ++whole_digits;
    }
    long long exponent = 0;
    if (i < text.size()) {
        ++i;
        const bool negative = text[i] == '-';
        if (text[i] == '-' || text[i] == '+') ++i;
        for (; i < text.size(); ++i) {
            // Takes no more digits from a billion on, so a long run of exponent digits cannot
            // overflow the sum.
            if (exponent < 1'000'000'000) exponent = exponent * 10 + (text[i] - '0');
        }
        if (negative) exponent = -exponent;
    }
    // value = d.ddd x 10^(whole_digits - first - 1 + exponent)
    return whole_digits - first - 1 + exponent < 0;
}

} // namespace

// Tries the integer kinds only when the text has no point or exponent: 18446744073709551615 is
// Unsigned, one more is Float, and so is 1e2. Returns false, with out untouched, when the value is
// too large for a double.
bool classify_number(const JsonNumber& number, Found& out) {
    const char* const begin = number.text.data();
    const char* const end = begin + number.text.size();
    if (!number.fractional) {
        std::uint64_t magnitude = 0;
        const char* digits = number.negative ? begin + 1 : begin;
        const auto [ptr, ec] = std::from_chars(digits, end, magnitude);
        if (ec == std::errc{} && ptr == end) {
            constexpr std::uint64_t kMinSignedMagnitude = std::uint64_t{1} << 63;
            // -0 also lands here and loses its sign; -0.0 takes the float path and keeps it.
            if (!number.negative || magnitude == 0) {
                out = Found{Found::Kind::Unsigned, false, magnitude, 0, 0.0, {}};
                return true;
            }
            if (magnitude <= kMinSignedMagnitude) {
                // 2^63 does not fit a positive int64_t, so -9223372036854775808 cannot be cast and
                // negated like smaller magnitudes.
                const std::int64_t value = magnitude == kMinSignedMagnitude
                                               ? std::numeric_limits<std::int64_t>::min()
                                               : -static_cast<std::int64_t>(magnitude);
                out = Found{Found::Kind::Signed, false, 0, value, 0.0, {}};
                return true;
            }
        }
        // beyond the integer ranges: read as a float
    }
    double value = 0.0;
    const auto [ptr, ec] = std::from_chars(begin, end, value);
    if (ec == std::errc::result_out_of_range) {
        // from_chars leaves value unmodified when out of range, so an underflow gets its signed
        // zero by hand.
        if (!underflows(number.text)) return false;
        value = number.negative ? -0.0 : 0.0;
    } else if (ec != std::errc{} || ptr != end) {
        return false;
    }
    out = Found{Found::Kind::Float, false, 0, 0, value, {}};
    return true;
}

// Rescans the text from the start, a cost paid only on failure. Line and column begin at 1, and
// the column counts bytes, not characters. It always throws, and callers rely on not getting
// control back.
void JsonReader::fail_at(std::size_t offset, std::string_view message) const {
    std::size_t line = 1;
    std::size_t column = 1;
    for (std::size_t i = 0; i < offset && i < text_.size(); ++i) {
        if (text_[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    std::string full(message);
    full += " at line ";
    write_u64(full, line);
    full += " column ";
    write_u64(full, column);
    throw JsonError(full);
}

// Judges by the first byte alone: `nope` is reported as Null and fails later in expect_literal. It
// consumes blanks but nothing of the value, so pos_ ends on the value's first byte, which the read
// methods and their error offsets depend on.
JsonKind JsonReader::peek() {
    skip_blanks();
    if (pos_ >= text_.size()) fail("end of input");
    switch (text_[pos_]) {
    case '{': return JsonKind::Object;
    case '[': return JsonKind::Array;
    case '"': return JsonKind::String;
    case 't':
    case 'f': return JsonKind::Bool;
    case 'n': return JsonKind::Null;
    case '-':
    case '0':
    case '1':
    case '2':
    case '3':
    case '4':
    case '5':
    case '6':
    case '7':
    case '8':
    case '9': return JsonKind::Number;
    default: fail("expected value");
    }
}

bool JsonReader::at_end() {
    skip_blanks();
    return pos_ >= text_.size();
}

// Needed after the top-level value: without it, the 2 in `1 2` would go unnoticed.
void JsonReader::finish() {
    if (!at_end()) fail("trailing characters");
}

void JsonReader::expect_literal(std::string_view word) {
    for (char c : word) {
        if (pos_ >= text_.size()) fail("end of input");
        if (text_[pos_] != c) fail("expected value");
        ++pos_;
    }
    after_open_ = false;
}

void JsonReader::read_null() {
    if (peek() != JsonKind::Null) fail("expected value");
    expect_literal("null");
}

bool JsonReader::read_bool() {
    if (peek() != JsonKind::Bool) fail("expected value");
    if (text_[pos_] == 't') {
        expect_literal("true");
        return true;
    }
    expect_literal("false");
    return false;
}

JsonNumber JsonReader::read_number() {
    if (peek() != JsonKind::Number) fail("expected value");
    const std::size_t start = pos_;
    const std::size_t n = text_.size();
    JsonNumber number;
    if (text_[pos_] == '-') {
        number.negative = true;
        ++pos_;
    }
    if (pos_ >= n || !is_digit(text_[pos_])) fail("invalid number");
    // A leading zero must be the only whole digit: 0.5 passes, 01 fails.
    if (text_[pos_++] == '0') {
        if (pos_ < n && is_digit(text_[pos_])) fail("invalid number");
    } else {
        while (pos_ < n && is_digit(text_[pos_])) ++pos_;
    }
    if (pos_ < n && text_[pos_] == '.') {
        number.fractional = true;
        ++pos_;
        if (pos_ >= n || !is_digit(text_[pos_])) fail("invalid number");
        while (pos_ < n && is_digit(text_[pos_])) ++pos_;
    }
    if (pos_ < n && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
        number.fractional = true;
        ++pos_;
        if (pos_ < n && (text_[pos_] == '+' || text_[pos_] == '-')) ++pos_;
        if (pos_ >= n || !is_digit(text_[pos_])) fail("invalid number");
        while (pos_ < n && is_digit(text_[pos_])) ++pos_;
    }
    number.text = text_.substr(start, pos_ - start);
    after_open_ = false;
    return number;
}

// Expects pos_ on the opening quote. Without escapes it returns true, points raw at the input and
// leaves out alone; otherwise it returns false, the decoded text is in out and raw is not set.
bool JsonReader::scan_string(std::string& out, std::string_view& raw) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text_.data());
    const std::size_t n = text_.size();
    const std::size_t start = ++pos_; // past the opening quote
    // Start of the bytes not yet copied to out, used once an escape was met. In `a\nb` the
    // backslash copies the a, run then moves to the b, and the closing quote copies that.
    std::size_t run = start;
    bool escaped = false;
    for (;;) {
        while (pos_ < n && kStringByteClass[bytes[pos_]] == 0) ++pos_;
        if (pos_ >= n) fail("end of input");
        const unsigned char c = bytes[pos_];
        if (c == '"') {
            if (escaped)
                out.append(text_.data() + run, pos_ - run);
            else
                raw = text_.substr(start, pos_ - start);
            ++pos_;
            after_open_ = false;
            return !escaped;
        }
        if (c >= 0x80) {
            const std::size_t len = utf8_sequence(bytes + pos_, bytes + n);
            if (len == 0) fail("invalid UTF-8");
            pos_ += len;
            continue;
        }
        if (c < 0x20) fail("control character in string");

        // ---- An escape: from here on the text is built in `out`
        if (!escaped) {
            escaped = true;
            out.assign(text_.data() + start, pos_ - start);
        } else {
            out.append(text_.data() + run, pos_ - run);
        }
        // Kept so that errors name the backslash after pos_ has moved on. The byte itself is not
        // tested, so kStringByteClass must be 0 for the remaining ASCII characters from 0x20 up.
        const std::size_t escape_at = pos_++;
        if (pos_ >= n) fail("end of input");
        const char e = text_[pos_++];
        switch (e) {
        case '"':
        case '\\':
        case '/': out += e; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u': {
            auto hex4 = [&]() -> std::uint32_t {
                std::uint32_t v = 0;
                for (int k = 0; k < 4; ++k) {
                    if (pos_ >= n) fail("end of input");
                    const int h = hex_value(text_[pos_]);
                    if (h < 0) fail("invalid escape");
                    v = v * 16 + static_cast<std::uint32_t>(h);
                    ++pos_;
                }
                return v;
            };
            std::uint32_t cp = hex4();
            if (cp >= 0xDC00 && cp <= 0xDFFF) fail_at(escape_at, "lone surrogate in \\u escape");
            if (cp >= 0xD800 && cp <= 0xDBFF) {
                if (pos_ + 1 >= n || text_[pos_] != '\\' || text_[pos_ + 1] != 'u') {
                    fail_at(escape_at, "lone surrogate in \\u escape");
                }
                pos_ += 2;
                const std::uint32_t low = hex4();
                if (low < 0xDC00 || low > 0xDFFF)
                    fail_at(escape_at, "lone surrogate in \\u escape");
                cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
            }
            append_utf8(out, cp);
            break;
        }
        default: fail_at(escape_at, "invalid escape");
        }
        run = pos_;
    }
}

void JsonReader::read_string(std::string& out) {
    if (peek() != JsonKind::String) fail("expected value");
    std::string_view raw;
    // After an escape the result is already in out, and assigning the empty raw would wipe it.
    if (scan_string(out, raw)) out.assign(raw);
}

std::string JsonReader::read_string() {
    std::string out;
    read_string(out);
    return out;
}

// Consumes null, booleans, numbers and strings. For an array or object it reports only the kind
// and stays on the opening bracket, so the caller can still enter or skip it. A string overwrites
// scratch.
Found JsonReader::read_found(std::string& scratch) {
    switch (peek()) {
    case JsonKind::Null: read_null(); return Found{};
    case JsonKind::Bool: {
        Found found{Found::Kind::Bool, read_bool(), 0, 0, 0.0, {}};
        return found;
    }
    case JsonKind::Number: {
        const std::size_t at = pos_;
        Found found;
        if (!classify_number(read_number(), found)) fail_at(at, "number out of range");
        return found;
    }
    case JsonKind::String: {
        read_string(scratch);
        Found found;
        found.kind = Found::Kind::String;
        found.text = scratch;
        return found;
    }
    case JsonKind::Array: {
        Found found;
        found.kind = Found::Kind::Sequence;
        return found;
    }
    case JsonKind::Object: break;
    }
    Found found;
    found.kind = Found::Kind::Map;
    return found;
}

// Counts down before testing, so an allowance of 3 admits two open containers and fails on the
// third. Whichever method consumes the closing bracket gives the level back.
void JsonReader::enter() {
    if (--depth_allowance_ == 0) fail("recursion limit exceeded");
    ++pos_;
    after_open_ = true;
}

void JsonReader::begin_array() {
    if (peek() != JsonKind::Array) fail("expected value");
    enter();
}

void JsonReader::begin_object() {
    if (peek() != JsonKind::Object) fail("expected value");
    enter();
}

// True leaves the reader before a value that must be consumed before the next call. For `[1,2]`
// the first call finds after_open_ set and wants no comma, the second steps over the comma, the
// third takes the bracket and returns false.
bool JsonReader::next_element() {
    skip_blanks();
    if (pos_ >= text_.size()) fail("end of input");
    const char c = text_[pos_];
    const bool first = after_open_;
    after_open_ = false;
    if (c == ']') {
        ++pos_;
        ++depth_allowance_;
        return false;
    }
    if (first) return true;
    if (c != ',') fail("expected `,` or `]`");
    ++pos_;
    skip_blanks();
    if (pos_ >= text_.size()) fail("end of input");
    if (text_[pos_] == ']') fail("trailing comma");
    return true;
}

// For callers that have read as many elements as they want: only the closing bracket succeeds.
// After a comma it throws either way, and the check merely picks the message.
void JsonReader::end_array() {
    skip_blanks();
    if (pos_ >= text_.size()) fail("end of input");
    after_open_ = false;
    if (text_[pos_] == ']') {
        ++pos_;
        ++depth_allowance_;
        return;
    }
    if (text_[pos_] != ',') fail("expected `,` or `]`");
    ++pos_;
    skip_blanks();
    if (pos_ < text_.size() && text_[pos_] == ']') fail("trailing comma");
    fail("trailing characters");
}

// Consumes the colon too, leaving the reader before the value. The key views the input, or
// key_scratch_ if it had escapes; a later escaped key or skipped string overwrites that buffer, so
// copy the key if it must last.
bool JsonReader::next_key(std::string_view& key) {
    skip_blanks();
    if (pos_ >= text_.size()) fail("end of input");
    char c = text_[pos_];
    const bool first = after_open_;
    after_open_ = false;
    if (c == '}') {
        ++pos_;
        ++depth_allowance_;
        return false;
    }
    if (!first) {
        if (c != ',') fail("expected `,` or `}`");
        ++pos_;
        skip_blanks();
        if (pos_ >= text_.size()) fail("end of input");
        c = text_[pos_];
        if (c == '}') fail("trailing comma");
    }
    if (c != '"') fail("key must be a string");
    std::string_view raw;
    key = scan_string(key_scratch_, raw) ? raw : std::string_view(key_scratch_);
    skip_blanks();
    if (pos_ >= text_.size()) fail("end of input");
    if (text_[pos_] != ':') fail("expected `:`");
    ++pos_;
    return true;
}

// Applies the same checks as reading, so a malformed or out-of-range value fails even when
// unwanted. The allowance in enter bounds the recursion.
void JsonReader::skip_value() {
    switch (peek()) {
    case JsonKind::Null: read_null(); return;
    case JsonKind::Bool: read_bool(); return;
    case JsonKind::Number: {
        const std::size_t at = pos_;
        Found found;
        if (!classify_number(read_number(), found)) fail_at(at, "number out of range");
        return;
    }
    case JsonKind::String: {
        std::string_view raw;
        scan_string(key_scratch_, raw);
        return;
    }
    case JsonKind::Array:
        begin_array();
        while (next_element()) skip_value();
        return;
    case JsonKind::Object: {
        begin_object();
        std::string_view key;
        while (next_key(key)) skip_value();
        return;
    }
    }
}

} // namespace records
