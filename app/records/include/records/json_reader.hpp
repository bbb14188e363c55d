#pragma once
// The pull reader of the history files, also the tokenizer under the argument value tree.
//
// It walks one text forward, never building a document. Blanks are space, tab, line feed and
// carriage return. Every array and object takes one level of a depth allowance of 128: 127
// nested levels read, one more fails. Strings must be valid UTF-8 (no overlong forms, no encoded
// surrogates, nothing above U+10FFFF); \uXXXX escapes decode surrogate pairs. Numbers are kept
// as their text and converted by std::from_chars. Every failure throws JsonError with the
// message and " at line L column C" (1-based; the column counts bytes).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "records/json_error.hpp"

namespace records {

enum class JsonKind : std::uint8_t { Null, Bool, Number, String, Array, Object };

// A number token: its text and what the text shows.
struct JsonNumber {
    std::string_view text;
    bool negative = false;   // a leading "-" ("-0" still reads as the integer 0)
    bool fractional = false; // a fraction or an exponent: a float whatever its value
};

// A number by the kind it reads as: integers that fit are Unsigned or Signed (negative), every
// other number is a Float. False ("number out of range") only for a float too large for a
// double; a float too small reads as zero with its sign.
bool classify_number(const JsonNumber& number, Found& out);

class JsonReader {
  public:
    explicit JsonReader(std::string_view text) : text_(text) {}

    // The kind of the next value, after blanks; fails at the end of input or on a byte that
    // starts no value.
    JsonKind peek();
    void read_null();
    bool read_bool();
    JsonNumber read_number();
    void read_string(std::string& out); // replaces `out`
    std::string read_string();

    // The next token as a Found, consuming scalars; arrays and objects are left in place.
    Found read_found(std::string& scratch);

    // Arrays: begin_array(), then next_element() before each element until it returns false
    // (the "]" has then been read). end_array() reads the "]" after a fixed number of elements.
    void begin_array();
    bool next_element();
    void end_array();
    // Objects: begin_object(), then next_key() until it returns false. The key stays valid
    // until the next call on the reader.
    void begin_object();
    bool next_key(std::string_view& key);

    void skip_value();
    // Only blanks may follow the value.
    void finish();
    bool at_end();

    [[noreturn]] void fail(std::string_view message) const { fail_at(pos_, message); }
    [[noreturn]] void fail_at(std::size_t offset, std::string_view message) const;
    std::size_t offset() const { return pos_; }
    std::size_t size() const { return text_.size(); }

  private:
    void skip_blanks() {
        while (pos_ < text_.size()) {
            const char c = text_[pos_];
            if (c != ' ' && c != '\n' && c != '\r' && c != '\t') break;
            ++pos_;
        }
    }
    void enter();
    void expect_literal(std::string_view word);
    // Reads a string body after the opening quote; appends to `out` only from the first
    // escape on. Returns the raw span when no escape was met.
    bool scan_string(std::string& out, std::string_view& raw);

    std::string_view text_;
    std::size_t pos_ = 0;
    int depth_allowance_ = 128;
    bool after_open_ = false; // the last token was "[" or "{"
    std::string key_scratch_;
};

} // namespace records
