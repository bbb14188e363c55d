// Betting: legal actions, checking and applying one action, the per-hand action records.
#include "poker/engine/game.hpp"

#include <algorithm>

namespace poker {

namespace {

// Carries a hand from one decision to the next. apply_action has refusal check the action before
// anything changes, moves the chips, records the action, then gives the pot to the last seat left,
// passes the turn through next_to_act or hands over to end_betting_round. The turn depends on two
// things kept in step: each seat's acted flag and its street commitment against current_bet.
// legal_actions describes the choices to a caller without changing the game.
constexpr double kMaxRatio = 4.0;
constexpr double kMaxRaiseRatio = 8.0;

void put_in(Seat& seat, Chips amount) {
    seat.stack -= amount;
    seat.committed_street += amount;
    seat.committed_total += amount;
}

// The pot must not be 0. A bet of 500 into 100 is kept as 4.0 under the lower cap.
double capped_ratio(Chips size, Chips pot, double cap) {
    return std::min(static_cast<double>(size) / static_cast<double>(pot), cap);
}

// The first seat after `actor` (the actor itself last) that can act and still owes a decision.
std::optional<std::size_t> next_to_act(const Game& g, std::size_t actor) {
    const std::size_t n = g.seats.size();
    for (std::size_t step = 1; step <= n; ++step) {
        const Seat& s = g.seats[(actor + step) % n];
        // A short all-in raise leaves acted set but lifts current_bet, so a seat that has acted
        // still gets a turn to call or fold.
        if (can_act(s) && (!s.acted || s.committed_street < g.current_bet)) return s.seat;
    }
    return std::nullopt;
}

std::optional<ActionError> refusal(const Game& g, const Seat& s, Action a) {
    switch (a.kind) {
    case ActionKind::Fold: return std::nullopt;
    case ActionKind::Check:
        if (g.current_bet > s.committed_street) return ActionError::CannotCheck;
        return std::nullopt;
    case ActionKind::Call:
        if (g.current_bet <= s.committed_street) return ActionError::CannotCall;
        return std::nullopt;
    case ActionKind::Bet:
    case ActionKind::Raise: {
        const Chips all_in_to = s.stack + s.committed_street;
        // With everybody else all in, nobody could call a raise: the betting is closed.
        if (s.acted || !raise_answerable(g, s.seat)) return ActionError::BettingNotReopened;
        if (a.to <= g.current_bet) return ActionError::NotARaise;
        if (a.to > all_in_to) return ActionError::RaiseTooLarge;
        // With a bet of 100 and a minimum raise of 100, a raise to 150 passes only if 150 is all
        // the seat can reach.
        if (a.to < g.current_bet + g.min_raise && a.to != all_in_to)
            return ActionError::RaiseTooSmall;
        return std::nullopt;
    }
    }
    return std::nullopt;
}

void tag_preflop(Game& g, std::size_t actor, Action a, std::uint32_t raises_before) {
    PreflopTag& tag = g.preflop_tags[actor];
    switch (a.kind) {
    case ActionKind::Fold: tag = preflop_tag::None; break;
    case ActionKind::Check:
        if (raises_before == 0) tag = preflop_tag::Check;
        break;
    case ActionKind::Call:
        if (raises_before == 0) {
            tag = preflop_tag::Limp;
        } else if (tag == preflop_tag::None || tag == preflop_tag::Posted) {
            // An earlier limp, call or raise tag survives a later call. Only the last forced
            // bettor's call of a raise counts as a blind call, so a big blind behind a straddle
            // gets CallRaise.
            const std::size_t last_forced = g.straddle_posted ? g.straddle_seat : g.bb_seat;
            tag = actor == last_forced ? preflop_tag::BlindCall : preflop_tag::CallRaise;
        }
        break;
    case ActionKind::Bet:
    case ActionKind::Raise:
        tag = raises_before == 0   ? preflop_tag::Raise1
              : raises_before == 1 ? preflop_tag::Raise2
                                   : preflop_tag::Raise3;
        if (raises_before == 0) g.open_size = a.to;
        ++g.raise_count;
        break;
    }
}

// pot_before is never 0; bet_before is the current bet before the action.
BetSample postflop_sample(const Game& g, std::size_t actor, Action a, Chips pot_before,
                          Chips to_call, Chips bet_before) {
    BetSample b;
    b.seat = actor;
    b.street = g.street;
    switch (a.kind) {
    case ActionKind::Bet:
    case ActionKind::Raise: {
        b.kind = bet_before == 0 ? BetSampleKind::Bet : BetSampleKind::Raise;
        // Measured above the standing bet, while raise_ratio uses the full amount: going from 100
        // to 400 with 300 in the pot gives 1.0 and about 1.33.
        const Chips size = a.to - bet_before; // a.to > bet_before once accepted
        b.ratio = capped_ratio(size, pot_before, kMaxRatio);
        b.raise_ratio = capped_ratio(a.to, pot_before, kMaxRaiseRatio);
        break;
    }
    case ActionKind::Call: {
        b.kind = BetSampleKind::Call;
        // The pot already holds the bet being called, so it is taken out: 50 to call with 150 in
        // the pot gives 50/100, or 0.5.
        const Chips rest = pot_before > to_call ? pot_before - to_call : 0;
        b.ratio = capped_ratio(to_call, std::max<Chips>(rest, 1), kMaxRatio);
        break;
    }
    case ActionKind::Check: b.kind = BetSampleKind::Check; break;
    case ActionKind::Fold:
        b.kind = BetSampleKind::Fold;
        b.ratio = capped_ratio(to_call, pot_before, kMaxRatio);
        break;
    }
    return b;
}

} // namespace

bool raise_answerable(const Game& game, std::size_t seat) {
    return std::any_of(game.seats.begin(), game.seats.end(),
                       [&](const Seat& s) { return s.seat != seat && can_act(s); });
}

std::optional<LegalActions> legal_actions(const Game& game) {
    if (!game.to_act) return std::nullopt;
    const Seat& s = game.seats[*game.to_act];
    const Chips b = game.current_bet;
    const Chips c = s.committed_street;
    const Chips to_call = b > c ? b - c : 0;
    LegalActions la;
    la.seat = s.seat;
    la.can_fold = true;
    la.can_check = c >= b;
    la.can_call = s.stack > 0 && b > c;
    la.call_amount = std::min(s.stack, to_call);
    la.can_raise =
        s.stack + c > b && s.stack > to_call && !s.acted && raise_answerable(game, s.seat);
    // A minimum raise of 0 (no big blind) still has to raise by a chip to be a raise.
    la.min_raise_to = std::min(s.stack + c, b + std::max<Chips>(game.min_raise, 1));
    // Both raise limits are filled in even when can_raise is false. A seat that can reach 150
    // against a minimum of 200 has 150 for both.
    la.max_raise_to = s.stack + c;
    return la;
}

std::optional<ActionError> apply_action(Game& game, Action action) {
    if (game.street == Street::Showdown || game.street == Street::Complete || !game.to_act)
        return ActionError::HandComplete;
    const std::size_t actor = *game.to_act;
    Seat& seat = game.seats[actor];
    if (auto err = refusal(game, seat, action)) return err;

    // The pot, the price and the bet are read before chips move, since the samples measure the
    // action against them. The floor of 1 keeps the ratios from dividing by zero.
    const Chips pot_before = std::max<Chips>(total_pot(game), 1);
    const Chips to_call =
        game.current_bet > seat.committed_street ? game.current_bet - seat.committed_street : 0;
    const Chips bet_before = game.current_bet;
    const std::uint32_t raises_before = game.raise_count;

    switch (action.kind) {
    case ActionKind::Fold: seat.status = SeatStatus::Folded; break;
    case ActionKind::Check: break;
    case ActionKind::Call: {
        if (seat.stack <= to_call) seat.status = SeatStatus::AllIn;
        put_in(seat, std::min(seat.stack, to_call));
        break;
    }
    case ActionKind::Bet:
    case ActionKind::Raise: {
        // The action names the street total, so a seat with 50 in that raises to 300 adds 250.
        put_in(seat, action.to - seat.committed_street);
        if (seat.stack == 0) seat.status = SeatStatus::AllIn;
        const Chips increment = action.to - bet_before;
        // A full raise gives the other seats a new turn with the right to raise. A short all-in
        // does not: after a bet of 100 with a minimum raise of 100, one to 150 leaves the bettor
        // owing 50 but unable to raise again.
        if (increment >= game.min_raise) {
            game.min_raise = increment;
            game.aggressor = actor;
            game.raiser = actor;
            for (Seat& other : game.seats)
                if (other.seat != actor && can_act(other)) other.acted = false;
        }
        game.current_bet = action.to;
        break;
    }
    }
    seat.acted = true;

    if (game.street == Street::Preflop && game.board.empty()) {
        tag_preflop(game, actor, action, raises_before);
    } else if (game.street == Street::Flop || game.street == Street::Turn ||
               game.street == Street::River) {
        // Folding when a check was free is left out of the samples; it still enters the history.
        const bool fold_unfaced = action.kind == ActionKind::Fold && to_call == 0;
        if (!fold_unfaced)
            game.bet_samples.push_back(
                postflop_sample(game, actor, action, pot_before, to_call, bet_before));
    }

    const Chips pot_after = total_pot(game);
    game.history.push_back(ActionRecord{actor, game.street, action, pot_after});

    const auto live = live_seats(game);
    // The last seat takes the whole pot, including any uncalled part of its own bet; uncalled_bet
    // can find that part later from the commitments left in place.
    if (live.size() == 1) {
        const std::size_t winner = live.front();
        game.seats[winner].stack += pot_after;
        game.pots = {Pot{pot_after, {winner}, {winner}}};
        game.street = Street::Complete;
        game.to_act.reset();
        return std::nullopt;
    }

    game.to_act = next_to_act(game, actor);
    if (!game.to_act) end_betting_round(game);
    return std::nullopt;
}

} // namespace poker
