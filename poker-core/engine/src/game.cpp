// The deal: seats, forced bets, hole cards and the first seat to act.
#include "poker/engine/game.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <utility>

namespace poker {

namespace {

// Turns stacks, a button and an ordered deck into a hand ready for its first decision, and answers
// questions about a hand later on. deal_new_hand shuffles and passes on to new_game, which posts
// the forced bets before it works out the bet to match, then deals, then looks for a seat to act.
// If none has a decision, end_betting_round takes over at once. The queries read the seats'
// commitments, which stay in place after the pot is paid, so the pot can still be worked out from
// them.
constexpr std::array<std::string_view, 6> kStreetNames = {"Preflop", "Flop",     "Turn",
                                                          "River",   "Showdown", "Complete"};
constexpr std::array<std::string_view, 8> kActionErrorNames = {
    "NotYourTurn",   "HandComplete",  "CannotCheck", "CannotCall",
    "RaiseTooSmall", "RaiseTooLarge", "NotARaise",   "BettingNotReopened"};

// The first seat in the hand after `s`, wrapping round and reaching `s` itself last.
std::size_t next_in_hand(const std::vector<Seat>& seats, std::size_t s) {
    const std::size_t n = seats.size();
    for (std::size_t step = 1; step <= n; ++step) {
        const std::size_t i = (s + step) % n;
        if (in_hand(seats[i])) return i;
    }
    return s;
}

// Moves up to `amount` from the stack into the commitments; a seat left with nothing is all-in.
void post_forced(Seat& seat, Chips amount, bool counts_on_street) {
    const Chips paid = std::min(seat.stack, amount);
    // Tested before the chips move; a stack of exactly the amount also ends up all-in.
    if (seat.stack <= amount) seat.status = SeatStatus::AllIn;
    seat.stack -= paid;
    seat.committed_total += paid;
    // The ante passes false here: it goes into the pot but does not reduce what the seat owes to
    // match the bet.
    if (counts_on_street) seat.committed_street += paid;
}

// Only a seat that can still act has a decision, and a lone such seat only while it owes chips:
// betting against nobody is no decision.
std::optional<std::size_t> first_to_act_preflop(const Game& g, std::size_t after) {
    const std::size_t n = g.seats.size();
    const auto able = std::count_if(g.seats.begin(), g.seats.end(), can_act);
    for (std::size_t step = 1; step <= n; ++step) {
        const Seat& s = g.seats[(after + step) % n];
        // A lone able seat that already matches the bet gets no turn, while a small blind facing a
        // larger all-in big blind must still call or fold.
        if (can_act(s) && (able >= 2 || s.committed_street < g.current_bet)) return s.seat;
    }
    return std::nullopt;
}

} // namespace

Chips round_chips(double x) {
    // Written as a negated comparison so that NaN also gives 0.
    if (!(x > 0.0)) return 0;
    const double r = std::round(x);
    // Must come before the cast, since converting a double too large for the integer type is
    // undefined.
    if (r >= 0x1p64) return std::numeric_limits<Chips>::max();
    return static_cast<Chips>(r);
}

std::string_view street_name(Street s) {
    return kStreetNames[static_cast<std::size_t>(s)];
}

std::string_view action_error_name(ActionError e) {
    return kActionErrorNames[static_cast<std::size_t>(e)];
}

Game new_game(const TableConfig& config, std::size_t button, std::vector<Chips> stacks, Deck deck) {
    const std::size_t n = stacks.size();
    if (button >= n)
        throw std::invalid_argument("new_game: button " + std::to_string(button) +
                                    " is not a seat of a " + std::to_string(n) + "-seat table");
    const auto k = static_cast<std::size_t>(
        std::count_if(stacks.begin(), stacks.end(), [](Chips c) { return c > 0; }));
    if (k < 2) throw std::invalid_argument("new_game: fewer than two seats hold chips");
    // Only the hole cards are required here; deal_board stops quietly if the deck runs out later.
    if (deck.size() < 2 * k)
        throw std::invalid_argument("new_game: the deck holds " + std::to_string(deck.size()) +
                                    " cards, too few for " + std::to_string(k) +
                                    " seats' hole cards");

    Game g;
    g.config = config;
    g.button = button;
    g.seats.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        Seat& s = g.seats[i];
        s.seat = i;
        s.stack = stacks[i];
        s.status = stacks[i] == 0 ? SeatStatus::SittingOut : SeatStatus::Active;
    }
    g.board.reserve(5);
    g.preflop_tags.assign(n, preflop_tag::None);

    // Heads-up the big blind is the seat after the button and the small blind the other one:
    // the button itself when it holds chips, never a seat that sits out.
    std::size_t sb = 0;
    std::size_t bb = 0;
    if (k == 2) {
        bb = next_in_hand(g.seats, button);
        sb = next_in_hand(g.seats, bb);
    } else {
        sb = next_in_hand(g.seats, button);
        bb = next_in_hand(g.seats, sb);
    }

    // The ante is taken before the blind, so a short stack covers the ante first: 150 chips
    // against an ante of 100 and a blind of 100 leave 50 for the blind.
    if (config.ante > 0) post_forced(g.seats[bb], config.ante, false);
    post_forced(g.seats[sb], config.small_blind, true);
    // A big blind emptied by the ante posts nothing and stays all-in.
    if (g.seats[bb].status == SeatStatus::Active) post_forced(g.seats[bb], config.big_blind, true);

    if (config.straddle && k >= 3) {
        const std::size_t st = next_in_hand(g.seats, bb);
        if (st != sb && st != bb) {
            post_forced(g.seats[st], 2 * config.big_blind, true);
            g.straddle_posted = true;
            g.straddle_seat = st;
        }
    }

    g.preflop_tags[sb] = preflop_tag::Posted;
    g.preflop_tags[bb] = preflop_tag::Posted;
    if (g.straddle_posted) g.preflop_tags[g.straddle_seat] = preflop_tag::Posted;

    for (const Seat& s : g.seats) g.current_bet = std::max(g.current_bet, s.committed_street);
    g.min_raise = g.straddle_posted ? config.big_blind * 2 : config.big_blind;
    // The last forced bettor stands as aggressor, so the search for the first seat to act starts
    // after it and reaches it last.
    g.aggressor = g.straddle_posted ? g.straddle_seat : bb;
    g.bb_seat = bb;

    for (Seat& s : g.seats) {
        if (!in_hand(s)) continue;
        // Cards come off the back of the deck, two at a time in seat order; a prepared deck must
        // be laid out to suit.
        const Card first = deck.back();
        deck.pop_back();
        const Card second = deck.back();
        deck.pop_back();
        s.hole = HoleCards{first, second};
    }
    g.deck = std::move(deck);

    g.to_act = first_to_act_preflop(g, *g.aggressor);
    // The forced bets can leave nobody with a decision; the board is then run out and the hand
    // settled before returning.
    if (!g.to_act) end_betting_round(g);
    return g;
}

Game deal_new_hand(const TableConfig& config, std::size_t button, std::vector<Chips> stacks,
                   Rng& rng) {
    Deck deck = new_deck();
    shuffle(rng, std::span<Card>(deck));
    return new_game(config, button, std::move(stacks), std::move(deck));
}

std::vector<Card> seat_cards(const Game& game, std::size_t seat) {
    if (seat >= game.seats.size())
        throw std::out_of_range("seat_cards: seat " + std::to_string(seat) +
                                " is not a seat of the table");
    std::vector<Card> cards;
    cards.reserve(game.board.size() + 2);
    cards.assign(game.board.begin(), game.board.end());
    if (const auto& hole = game.seats[seat].hole)
        cards.insert(cards.end(), hole->begin(), hole->end());
    return cards;
}

Chips total_pot(const Game& game) {
    Chips sum = 0;
    for (const Seat& s : game.seats) sum += s.committed_total;
    return sum;
}

std::optional<UncalledBet> uncalled_bet(const Game& game) {
    const Seat* top = nullptr;
    Chips second = 0;
    for (const Seat& s : game.seats) {
        // The strict comparison keeps the first of equal commitments as top and makes the next one
        // second, so a matched bet leaves nothing uncalled. Totals of 100, 300 and 200 give 100
        // back to the second seat.
        if (!top || s.committed_total > top->committed_total) {
            if (top) second = top->committed_total;
            top = &s;
        } else {
            second = std::max(second, s.committed_total);
        }
    }
    if (!top || !in_hand(*top) || top->committed_total <= second) return std::nullopt;
    return UncalledBet{top->seat, top->committed_total - second};
}

ShownTable shown_table(const Game& game) {
    ShownTable t{game.seats, game.pots, total_pot(game)};
    const auto uncalled = game.street == Street::Complete ? uncalled_bet(game) : std::nullopt;
    if (!uncalled) return t;
    Seat& s = t.seats[uncalled->seat];
    s.committed_total -= uncalled->amount;
    // The street's commitment is already zero when the hand ended in a showdown, so the
    // subtraction is capped.
    s.committed_street -= std::min(s.committed_street, uncalled->amount);
    // Settlement has already put the uncalled chips back in the stack, so the seat is no longer
    // shown as all-in.
    if (s.status == SeatStatus::AllIn && s.stack > 0) s.status = SeatStatus::Active;
    t.pot -= uncalled->amount;
    // The top layer is the uncalled seat's alone; the last pot is the one that paid it back.
    if (!t.pots.empty() && t.pots.back().eligible == std::vector<std::size_t>{uncalled->seat}) {
        Pot& back = t.pots.back();
        // A hand won by folds has a single pot that also holds matched chips: 400 with 200
        // uncalled stays as 200. Only a pot emptied this way is dropped.
        back.amount -= std::min(back.amount, uncalled->amount);
        if (back.amount == 0) t.pots.pop_back();
    }
    return t;
}

std::vector<std::size_t> live_seats(const Game& game) {
    std::vector<std::size_t> out;
    for (const Seat& s : game.seats)
        if (in_hand(s)) out.push_back(s.seat);
    return out;
}

} // namespace poker
