/*
 * Enumerates the starting-hand classes, converts them to and from text and cards, and scores them
 * on two scales, one general and one for push or fold. A percentile is the share of all combos
 * whose class scores strictly higher, so lower means stronger. The conversions from text and cards
 * put the higher rank first and leave suited false for pairs, and the table does the same, so
 * equal hands give equal classes.
 */
#include "poker/preflop.hpp"

#include <algorithm>
#include <array>
#include <stdexcept>

namespace poker {

namespace {

// A character's position plus 2 is its rank: T is at position 8, so its rank is 10.
constexpr std::string_view kRankChars = "23456789TJQKA";

// The order is 22, 32s, 32o, 33, 42s and so on. The classes with a given high card start at index
// (high - 2) squared, which makes 13 * 13 = 169 in total.
constexpr std::array<HandClass, kNumHandClasses> make_hand_classes() {
    std::array<HandClass, kNumHandClasses> out{};
    std::size_t i = 0;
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
// The table order must match hand_class_index, because hand_score_pct stores and looks up by that
// index; both ends are checked at compile time.
static_assert(hand_class_index(kHandClasses[0]) == 0);
static_assert(hand_class_index(kHandClasses[168]) == 168);

char rank_text(std::uint8_t rank) {
    return rank >= 2 && rank <= 14 ? kRankChars[rank - 2] : '?';
}

// Returns 0 for an unknown character, which is no valid rank. Lower-case letters are not accepted.
std::uint8_t parse_rank(char ch) {
    const auto pos = kRankChars.find(ch);
    return pos == std::string_view::npos ? 0 : static_cast<std::uint8_t>(pos + 2);
}

// Share of all combos in classes whose score is strictly above `score`.
template <class Score>
double share_above(double score, Score score_of) {
    // Classes are weighted by their combos, 6, 4 or 12, and ties with the score are left out, so
    // the best class gets 0.
    std::uint32_t combos = 0;
    for (HandClass c : kHandClasses)
        if (score_of(c) > score) combos += class_combos(c);
    return static_cast<double>(combos) / kTotalCombos;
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

// Pairs take exactly two characters and other hands exactly three, with the higher rank first.
// "AKs" gives {true, 14, 13}, while "KAs", "AK" and "AAs" throw.
HandClass hand_class_from_name(std::string_view text) {
    const auto bad = [&] {
        return std::invalid_argument("not a hand class: \"" + std::string(text) + "\"");
    };
    if (text.size() != 2 && text.size() != 3) throw bad();
    const std::uint8_t high = parse_rank(text[0]);
    const std::uint8_t low = parse_rank(text[1]);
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
    if (is_pair(c)) return 6;
    return c.suited ? 4 : 12;
}

// Pairs run from 40 for 22 to 112 for AA. AKs gets 28 + 13 + 6 suited + 4 connected + 3 for both
// cards being ten or higher = 54, so it beats the small pairs.
double hand_score(HandClass c) {
    if (is_pair(c)) return (c.high - 2) * 6.0 + 40.0;
    double score = 2.0 * c.high + c.low;
    if (c.suited) score += 6.0;
    switch (c.high - c.low) {
    case 1: score += 4.0; break;
    case 2: score += 2.0; break;
    case 3: score += 1.0; break;
    default: break;
    }
    if (c.low >= 10) score += 3.0;
    return score;
}

double hand_score_pct(HandClass c) {
    const auto pct_of = [](HandClass x) {
        return share_above(hand_score(x), [](HandClass o) { return hand_score(o); });
    };
    // The range model asks this of every class for every range: a table built once replaces
    // the 169-class sum per call.
    static const std::array<double, kNumHandClasses> kPct = [&] {
        std::array<double, kNumHandClasses> t{};
        for (HandClass x : kHandClasses) t[hand_class_index(x)] = pct_of(x);
        return t;
    }();
    // Classes with ranks outside the deck must not index the table, so their score is compared
    // directly.
    const bool valid = c.high >= 2 && c.high <= 14 && c.low >= 2 && c.low <= c.high;
    return valid ? kPct[hand_class_index(c)] : pct_of(c);
}

std::vector<HandClass> hand_score_order() {
    std::vector<HandClass> order = all_hand_classes();
    // Stable, so classes with equal scores keep their table order and the result is the same on
    // each run.
    std::stable_sort(order.begin(), order.end(),
                     [](HandClass a, HandClass b) { return hand_score(a) > hand_score(b); });
    return order;
}

// Any pair beats any unpaired hand: 22 scores 108, while AKs, the best of the rest, scores 26 + 35
// + 10 + 10 + 12 = 93.
double push_fold_score(HandClass c) {
    const double hi = c.high;
    const double lo = c.low;
    if (is_pair(c)) return 4.0 * hi + 100.0;
    double score = 2.0 * lo + 2.5 * hi;
    if (c.suited) score += 10.0;
    switch (c.high - c.low) {
    case 1: score += c.suited ? 10.0 : 8.0; break;
    case 2: score += 4.0; break;
    case 3: score += 1.0; break;
    default: break;
    }
    const bool ace = c.high == 14;
    if (c.suited && ace) score += 12.0;
    if (!c.suited && ace) score += 6.0;
    // Offsuit hands of two high cards without an ace lose points: KQo ends at 24 + 32.5 + 8 - 5 =
    // 59.5.
    if (!c.suited && !ace && c.low >= 10) score -= 5.0;
    return score;
}

double push_fold_score(Card a, Card b) {
    return push_fold_score(hand_class_of(a, b));
}

double push_fold_hand_pct(Card a, Card b) {
    // Aces give 0 and kings 6 / 1326, about 0.0045, as only aces score above them.
    return share_above(push_fold_score(a, b), [](HandClass o) { return push_fold_score(o); });
}

} // namespace poker
