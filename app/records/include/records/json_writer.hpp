#pragma once
// The compact JSON writer: every reply and every history file is appended to one std::string.
//
// Forms follow the field's C++ type, never its value: a double is always a float (1.0, never 1),
// an integer field bare digits. Floats are the shortest text that reads back to the same double,
// plain when the first digit's decimal exponent E is in [-5, 15] (0.00001, 1000000000000000.0),
// else scientific (1e-6, 1e+16, 2.2250738585072014e-308); NaN and infinities are null. Strings
// are written as UTF-8 with `"`, `\` and the bytes below 0x20 escaped; a byte that is not part
// of valid UTF-8 is written as U+FFFD, so everything written here reads back.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "poker/engine/cards.hpp"
#include "poker/engine/game.hpp"

namespace records {

// A reply body starts here: an empty buffer with room for 128 bytes.
std::string new_reply_buffer();

void write_null(std::string& out);
void write_bool(std::string& out, bool value);
void write_u64(std::string& out, std::uint64_t value);
void write_i64(std::string& out, std::int64_t value);
void write_float(std::string& out, double value);
void write_string(std::string& out, std::string_view text);
template <class T>
void write_optional_float(std::string& out, const std::optional<T>& value) {
    if (value)
        write_float(out, *value);
    else
        write_null(out);
}

template <class T>
void write_optional_u64(std::string& out, const std::optional<T>& value) {
    if (value)
        write_u64(out, *value);
    else
        write_null(out);
}

inline void write_optional_string(std::string& out, const std::optional<std::string>& text) {
    if (text)
        write_string(out, *text);
    else
        write_null(out);
}

// One object: "{", then per entry "," (not before the first), the key, ":" and the value the
// caller appends to the returned buffer, then "}" from close().
//   ObjectWriter o(out);
//   write_u64(o.key("count"), row.count);
//   o.close();
class ObjectWriter {
  public:
    explicit ObjectWriter(std::string& out) : out_(out) { out_ += '{'; }
    // `name` is a plain key: no character that needs escaping.
    std::string& key(std::string_view name) {
        if (!first_) out_ += ',';
        first_ = false;
        out_ += '"';
        out_ += name;
        out_ += "\":";
        return out_;
    }
    void close() { out_ += '}'; }

  private:
    std::string& out_;
    bool first_ = true;
};

// A JSON array of `rows`, each written by `write_row(row, out)`.
template <class Row, class WriteRow>
void write_list(std::string& out, std::span<const Row> rows, WriteRow write_row) {
    out += '[';
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (i != 0) out += ',';
        write_row(rows[i], out);
    }
    out += ']';
}

// The same for a list of large records (a history file): after the first row the buffer is
// grown once to the rows' estimated size, a quarter to spare, instead of doubling a dozen times
// from a reply buffer's 128 bytes.
template <class Row, class WriteRow>
void write_sized_list(std::string& out, std::span<const Row> rows, WriteRow write_row) {
    const std::size_t start = out.size();
    out += '[';
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (i != 0) out += ',';
        write_row(rows[i], out);
        if (i == 0) {
            const std::size_t row_bytes = out.size() - start;
            const std::size_t wanted = start + 2 + row_bytes * rows.size() / 4 * 5;
            if (wanted > out.capacity()) out.reserve(wanted);
        }
    }
    out += ']';
}

// Enumerations are written by their variant name.
void write_name(std::string& out, std::string_view variant_name);
void write_rank(std::string& out, poker::Rank rank);
void write_suit(std::string& out, poker::Suit suit);
void write_street(std::string& out, poker::Street street);
// {"rank":"Ace","suit":"Spades"}
void write_card(std::string& out, poker::Card card);
// [card, card], or null when no hole is held.
void write_hole(std::string& out, const std::optional<poker::HoleCards>& hole);
// {"kind":"Fold"}, {"kind":"Raise","to":600}: "to" only for Bet and Raise.
void write_action(std::string& out, poker::Action action);

} // namespace records
