// The end of a betting round, the later streets, the run-out and the showdown with side pots.
#include "poker/engine/game.hpp"

#include <algorithm>
#include <utility>

namespace poker {

namespace {

// Moves a hand on once a round of betting is over and pays it out. end_betting_round clears the
// per-street state, then deals street after street until at least two seats can bet or the river
// is behind it, when showdown runs. showdown cuts the commitments into layers, finds each layer's
// winners from the hand values and has award_pot add the chips to their stacks. Board cards come
// off the back of the deck, and none are discarded between streets.
void deal_board(Game& g, std::size_t count) {
    for (std::size_t i = 0; i < count && !g.deck.empty(); ++i) {
        g.board.push_back(g.deck.back());
        g.deck.pop_back();
    }
}

HandValue seat_value(const Game& g, std::size_t seat) {
    const auto cards = seat_cards(g, seat);
    return evaluate_cards(cards).value;
}

// Values are looked up by seat number, not by position in seats, so the vector needs an entry for
// every seat at the table.
std::vector<std::size_t> best_of(std::span<const std::size_t> seats,
                                 const std::vector<HandValue>& values) {
    HandValue best = 0;
    for (std::size_t s : seats) best = std::max(best, values[s]);
    std::vector<std::size_t> winners;
    for (std::size_t s : seats)
        if (values[s] == best) winners.push_back(s);
    return winners;
}

void showdown(Game& g) {
    g.street = Street::Showdown;
    const std::size_t n = g.seats.size();
    std::vector<HandValue> values(n, 0);
    for (const Seat& s : g.seats)
        if (in_hand(s)) values[s.seat] = seat_value(g, s.seat);

    // Folded seats' commitments are included, as their chips are part of the pots. Totals of 100,
    // 300 and 300 give a layer of 100 × 3 = 300 and one of 200 × 2 = 400.
    std::vector<Chips> levels = copy_commit_levels(g);
    std::sort(levels.begin(), levels.end());
    levels.erase(std::unique(levels.begin(), levels.end()), levels.end());

    std::vector<Pot> pots;
    Chips carry = 0;
    Chips previous = 0;
    for (Chips level : levels) {
        const auto reached = std::count_if(g.seats.begin(), g.seats.end(), [&](const Seat& s) {
            return s.committed_total >= level;
        });
        const Chips layer = carry + (level - previous) * static_cast<Chips>(reached);
        previous = level;
        auto eligible = eligible_seats(g, level);
        if (eligible.empty()) {
            // No higher level can have an eligible seat either, so these chips gather until the
            // loop ends and join the last pot, if there is one: with live seats at 100 and a
            // folded one at 150, the extra 50 goes there.
            carry = layer;
            continue;
        }
        auto winners = best_of(eligible, values);
        award_pot(g, layer, winners);
        pots.push_back(Pot{layer, std::move(eligible), std::move(winners)});
        carry = 0;
    }
    if (carry > 0) {
        if (!pots.empty()) {
            pots.back().amount += carry;
            award_pot(g, carry, pots.back().winners);
        } else {
            // Every level was reached only by folded seats (possible without blinds, when the
            // big blind folds its ante): the seats still in the hand contest it rather than
            // the chips vanishing.
            auto eligible = live_seats(g);
            auto winners = best_of(eligible, values);
            award_pot(g, carry, winners);
            pots.push_back(Pot{carry, std::move(eligible), std::move(winners)});
        }
    }
    g.pots = std::move(pots);
    g.street = Street::Complete;
    g.to_act.reset();
}

} // namespace

void end_betting_round(Game& game) {
    for (Seat& s : game.seats) {
        s.committed_street = 0;
        s.acted = false;
    }
    game.current_bet = 0;
    // A straddle doubles the minimum raise before the flop only.
    game.min_raise = game.config.big_blind;
    game.aggressor.reset();
    game.to_act.reset();

    const std::size_t n = game.seats.size();
    for (;;) {
        switch (game.street) {
        case Street::Preflop:
            deal_board(game, 3);
            game.street = Street::Flop;
            break;
        case Street::Flop:
            deal_board(game, 1);
            game.street = Street::Turn;
            break;
        case Street::Turn:
            deal_board(game, 1);
            game.street = Street::River;
            break;
        case Street::River: showdown(game); return;
        case Street::Showdown:
        case Street::Complete: return;
        }
        const auto able = std::count_if(game.seats.begin(), game.seats.end(), can_act);
        if (able >= 2) {
            for (std::size_t step = 1; step <= n; ++step) {
                // Later streets open with the first able seat after the button, and the button
                // itself comes last.
                const std::size_t i = (game.button + step) % n;
                if (can_act(game.seats[i])) {
                    game.to_act = i;
                    return;
                }
            }
        }
        // Fewer than two seats can bet: run the board out without further betting.
    }
}

void award_pot(Game& game, Chips amount, std::span<const std::size_t> winners) {
    if (amount == 0 || winners.empty()) return;
    const std::size_t n = game.seats.size();
    const Chips k = winners.size();
    for (std::size_t w : winners) game.seats[w].stack += amount / k;
    Chips odd = amount % k;
    if (odd == 0) return;
    std::vector<std::size_t> order(winners.begin(), winners.end());
    // Counts seats from the one after the button; n is added first so the unsigned subtraction
    // cannot wrap. With six seats and the button on 4, seat 5 gives 0 and seat 4 gives 5.
    const auto clockwise = [&](std::size_t s) { return (s + n - game.button - 1) % n; };
    std::sort(order.begin(), order.end(),
              [&](std::size_t a, std::size_t b) { return clockwise(a) < clockwise(b); });
    // The remainder is smaller than the number of winners, so no seat gets two odd chips: 100
    // among three pays 33 each and one more to the first in order.
    for (std::size_t i = 0; odd > 0; ++i, --odd) game.seats[order[i]].stack += 1;
}

// The list is unsorted and may hold duplicates; showdown sorts and trims it before use.
std::vector<Chips> copy_commit_levels(const Game& game) {
    std::vector<Chips> levels;
    for (const Seat& s : game.seats)
        if (s.committed_total > 0) levels.push_back(s.committed_total);
    return levels;
}

std::vector<std::size_t> eligible_seats(const Game& game, Chips level) {
    std::vector<std::size_t> out;
    for (const Seat& s : game.seats)
        if (in_hand(s) && s.committed_total >= level) out.push_back(s.seat);
    return out;
}

// The cards are evaluated anew for each seat, and best is taken as given: a value that no listed
// seat holds yields an empty list.
std::vector<std::size_t> showdown_winners(const Game& game, std::span<const std::size_t> seats,
                                          HandValue best) {
    std::vector<std::size_t> out;
    for (std::size_t s : seats)
        if (seat_value(game, s) == best) out.push_back(s);
    return out;
}

std::optional<std::size_t>
find_seat_with_value(const Game& game, std::span<const std::size_t> seats, HandValue value) {
    for (std::size_t s : seats)
        if (seat_value(game, s) == value) return s;
    return std::nullopt;
}

} // namespace poker
