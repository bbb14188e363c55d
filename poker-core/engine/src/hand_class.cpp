/*
 * Keeps a table of the 169 starting-hand classes and converts between a class, its short name and
 * the two cards dealt. The table is built at compile time, and its order must agree with
 * hand_class_index, which the two static_asserts check at both ends. A class holds its higher rank
 * first, and a pair is never marked suited.
 */
#include "poker/engine/hand_class.hpp"

#include <algorithm>
#include <array>
#include <stdexcept>

namespace poker {

namespace {

constexpr std::string_view kRankChars = "23456789TJQKA";

constexpr std::array<HandClass, kNumHandClasses> make_hand_classes() {
    std::array<HandClass, kNumHandClasses> out{};
    std::size_t i = 0;
    // The classes of one high rank start at (high - 2) squared: the ace's at 144, with 24 unpaired
    // ones and then the pair at 168.
    for (std::uint8_t high = 2; high <= 14; ++high) {
        for (std::uint8_t low = 2; low < high; ++low) {
            out[i++] = HandClass{true, high, low};
            out[i++] = HandClass{false, high, low};
        }
        out[i++] = HandClass{false, high, high};
    }
    return out;
}

constexpr auto kHandClasses = make_hand_classes();
static_assert(hand_class_index(kHandClasses[0]) == 0);
static_assert(hand_class_index(kHandClasses[168]) == 168);

char rank_text(std::uint8_t rank) {
    return rank >= 2 && rank <= 14 ? kRankChars[rank - 2] : '?';
}

// Returns 0 for an unknown character, lower case included, as no rank has that value.
std::uint8_t parse_rank(char ch) {
    const auto pos = kRankChars.find(ch);
    return pos == std::string_view::npos ? 0 : static_cast<std::uint8_t>(pos + 2);
}

} // namespace

std::vector<HandClass> all_hand_classes() {
    return {kHandClasses.begin(), kHandClasses.end()};
}

std::string hand_class_name(HandClass c) {
    std::string out{rank_text(c.high), rank_text(c.low)};
    if (!is_pair(c)) out += c.suited ? 's' : 'o';
    return out;
}

HandClass hand_class_from_name(std::string_view text) {
    const auto bad = [&] {
        return std::invalid_argument("not a hand class: \"" + std::string(text) + "\"");
    };
    if (text.size() != 2 && text.size() != 3) throw bad();
    const std::uint8_t high = parse_rank(text[0]);
    const std::uint8_t low = parse_rank(text[1]);
    // The higher rank must come first, so "AKs" is accepted and "KAs" throws.
    if (high == 0 || low == 0 || low > high) throw bad();
    if (high == low) {
        if (text.size() != 2) throw bad();
        return HandClass{false, high, low};
    }
    if (text.size() != 3 || (text[2] != 's' && text[2] != 'o')) throw bad();
    return HandClass{text[2] == 's', high, low};
}

HandClass hand_class_of(Card a, Card b) {
    const auto ra = static_cast<std::uint8_t>(rank_value(a.rank));
    const auto rb = static_cast<std::uint8_t>(rank_value(b.rank));
    const bool pair = ra == rb;
    return HandClass{!pair && a.suit == b.suit, std::max(ra, rb), std::min(ra, rb)};
}

std::uint32_t class_combos(HandClass c) {
    // Two of four suits make 6 pairs; unpaired ranks have 4 x 4 = 16 combinations, 4 suited and 12
    // not.
    if (is_pair(c)) return 6;
    return c.suited ? 4 : 12;
}

} // namespace poker
