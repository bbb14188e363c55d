/*
 * Appends JSON text to a string owned by the caller, from plain scalars up to cards and actions.
 * The write functions add to the end of the buffer and never clear it, so larger values are built
 * by calling smaller writers in turn. Floats try a quick path for two-decimal values before the
 * general layout. Strings are copied in runs, broken only where a byte needs an escape or
 * replacement.
 */
#include "records/json_writer.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>

#include "records/json_names.hpp"
#include "utf8.hpp"

namespace records {

namespace {

constexpr char kHex[] = "0123456789abcdef";

// A whole number of hundredths below 2^45 (chips, percentages and big blinds with two
// decimals), written without the shortest-digits search. k / 100.0 == a says the decimal k/100
// reads back as a; below 2^45 doubles lie less than 0.01 apart, so no other decimal of at most
// two places does, and every shorter text would be one: k/100 is the shortest form.
bool write_hundredths(std::string& out, double value) {
    const double a = std::fabs(value);
    if (!(a < 0x1p45)) return false;
    // For 12.5, k is 1250 and 1250 / 100.0 matches. For 0.1 + 0.2, k is 30, but 0.3 is a different
    // double, so the general path takes over.
    const double k = std::nearbyint(a * 100.0);
    if (k / 100.0 != a) return false;
    const auto n = static_cast<std::uint64_t>(k);
    char buf[24];
    char* p = buf;
    if (value < 0) *p++ = '-';
    p = std::to_chars(p, buf + sizeof buf, n / 100).ptr;
    *p++ = '.';
    const auto cents = static_cast<char>(n % 100);
    *p++ = static_cast<char>('0' + cents / 10);
    // The first decimal is always written and a zero second one dropped: 3 gives 3.0, 12.5 gives
    // 12.5, 1.05 keeps both.
    if (cents % 10 != 0) *p++ = static_cast<char>('0' + cents % 10);
    out.append(buf, p);
    return true;
}

} // namespace

std::string new_reply_buffer() {
    std::string out;
    // Only a starting capacity that spares short replies some reallocations; the string can still
    // grow.
    out.reserve(128);
    return out;
}

void write_null(std::string& out) {
    out += "null";
}

void write_bool(std::string& out, bool value) {
    out += value ? "true" : "false";
}

void write_u64(std::string& out, std::uint64_t value) {
    char buf[24];
    const auto end = std::to_chars(buf, buf + sizeof buf, value).ptr;
    out.append(buf, end);
}

void write_i64(std::string& out, std::int64_t value) {
    char buf[24];
    const auto end = std::to_chars(buf, buf + sizeof buf, value).ptr;
    out.append(buf, end);
}

// to_chars' scientific form "d.ddde±XX" carries the shortest round-trip digits and the first
// digit's exponent E; the layout moves the point: plain for E in [-5, 15], else scientific.
void write_float(std::string& out, double value) {
    // JSON has no notation for NaN or infinity.
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    // Zero is settled here because write_hundredths tests value < 0, which would lose the sign of
    // -0.0.
    if (value == 0.0) {
        out += std::signbit(value) ? "-0.0" : "0.0";
        return;
    }
    if (write_hundredths(out, value)) return;
    char sci[32];
    const char* const sci_end =
        std::to_chars(sci, sci + sizeof sci, value, std::chars_format::scientific).ptr;
    const char* s = sci;
    char buf[48];
    char* p = buf;
    if (*s == '-') *p++ = *s++;

    // ---- Digits and exponent
    char digits[20];
    int count = 0;
    digits[count++] = *s++;
    if (*s == '.') {
        ++s;
        while (*s != 'e') digits[count++] = *s++;
    }
    ++s; // 'e'
    const bool negative_exponent = *s++ == '-';
    // to_chars writes no terminating zero, so the loop must stop at sci_end.
    int exponent = 0;
    while (s < sci_end) exponent = exponent * 10 + (*s++ - '0');
    if (negative_exponent) exponent = -exponent;

    // ---- Layout
    if (exponent >= -5 && exponent <= 15) {
        if (exponent < 0) {
            *p++ = '0';
            *p++ = '.';
            // 1.234e-05 has exponent -5, so four zeros follow the point: 0.00001234.
            for (int i = 0; i < -exponent - 1; ++i) *p++ = '0';
            std::memcpy(p, digits, static_cast<std::size_t>(count));
            p += count;
        } else {
            // 1.2345678e+03 has 4 whole digits out of 8 and becomes 1234.5678. With fewer digits
            // than places, zeros fill up and .0 follows: 1e+15 becomes 1000000000000000.0.
            const int whole = exponent + 1;
            if (count <= whole) {
                std::memcpy(p, digits, static_cast<std::size_t>(count));
                p += count;
                for (int i = count; i < whole; ++i) *p++ = '0';
                *p++ = '.';
                *p++ = '0';
            } else {
                std::memcpy(p, digits, static_cast<std::size_t>(whole));
                p += whole;
                *p++ = '.';
                std::memcpy(p, digits + whole, static_cast<std::size_t>(count - whole));
                p += count - whole;
            }
        }
    } else {
        *p++ = digits[0];
        if (count > 1) {
            *p++ = '.';
            std::memcpy(p, digits + 1, static_cast<std::size_t>(count - 1));
            p += count - 1;
        }
        *p++ = 'e';
        *p++ = exponent < 0 ? '-' : '+';
        // Written without padding, so 1e-07 comes out as 1e-7.
        p = std::to_chars(p, buf + sizeof buf, exponent < 0 ? -exponent : exponent).ptr;
    }
    out.append(buf, p);
}

void write_string(std::string& out, std::string_view text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* const end = p + text.size();
    out += '"';
    // Start of the bytes still to be copied. flush writes from run up to p, so it must be called
    // before p steps over a byte that is escaped or replaced, and run must restart behind that
    // byte.
    const unsigned char* run = p;
    auto flush = [&] {
        out.append(reinterpret_cast<const char*>(run), static_cast<std::size_t>(p - run));
    };
    while (p < end) {
        const std::uint8_t kind = kStringByteClass[*p];
        if (kind == 0) {
            ++p;
            continue;
        }
        if (kind == 2) {
            const std::size_t n = utf8_sequence(p, end);
            if (n != 0) {
                p += n;
                continue;
            }
            flush();
            out += "\xEF\xBF\xBD"; // U+FFFD for a byte that is no part of valid UTF-8
            // Moves on by a single byte, so two stray bytes give two replacement characters.
            run = ++p;
            continue;
        }
        flush();
        switch (*p) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\f': out += "\\f"; break;
        case '\r': out += "\\r"; break;
        default: {
            const char esc[6] = {'\\', 'u', '0', '0', kHex[*p >> 4], kHex[*p & 15]};
            out.append(esc, 6);
        }
        }
        run = ++p;
    }
    flush();
    out += '"';
}

// Nothing is escaped, so the name must hold no quote, backslash or control character; use
// write_string for other text.
void write_name(std::string& out, std::string_view variant_name) {
    out += '"';
    out += variant_name;
    out += '"';
}

void write_rank(std::string& out, poker::Rank rank) {
    write_name(out, poker::rank_name(rank));
}

void write_suit(std::string& out, poker::Suit suit) {
    write_name(out, poker::suit_name(suit));
}

void write_street(std::string& out, poker::Street street) {
    write_name(out, poker::street_name(street));
}

void write_card(std::string& out, poker::Card card) {
    ObjectWriter o(out);
    write_rank(o.key("rank"), card.rank);
    write_suit(o.key("suit"), card.suit);
    o.close();
}

// No hole cards give null rather than an empty array; otherwise the array has exactly two cards,
// in their stored order.
void write_hole(std::string& out, const std::optional<poker::HoleCards>& hole) {
    if (!hole) {
        write_null(out);
        return;
    }
    out += '[';
    write_card(out, (*hole)[0]);
    out += ',';
    write_card(out, (*hole)[1]);
    out += ']';
}

void write_action(std::string& out, poker::Action action) {
    ObjectWriter o(out);
    // The enum value is the index, so a new action kind needs its name at the same position in
    // kActionKindNames.
    write_name(o.key("kind"), kActionKindNames[static_cast<std::size_t>(action.kind)]);
    // Other kinds leave the key out altogether instead of writing a zero.
    if (action.kind == poker::ActionKind::Bet || action.kind == poker::ActionKind::Raise) {
        write_u64(o.key("to"), action.to);
    }
    o.close();
}

} // namespace records
