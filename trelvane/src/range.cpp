/*
 * Turns range text such as "AKs,TT+:0.5" into one weight per two-card combination, and lists the
 * weighted combinations that avoid a set of dead cards. Parsing normalises the text, splits it at
 * commas and matches each piece against a regular expression, which decides between the single,
 * plus and dash forms. Each form expands into hand specs, and each spec into indices of the weight
 * array. Bad input comes back as an error value and ends the parse, while exceptions mark a broken
 * assumption between the patterns and the code.
 */
#include "trelvane/range.hpp"

#include <charconv>
#include <memory>
#include <re2/re2.h>
#include <stdexcept>
#include <string>

namespace trelvane {

namespace {

// Unicode White_Space, spelled out because RE2's \s covers only ASCII.
#define TRELVANE_SPACE                                                                             \
    "[\\t-\\r \\x{85}\\x{A0}\\x{1680}\\x{2000}-\\x{200A}\\x{2028}\\x{2029}\\x{202F}\\x{205F}"      \
    "\\x{3000}]"

// Checks only the shape: two ranks with an optional suitedness, or two full cards. "KAs" and "AAs"
// match here and are refused later, by parse_hand_spec.
constexpr std::string_view kHandPattern =
    "(?:(?:[AaKkQqJjTt2-9]{2}[os]?)|(?:(?:[AaKkQqJjTt2-9][cdhs]){2}))";
// Admits "0.", ".5" and also "1.5", so the upper bound is left to apply_piece. The inner
// parentheses capture, which adds a group to the element pattern.
constexpr std::string_view kWeightPattern = "(?:(?:[01](\\.\\d*)?)|(?:\\.\\d+))";

struct RangePatterns {
    RE2 separator{TRELVANE_SPACE "*([-:,])" TRELVANE_SPACE "*"};
    // The plus and the dash are alternatives, so a piece such as "QQ+-TT" does not match.
    RE2 element{"^(?P<range>" + std::string(kHandPattern) + "(?:\\+|(?:-" +
                std::string(kHandPattern) + "))?)(?::(?P<weight>" + std::string(kWeightPattern) +
                "))?$"};
    int range_group = 0;
    int weight_group = 0;

    RangePatterns() {
        if (!separator.ok() || !element.ok())
            throw std::logic_error("range pattern does not compile");
        range_group = element.NamedCapturingGroups().at("range");
        weight_group = element.NamedCapturingGroups().at("weight");
    }
};

#undef TRELVANE_SPACE

// Compiled on first use (thread-safe) and shared by every parse.
const RangePatterns& patterns() {
    static const RangePatterns compiled;
    return compiled;
}

HandSpec with_ranks(HandSpec spec, int rank1, int rank2) {
    spec.rank1 = rank1;
    spec.rank2 = rank2;
    return spec;
}

// Assigns the weight instead of adding it, so the last write to a combination wins.
void apply_weight(RangeWeights& weights, const HandSpec& spec, float weight) {
    for (const std::size_t index : hand_spec_combos(spec)) weights[index] = weight;
}

// Length tells the forms apart once the pattern has matched: "AhKh" has four characters, "AK" and
// "AKs" two or three.
Result<HandSpec> parse_element(std::string_view text) {
    return text.size() == 4 ? parse_specific_hand(text) : parse_hand_spec(text);
}

Status apply_range_element(RangeWeights& weights, std::string_view element, float weight) {
    const Result<HandSpec> spec = parse_element(element);
    if (!spec) return Error{spec.error()};
    apply_weight(weights, *spec, weight);
    return ok_status();
}

// Expects the element without its "+". Suits or suitedness carry over to each hand of the
// expansion.
Status apply_range_plus(RangeWeights& weights, std::string_view element, float weight) {
    const Result<HandSpec> parsed = parse_element(element);
    if (!parsed) return Error{parsed.error()};
    const HandSpec& spec = *parsed;
    const int gap = spec.rank1 - spec.rank2;
    // With a gap of two or more the first rank stays and the second climbs to just below it:
    // "QTs+" gives QTs and QJs.
    if (gap > 1) {
        for (int k = spec.rank2; k < spec.rank1; ++k)
            apply_weight(weights, with_ranks(spec, spec.rank1, k), weight);
    } else {
        // Pairs and neighbouring ranks climb together, keeping their gap, up to the highest rank:
        // "QQ+" gives QQ, KK and AA, and "QJ+" gives QJ, KQ and AK.
        for (int j = spec.rank1; j < kNumRanks; ++j)
            apply_weight(weights, with_ranks(spec, j, j - gap), weight);
    }
    return ok_status();
}

// Both ends count, and the higher hand must come first. The checks run before any weight is
// written.
Status apply_range_dash(RangeWeights& weights, std::string_view range, float weight) {
    const std::size_t dash = range.find('-');
    const Result<HandSpec> parsed_a = parse_element(range.substr(0, dash));
    if (!parsed_a) return Error{parsed_a.error()};
    const Result<HandSpec> parsed_b = parse_element(range.substr(dash + 1));
    if (!parsed_b) return Error{parsed_b.error()};
    const HandSpec& a = *parsed_a;
    const HandSpec& b = *parsed_b;
    const std::string text(range);
    if (a.kind != b.kind ||
        (a.kind == Suitedness::Specific && (a.suit1 != b.suit1 || a.suit2 != b.suit2)))
        return make_error("Suitedness does not match: " + text);
    const int gap = a.rank1 - a.rank2;
    // Equal gaps move both ranks: "JTs-87s" covers 87s, 98s, T9s and JTs. Two identical ends land
    // here too and are refused, as the order must strictly descend.
    if (gap == b.rank1 - b.rank2) {
        if (b.rank1 >= a.rank1) return make_error("Range must be in descending order: " + text);
        for (int k = b.rank1; k <= a.rank1; ++k)
            apply_weight(weights, with_ranks(a, k, k - gap), weight);
    } else if (a.rank1 == b.rank1) {
        if (b.rank2 >= a.rank2) return make_error("Range must be in descending order: " + text);
        for (int k = b.rank2; k <= a.rank2; ++k)
            apply_weight(weights, with_ranks(a, a.rank1, k), weight);
    } else {
        return make_error("Invalid range: " + text);
    }
    return ok_status();
}

Status apply_piece(RangeWeights& weights, std::string_view piece) {
    const RangePatterns& re = patterns();
    // Holds the whole match plus the pattern's three capturing groups: the range, the weight and
    // the weight's fraction.
    std::array<re2::StringPiece, 4> groups;
    // Spelled out: newer RE2 takes Abseil's string_view, which Debian's Abseil does not make
    // the standard one.
    const re2::StringPiece text(piece.data(), piece.size());
    if (!re.element.Match(text, 0, text.size(), RE2::ANCHOR_BOTH, groups.data(),
                          static_cast<int>(groups.size())))
        return make_error("Failed to parse range: " + std::string(piece));
    float weight = 1.0f;
    const re2::StringPiece weight_text = groups[re.weight_group];
    // A null pointer means the optional weight was not in the text, and the piece keeps the full
    // weight of 1.
    if (weight_text.data() != nullptr) {
        const auto [end, ec] =
            std::from_chars(weight_text.data(), weight_text.data() + weight_text.size(), weight);
        if (end != weight_text.data() + weight_text.size() ||
            (ec != std::errc{} && ec != std::errc::result_out_of_range))
            throw std::logic_error("range weight is not a number: " + std::string(weight_text));
        // The pattern keeps weights below 2, so out of range means too small for a float:
        // it rounds to 0.
        if (ec == std::errc::result_out_of_range) weight = 0.0f;
        if (weight < 0.0f || weight > 1.0f)
            return make_error("Invalid weight: " + shortest_decimal(weight));
    }
    const std::string_view range(groups[re.range_group].data(), groups[re.range_group].size());
    if (range.find('-') != std::string_view::npos) return apply_range_dash(weights, range, weight);
    // The pattern allows "+" only as the last character of the range, so dropping one character
    // removes exactly it.
    if (range.find('+') != std::string_view::npos)
        return apply_range_plus(weights, range.substr(0, range.size() - 1), weight);
    return apply_range_element(weights, range, weight);
}

} // namespace

// Takes two ranks and then treats whatever is left as the suitedness; nothing left means suited
// and offsuit alike.
Result<HandSpec> parse_hand_spec(std::string_view text) {
    std::string_view cursor = text;
    const std::string_view first = next_utf8_char(cursor);
    const std::string_view second = next_utf8_char(cursor);
    if (second.empty()) return make_error("Unexpected end");
    const Result<int> rank1 = parse_rank(first);
    if (!rank1) return Error{rank1.error()};
    const Result<int> rank2 = parse_rank(second);
    if (!rank2) return Error{rank2.error()};
    HandSpec spec{*rank1, *rank2, Suitedness::Any, 0, 0};
    if (!cursor.empty()) {
        if (cursor == "s")
            spec.kind = Suitedness::Suited;
        else if (cursor == "o")
            spec.kind = Suitedness::Offsuit;
        else
            return make_error("Invalid suitedness: " + std::string(text));
    }
    // Range expansion relies on this order: it keeps the gap between the ranks from going
    // negative.
    if (spec.rank1 < spec.rank2)
        return make_error("The first rank must be equal or higher than the second rank: " +
                          std::string(text));
    if (spec.rank1 == spec.rank2 && spec.kind != Suitedness::Any)
        return make_error("A pair with suitedness is not allowed: " + std::string(text));
    return spec;
}

Result<HandSpec> parse_specific_hand(std::string_view text) {
    std::string_view cursor = text;
    const Result<CardId> first = parse_card(cursor);
    if (!first) return Error{first.error()};
    const Result<CardId> second = parse_card(cursor);
    if (!second) return Error{second.error()};
    const HandSpec spec{card_rank(*first), card_rank(*second), Suitedness::Specific,
                        card_suit(*first), card_suit(*second)};
    if (spec.rank1 < spec.rank2)
        return make_error("The first rank must be equal or higher than the second rank: " +
                          std::string(text));
    // Two cards of one rank pass the order check above, so the same card given twice has to be
    // caught separately.
    if (*first == *second)
        return make_error("Duplicate cards are not allowed: " + std::string(text));
    return spec;
}

// With four suits, a specific hand yields 1 combination, a pair 6, a suited hand 4, an offsuit
// hand 12 and an unpaired hand of either kind 16.
std::vector<std::size_t> hand_spec_combos(const HandSpec& spec) {
    const auto card = [](int rank, int suit) { return make_card(rank, suit); };
    std::vector<std::size_t> combos;
    if (spec.kind == Suitedness::Specific) {
        combos.push_back(pair_index(card(spec.rank1, spec.suit1), card(spec.rank2, spec.suit2)));
        return combos;
    }
    if (spec.rank1 == spec.rank2) {
        if (spec.kind != Suitedness::Any) throw std::logic_error("invalid suitedness with a pair");
        // The second suit starts above the first, so each pair of suits is listed once and no card
        // meets itself.
        for (int s1 = 0; s1 < kNumSuits; ++s1)
            for (int s2 = s1 + 1; s2 < kNumSuits; ++s2)
                combos.push_back(pair_index(card(spec.rank1, s1), card(spec.rank1, s2)));
        return combos;
    }
    for (int s1 = 0; s1 < kNumSuits; ++s1)
        for (int s2 = 0; s2 < kNumSuits; ++s2) {
            const bool suited = s1 == s2;
            if ((spec.kind == Suitedness::Suited && !suited) ||
                (spec.kind == Suitedness::Offsuit && suited))
                continue;
            combos.push_back(pair_index(card(spec.rank1, s1), card(spec.rank2, s2)));
        }
    return combos;
}

Result<RangeWeights> parse_range(std::string_view text) {
    std::string normalised(text);
    // Removes white space around separators only: "AA : 0.5 , KK" becomes "AA:0.5,KK", while "A A"
    // keeps its space and fails to match later.
    RE2::GlobalReplace(&normalised, patterns().separator, "\\1");
    const std::string_view trimmed = trim_unicode_space(normalised);

    // The pieces are views into `normalised`, which must stay unchanged until they have been
    // applied.
    std::vector<std::string_view> pieces;
    for (std::size_t start = 0;;) {
        const std::size_t comma = trimmed.find(',', start);
        pieces.push_back(trimmed.substr(start, comma - start));
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    // Drops the empty piece after a trailing comma, or the only piece of an empty text, which then
    // gives all-zero weights. An empty piece elsewhere, as in "AA,,KK", stays and is an error.
    if (pieces.back().empty()) pieces.pop_back();

    RangeWeights weights{};
    // Last piece first, so that an earlier piece overwrites a later one.
    for (auto piece = pieces.rbegin(); piece != pieces.rend(); ++piece) {
        // For "AA:0.5,TT+" the second piece sets AA to 1 and the first then lowers it to 0.5. With
        // several bad pieces, the error returned is that of the last one in the text.
        const Status status = apply_piece(weights, *piece);
        if (!status) return Error{status.error()};
    }
    return weights;
}

// Hands and weights are filled in step, so position i of one belongs to position i of the other,
// in ascending pair index. A hand is left out if its weight is 0 or it shares a card with `dead`.
PrivateHands build_private_hands(const RangeWeights& weights, CardSet dead) {
    PrivateHands result;
    for (std::size_t index = 0; index < kNumPairs; ++index) {
        const HolePair pair = pair_from_index(index);
        if (weights[index] > 0.0f && (card_set(pair) & dead) == 0) {
            result.hands.push_back(pair);
            result.weights.push_back(weights[index]);
        }
    }
    return result;
}

} // namespace trelvane
