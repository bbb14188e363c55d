/*
 * Turns a spot or line request into the board, ranges and tree settings that a game is built from,
 * or into the first refusal met. Both entry points follow the same path: cards, then ranges, then
 * the fixed size lists written out as text and parsed, then the settings, and last the hero's
 * combo, which needs the board and both ranges already in place. Numbers outside their bounds are
 * pulled inside them, while an unreadable flop, range or hero hand ends the work with an error.
 * Nothing but constants is shared between calls, so they do not depend on one another.
 */
#include "setup.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "trelvane/card.hpp"
#include "trelvane/range.hpp"

namespace gto {
namespace {

using trelvane::prefixed_error;
using trelvane::TreeSettings;
using trelvane::TreeStreet;

// The service's fixed size lists, in percent of the pot.
const std::vector<int> kTwoBets = {33, 75};
// Used for the turn and river when a spot starts on one of them, and for the later streets of
// every line; a spot starting on the flop keeps to the shorter list throughout.
const std::vector<int> kThreeBets = {33, 75, 125};
const std::vector<int> kDonk = {50};
constexpr const char* kOneRaise = "60%";
constexpr const char* kTwoRaises = "60%, 100%";

constexpr double kAddAllInThreshold = 1.5;
constexpr double kForceAllInThreshold = 0.15;
constexpr double kMergingThreshold = 0.1;
constexpr double kMaxRakeRate = 0.2;

// A NaN rate would make every payoff NaN; no rake is the only sound reading of it.
double limited_rake_rate(double rate) {
    if (std::isnan(rate)) return 0.0;
    return std::clamp(rate, 0.0, kMaxRakeRate);
}

// NaN is tested by name because it would slip past the comparison with zero. There is no upper
// bound, so an infinite cap passes through unchanged.
double limited_rake_cap(double cap) {
    return std::isnan(cap) || cap < 0.0 ? 0.0 : cap;
}

// The parsed size lists of the three streets.
struct StreetSizes {
    trelvane::StreetBetSizes flop, turn, river;
    trelvane::DonkSizes turn_donk, river_donk;
};

// The one place where both kinds of request get their settings, so the rake limits and the floors
// of 1 on pot, stack and minimum bet hold for either. A pot of 0 or -3, for example, becomes 1.
TreeSettings make_settings(const StreetSizes& sizes, double rake_rate, double rake_cap,
                           std::int32_t pot, std::int32_t stack, TreeStreet street,
                           std::int32_t min_bet) {
    TreeSettings s;
    // Both players always get the same lists.
    s.flop_bet_sizes = {sizes.flop, sizes.flop};
    s.turn_bet_sizes = {sizes.turn, sizes.turn};
    s.river_bet_sizes = {sizes.river, sizes.river};
    s.turn_donk_sizes = sizes.turn_donk;
    s.river_donk_sizes = sizes.river_donk;
    s.rake_rate = limited_rake_rate(rake_rate);
    s.rake_cap = limited_rake_cap(rake_cap);
    s.add_allin_threshold = kAddAllInThreshold;
    s.force_allin_threshold = kForceAllInThreshold;
    s.merging_threshold = kMergingThreshold;
    s.starting_pot = std::max<std::int32_t>(pot, 1);
    s.effective_stack = std::max<std::int32_t>(stack, 1);
    s.initial_street = street;
    s.min_bet = std::max<std::int32_t>(min_bet, 1);
    return s;
}

// Returns nullopt on success and the error otherwise, so callers test it the opposite way from a
// Result. The board is written only after both texts have parsed; index 0 is OOP and 1 is IP, the
// order by which the callers pick the hero's range.
std::optional<trelvane::Error> parse_ranges(std::string_view oop, std::string_view ip,
                                            trelvane::BoardSetup& board) {
    auto oop_weights = trelvane::parse_range(oop);
    if (!oop_weights) return prefixed_error("oop range: ", oop_weights);
    auto ip_weights = trelvane::parse_range(ip);
    if (!ip_weights) return prefixed_error("ip range: ", ip_weights);
    board.ranges = {*oop_weights, *ip_weights};
    return std::nullopt;
}

// The facing bet as a whole percent of the pot, within the sizes a tree may offer.
int facing_percent(double facing_bet) {
    // The bet arrives as a fraction of the pot: 0.5 gives 50, 0.05 is raised to 10 and 6.0 is cut
    // to 400. A NaN passes through the clamp, since every comparison with it is false.
    const double p = std::clamp(std::round(facing_bet * 100.0), 10.0, 400.0);
    // Converting NaN to int is undefined behaviour, so it is caught before the cast.
    return std::isnan(p) ? 0 : static_cast<int>(p);
}

// The cards as a bit set, one bit each, so that a clash with a hand is a single AND. A turn or
// river not yet dealt adds nothing.
trelvane::CardSet board_cards(const trelvane::BoardSetup& board) {
    trelvane::CardSet dead = 0;
    for (trelvane::CardId c : board.flop) dead |= trelvane::card_bit(c);
    for (trelvane::CardId c : {board.turn, board.river})
        if (c != trelvane::kNoCard) dead |= trelvane::card_bit(c);
    return dead;
}

// The line's turn and river texts as the replay will read them; a text that does not read
// as a card is refused there, later.
trelvane::CardSet line_cards(const LineRequest& request) {
    trelvane::CardSet dead = 0;
    for (const auto& text : {request.turn, request.river}) {
        if (!text) continue;
        const auto card = trelvane::card_from_text(trelvane::trim_unicode_space(*text));
        // Unreadable text adds no bit, so here it neither blocks a hand nor raises an error.
        if (card) dead |= trelvane::card_bit(*card);
    }
    return dead;
}

} // namespace

std::string not_in_range_text(std::string_view hero_hand) {
    return "hero hand " + std::string(hero_hand) + " not in the solved range";
}

Result<trelvane::HolePair> parse_hero_hand(std::string_view hero_hand) {
    const std::string hand = without_spaces(hero_hand);
    // The length check comes first so that both two-character slices below exist.
    if (hand.size() != 4)
        return trelvane::make_error("hole '" + hand + "' must be 4 chars like AhKh");
    const auto first = trelvane::card_from_text(std::string_view(hand).substr(0, 2));
    if (!first) return trelvane::make_error(first.error());
    const auto second = trelvane::card_from_text(std::string_view(hand).substr(2, 2));
    if (!second) return trelvane::make_error(second.error());
    // The lower card goes first, so "AhKh" and "KhAh" give the same pair. A card named twice also
    // gets through here; add_hero_combo refuses it.
    return trelvane::HolePair{std::min(*first, *second), std::max(*first, *second)};
}

trelvane::Status add_hero_combo(trelvane::RangeWeights& hero_range, std::string_view hero_hand,
                                trelvane::CardSet dead) {
    const auto pair = parse_hero_hand(hero_hand);
    if (!pair) return trelvane::make_error(pair.error());
    // Settled before the pair is used as an index, so only two different, unblocked cards reach
    // the table.
    if (pair->c1 == pair->c2 || (trelvane::card_set(*pair) & dead) != 0)
        return trelvane::make_error(not_in_range_text(hero_hand));
    float& weight = hero_range[trelvane::pair_index(*pair)];
    // A combo already in the range keeps its own weight, and the range stays untouched.
    if (weight > 0.0f) return trelvane::ok_status();
    float smallest = 0.0f;
    // Finds the lightest live combo, with 0 meaning none seen yet. With weights 1.0, 0.5 and 0.25,
    // where the 0.25 combo holds a dead card, the hero's combo gets 0.5. The negated test also
    // skips a NaN weight.
    for (std::size_t i = 0; i < trelvane::kNumPairs; ++i) {
        const float w = hero_range[i];
        if (!(w > 0.0f) || (trelvane::card_set(trelvane::pair_from_index(i)) & dead) != 0) continue;
        if (smallest == 0.0f || w < smallest) smallest = w;
    }
    weight = smallest;
    return trelvane::ok_status();
}

std::string without_spaces(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (c != ' ') out.push_back(c);
    return out;
}

std::string format_size_list(const std::vector<int>& percents, bool with_extra, int extra) {
    std::vector<int> sizes = percents;
    // The extra size must be clear of every entry, so near-duplicates do not widen the tree.
    // Against 33 and 75, an extra of 80 is only 5 from 75 and is dropped, while 90 is 15 away and
    // gives "33%, 75%, 90%".
    if (with_extra &&
        std::all_of(sizes.begin(), sizes.end(), [&](int s) { return std::abs(extra - s) > 6; }))
        sizes.push_back(extra);
    std::sort(sizes.begin(), sizes.end());
    std::string text;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        if (i > 0) text += ", ";
        text += std::to_string(sizes[i]) + "%";
    }
    return text;
}

// Refusals come in the order of the steps: board length, flop, turn, river, ranges, size lists,
// hero's hand. Moving a step changes which error a request with several faults reports.
Result<SolveSetup> prepare_spot(const SpotRequest& request) {
    const std::string board = without_spaces(request.board);
    const std::size_t cards = board.size() / 2;
    if (cards < 3 || cards > 5)
        return trelvane::make_error("board must be 3-5 cards, got '" + request.board + "'");

    SolveSetup setup;
    auto flop = trelvane::parse_flop(std::string_view(board).substr(0, 6));
    if (!flop) return prefixed_error("flop: ", flop);
    setup.board.flop = *flop;
    // Characters 6 and 7 hold the turn, and 8 and 9 the river, once the spaces are gone.
    if (board.size() > 7) {
        auto turn = trelvane::card_from_text(std::string_view(board).substr(6, 2));
        if (!turn) return prefixed_error("turn: ", turn);
        setup.board.turn = *turn;
    }
    if (board.size() >= 10) {
        auto river = trelvane::card_from_text(std::string_view(board).substr(8, 2));
        if (!river) return prefixed_error("river: ", river);
        setup.board.river = *river;
    }
    if (auto error = parse_ranges(request.oop_range, request.ip_range, setup.board)) return *error;

    const TreeStreet street = cards == 3   ? TreeStreet::Flop
                              : cards == 4 ? TreeStreet::Turn
                                           : TreeStreet::River;
    const bool facing = request.facing_bet.has_value();
    const int extra = facing ? facing_percent(*request.facing_bet) : 0;
    // The faced bet is offered only on the street where the solve starts, since that is where it
    // was made; the other streets keep their fixed lists.
    const auto offered = [&](TreeStreet s) { return facing && street == s; };
    // A flop start has two more streets to expand, so its turn and river get fewer bets and a
    // single raise size; a start on the turn or river uses the longer lists.
    const std::vector<int>& later_bets = street == TreeStreet::Flop ? kTwoBets : kThreeBets;
    const char* later_raises = street == TreeStreet::Flop ? kOneRaise : kTwoRaises;

    auto flop_sizes = trelvane::parse_street_sizes(
        format_size_list(kTwoBets, offered(TreeStreet::Flop), extra), kOneRaise);
    if (!flop_sizes) return prefixed_error("flop bet sizes: ", flop_sizes);
    auto turn_sizes = trelvane::parse_street_sizes(
        format_size_list(later_bets, offered(TreeStreet::Turn), extra), later_raises);
    if (!turn_sizes) return prefixed_error("turn bet sizes: ", turn_sizes);
    auto river_sizes = trelvane::parse_street_sizes(
        format_size_list(later_bets, offered(TreeStreet::River), extra), later_raises);
    if (!river_sizes) return prefixed_error("river bet sizes: ", river_sizes);
    // Donk lists take the faced size by the same rule: a turn spot facing 0.9 gets "50%, 90%" for
    // the turn and "50%" for the river. On a flop start neither list gains it.
    auto turn_donk =
        trelvane::parse_donk_sizes(format_size_list(kDonk, offered(TreeStreet::Turn), extra));
    if (!turn_donk) return prefixed_error("turn donk sizes: ", turn_donk);
    auto river_donk =
        trelvane::parse_donk_sizes(format_size_list(kDonk, offered(TreeStreet::River), extra));
    if (!river_donk) return prefixed_error("river donk sizes: ", river_donk);

    setup.settings = make_settings(
        {*flop_sizes, *turn_sizes, *river_sizes, *turn_donk, *river_donk}, request.rake_rate,
        request.rake_cap, request.starting_pot, request.effective_stack, street, request.min_bet);
    // Runs after the ranges and board are filled, because it edits the hero's range in place and
    // blocks against those cards.
    if (trelvane::Status hero = add_hero_combo(setup.board.ranges[request.hero_is_oop ? 0 : 1],
                                               request.hero_hand, board_cards(setup.board));
        !hero)
        return trelvane::make_error(hero.error());
    return setup;
}

// The tree always starts on the flop, whatever turn and river the request names; those cards serve
// here only to block hero hands. No faced bet is added to any list, hence the false and 0 passed
// below.
Result<SolveSetup> prepare_line(const LineRequest& request) {
    const std::string flop_text = without_spaces(request.flop);
    if (flop_text.size() != 6)
        return trelvane::make_error("flop must be 3 cards like Td9d6h, got '" + request.flop + "'");
    SolveSetup setup;
    auto flop = trelvane::parse_flop(flop_text);
    if (!flop) return prefixed_error("flop: ", flop);
    setup.board.flop = *flop;
    if (auto error = parse_ranges(request.oop_range, request.ip_range, setup.board)) return *error;

    auto flop_sizes = trelvane::parse_street_sizes(format_size_list(kTwoBets, false, 0), kOneRaise);
    if (!flop_sizes) return prefixed_error("flop bet: ", flop_sizes);
    auto later_sizes =
        trelvane::parse_street_sizes(format_size_list(kThreeBets, false, 0), kTwoRaises);
    if (!later_sizes) return prefixed_error("turn/river bet: ", later_sizes);
    auto donk = trelvane::parse_donk_sizes(format_size_list(kDonk, false, 0));
    if (!donk) return prefixed_error("donk: ", donk);

    // Turn and river share one parsed list, and likewise one donk list.
    setup.settings = make_settings({*flop_sizes, *later_sizes, *later_sizes, *donk, *donk},
                                   request.rake_rate, request.rake_cap, request.flop_pot,
                                   request.effective_stack, TreeStreet::Flop, request.min_bet);
    // The line's later cards count as dead too, so a hand holding the coming turn or river is
    // refused now rather than after the solve, and combos holding them are passed over when the
    // smallest weight is sought.
    if (trelvane::Status hero =
            add_hero_combo(setup.board.ranges[request.hero_is_oop ? 0 : 1], request.hero_hand,
                           board_cards(setup.board) | line_cards(request));
        !hero)
        return trelvane::make_error(hero.error());
    return setup;
}

} // namespace gto
