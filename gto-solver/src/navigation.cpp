/*
 * Solves a game down to a small exploitability, then moves its current node from the root to the
 * hero's decision, where build_result reads the answer. A spot needs at most two steps; a line is
 * replayed action by action, with the turn and river dealt as chance nodes come up, while the pot
 * and each player's street chips are tracked to turn pot fractions into chip targets. The steps
 * share the game's current node, so they must run in the order of the hand and only after the
 * solve. A failed step comes back as an error, while a solve that was ended early comes back as an
 * empty optional.
 */
#include "navigation.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

#include "live_solve.hpp"
#include "service_internal.hpp"
#include "trelvane/game/interpreter.hpp"
#include "trelvane/solver.hpp"

namespace gto {
namespace {

using trelvane::ActionCode;
using trelvane::make_error;
using trelvane::ok_status;
using trelvane::SolverGame;
using trelvane::Status;
using trelvane::TreeAction;

// Target exploitability: half a percent of the starting pot. Nothing when the request went
// stale or the live control ended the solve (its end says why); both are watched by the solve's
// walks too.
std::optional<float> solve_to_target(SolverGame& game, std::int32_t pot,
                                     std::uint32_t max_iterations, const SolveStops& stops,
                                     LiveSolve* live) {
    if (stops.stale && stops.stale()) return std::nullopt;
    // Called even when there is no deadline, since it also records the work, the bytes and the
    // start time that solved() later turns into speeds. It must come before the allocation, whose
    // duration is counted from here.
    if (live && live->hopeless_before_allocation(game)) return std::nullopt;
    // The allocation asks what the walks ask: memory running short while a flop's storage
    // becomes resident (seconds) ends it there, as does a request gone stale.
    trelvane::AbandonTest abandon = stops.stale;
    // From here on one test covers both reasons to stop. The lambda holds `stops` by reference,
    // which is fine as it is used only within this call.
    if (live) abandon = [live, &stops] { return live->raised() || (stops.stale && stops.stale()); };
    if (!trelvane::allocate_storage(game, abandon)) return std::nullopt;
    // A pot of 200 gives a target of 1 chip; a pot of zero or less counts as 1, so the target
    // stays above zero.
    const float target = 0.005f * static_cast<float>(std::max<std::int32_t>(pot, 1));
    if (!live) {
        const float exploitability =
            trelvane::run_dcfr(game, max_iterations, target, {}, {}, stops.stale);
        // A run that was abandoned also returns a number, so the figure counts only once the game
        // has reached Solved.
        if (game.state != trelvane::GameState::Solved) return std::nullopt;
        return exploitability;
    }
    // Sets the time from which the first measurement is counted; without it that measurement would
    // seem to have begun at the clock's epoch and would ruin the plan.
    live->allocated(game);
    const auto progress = [live](std::uint32_t t, float) { live->measured(t); };
    const auto hook = [live](std::uint32_t t) { return live->at_boundary(t); };
    const float exploitability =
        trelvane::run_dcfr(game, max_iterations, target, progress, hook, abandon);
    if (game.state != trelvane::GameState::Solved) return std::nullopt;
    // Must follow the run directly: the time since the last measurement is taken as the cost of
    // the answer's values, and navigation would be counted into it.
    live->solved();
    return exploitability;
}

// Index of the first action of one of `codes`, or nothing.
template <class... Codes>
std::optional<std::uint32_t> first_of(const std::vector<TreeAction>& actions, Codes... codes) {
    for (std::uint32_t k = 0; k < actions.size(); ++k)
        if (((actions[k].code == codes) || ...)) return k;
    return std::nullopt;
}

// The action of `codes` whose amount is nearest the target; the earlier one on ties.
template <class... Codes>
std::optional<std::uint32_t> nearest_of(const std::vector<TreeAction>& actions, std::int32_t target,
                                        Codes... codes) {
    std::optional<std::uint32_t> best;
    std::int64_t best_distance = 0;
    for (std::uint32_t k = 0; k < actions.size(); ++k) {
        if (!((actions[k].code == codes) || ...)) continue;
        // Taken in 64 bits, because the difference of two 32-bit amounts can overflow 32 bits.
        const std::int64_t distance =
            std::abs(std::int64_t{actions[k].amount()} - std::int64_t{target});
        // The first match must be taken unconditionally, as best_distance starts at 0 and nothing
        // could be less. The strict comparison settles ties: for a target of 50, amounts 33 and 67
        // are both 17 away and 33 stays.
        if (!best || distance < best_distance) {
            best = k;
            best_distance = distance;
        }
    }
    return best;
}

Status play_first(SolverGame& game, ActionCode code, const char* error) {
    const auto k = first_of(trelvane::available_actions(game), code);
    if (!k) return make_error(error);
    trelvane::play_action(game, *k);
    return ok_status();
}

// `k` must index the actions of the node that is still current. The amount is read from the
// caller's own list, which stays valid after the step has moved the game on.
Result<std::int32_t> play_index(SolverGame& game, const std::vector<TreeAction>& actions,
                                std::optional<std::uint32_t> k, const char* error) {
    if (!k) return make_error(error);
    trelvane::play_action(game, *k);
    return actions[*k].amount();
}

// A node whose amount equals the effective stack counts as the end even when it is a chance node:
// no chips are left to decide about, so no further card is dealt for it.
bool at_terminal(const SolverGame& game) {
    const trelvane::TreeNode& node = game.nodes[trelvane::current_node_index(game)];
    return node.is_terminal() || node.amount == game.tree_config.effective_stack;
}

bool at_open_chance(const SolverGame& game) {
    return game.nodes[trelvane::current_node_index(game)].is_chance() && !at_terminal(game);
}

// Wraps a finished answer in an engaged optional, so that callers can tell it from the empty one
// of an ended solve.
Result<std::optional<SolveOutput>> answer(Result<SolveOutput> result) {
    if (!result) return make_error(result.error());
    return std::optional<SolveOutput>(std::move(*result));
}

std::string board_card_error(const std::string& text, const std::string& message) {
    return "board card '" + text + "': " + message;
}

} // namespace

std::int32_t rounded_chips(double value) {
    // NaN must go first: it fails both range checks below and would reach the cast, which is
    // undefined for it. Infinities are caught by the limits.
    if (std::isnan(value)) return 0;
    const double r = std::round(value);
    if (r <= std::numeric_limits<std::int32_t>::min())
        return std::numeric_limits<std::int32_t>::min();
    if (r >= std::numeric_limits<std::int32_t>::max())
        return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(r);
}

Status play_check(SolverGame& game) {
    return play_first(game, ActionCode::Check, "expected a check node while navigating");
}

Status play_bet_near(SolverGame& game, std::int32_t target) {
    const auto actions = trelvane::available_actions(game);
    // A raise is never the first bet of a street.
    const auto k = nearest_of(actions, target, ActionCode::Bet, ActionCode::AllIn);
    if (!k) return make_error("expected a bet node while navigating");
    trelvane::play_action(game, *k);
    return ok_status();
}

Status play_line_check(SolverGame& game) {
    return play_first(game, ActionCode::Check,
                      "expected a matching action while navigating the line");
}

Status play_line_call(SolverGame& game) {
    return play_first(game, ActionCode::Call,
                      "expected a matching action while navigating the line");
}

// Returns the tree's amount and not the target, so the caller's pot follows the chips played in
// the tree.
Result<std::int32_t> play_line_aggressive(SolverGame& game, std::int32_t target) {
    const auto actions = trelvane::available_actions(game);
    return play_index(
        game, actions,
        nearest_of(actions, target, ActionCode::Bet, ActionCode::Raise, ActionCode::AllIn),
        "expected an aggressive (bet/raise/all-in) action while navigating the line");
}

Result<std::int32_t> play_line_allin(SolverGame& game) {
    const auto actions = trelvane::available_actions(game);
    return play_index(game, actions, first_of(actions, ActionCode::AllIn),
                      "expected a bet-like action while navigating the line");
}

Status deal_line_card(SolverGame& game, const std::optional<std::string>& turn,
                      const std::optional<std::string>& river) {
    const auto& nav = game.navigation;
    // Board size before the deal, with the flop taken as present: 3 asks for the turn, 4 for the
    // river, and 5 is an error.
    const int count = 3 + (nav.current_turn != trelvane::kNoCard ? 1 : 0) +
                      (nav.current_river != trelvane::kNoCard ? 1 : 0);
    const std::optional<std::string>* text = nullptr;
    if (count == 3) {
        if (!turn) return make_error("line reaches the turn but no turn card was supplied");
        text = &turn;
    } else if (count == 4) {
        if (!river) return make_error("line reaches the river but no river card was supplied");
        text = &river;
    } else {
        return make_error("unexpected chance node with a " + std::to_string(count) + "-card board");
    }
    const auto card = trelvane::card_from_text(trelvane::trim_unicode_space(**text));
    if (!card) return make_error(board_card_error(**text, card.error()));
    // At a chance node the action played is the card itself, not an index into a list.
    trelvane::play_action(game, *card);
    return ok_status();
}

Result<std::optional<SolveOutput>> navigate_spot(SolverGame& game, const SpotRequest& request,
                                                 std::uint32_t max_iterations,
                                                 const SolveStops& stops, LiveSolve* live) {
    const auto solved = solve_to_target(game, request.starting_pot, max_iterations, stops, live);
    if (!solved) return std::optional<SolveOutput>();
    const float exploitability = *solved;
    const int hero = request.hero_is_oop ? 0 : 1;
    if (request.facing_bet) {
        // The bet faced is a fraction of the starting pot: 0.75 of 100 chips looks for the tree
        // bet nearest 75.
        const std::int32_t target =
            rounded_chips(static_cast<double>(std::max<std::int32_t>(request.starting_pot, 1)) *
                          *request.facing_bet);
        if (!request.hero_is_oop) {
            if (Status s = play_bet_near(game, target); !s) return make_error(s.error());
        } else {
            // Out of position the hero acts first, so facing a bet means having checked to it.
            if (Status s = play_check(game); !s) return make_error(s.error());
            if (Status s = play_bet_near(game, target); !s) return make_error(s.error());
        }
    } else if (!request.hero_is_oop) {
        // In position with no bet to face, the opponent's check comes first; out of position the
        // root already is the hero's decision.
        if (Status s = play_check(game); !s) return make_error(s.error());
    }
    return answer(build_result(game, hero, request.hero_hand, exploitability, request.facing_bet,
                               request.starting_pot));
}

Result<std::optional<SolveOutput>> replay_line(SolverGame& game, const LineRequest& request,
                                               std::uint32_t max_iterations,
                                               const SolveStops& stops, LiveSolve* live) {
    const auto solved = solve_to_target(game, request.flop_pot, max_iterations, stops, live);
    if (!solved) return std::optional<SolveOutput>();
    const float exploitability = *solved;
    // At least 1, because bet fractions are divided by it.
    std::int64_t pot = std::max<std::int32_t>(request.flop_pot, 1);
    // Chips each player has put in on the current street, indexed by player.
    std::array<std::int64_t, 2> street{0, 0};
    bool aggressive = false;
    double fraction = 0.0;

    const auto deal_pending = [&]() -> Status {
        while (at_open_chance(game)) {
            if (Status s = deal_line_card(game, request.turn, request.river); !s) return s;
            // Bet amounts start again from zero on each street; the pot carries over.
            street = {0, 0};
        }
        return ok_status();
    };
    // Bet, raise or all-in of `amount` chips by player p, against a pot of `pot` before it.
    const auto bet_played = [&](int p, std::int32_t amount) {
        // The fraction needs the pot before this bet, so it comes first. `amount` is the player's
        // total for the street: with 100 in the pot, a bet of 50 gives 0.5 and a pot of 150; a
        // raise to 150 by the other player gives 1.0 and a pot of 300.
        fraction = static_cast<double>(amount) / static_cast<double>(pot);
        pot += std::max<std::int64_t>(amount - street[p], 0);
        street[p] = amount;
        aggressive = true;
    };

    for (const LineAction& step : request.line) {
        if (Status s = deal_pending(); !s) return make_error(s.error());
        if (at_terminal(game)) return make_error("line continues past a terminal node");
        const int p = trelvane::current_player(game) & trelvane::kPlayerMask;
        switch (step.kind) {
        case LineAction::Kind::Check: {
            if (Status s = play_line_check(game); !s) return make_error(s.error());
            aggressive = false;
            break;
        }
        case LineAction::Kind::Call: {
            if (Status s = play_line_call(game); !s) return make_error(s.error());
            // The caller adds only what is missing: 50 in against 150 adds 100 to the pot.
            pot += std::max<std::int64_t>(street[1 - p] - street[p], 0);
            street[p] = street[1 - p];
            aggressive = false;
            break;
        }
        case LineAction::Kind::Bet:
        case LineAction::Kind::Raise: {
            const auto amount =
                play_line_aggressive(game, rounded_chips(step.fraction * static_cast<double>(pot)));
            if (!amount) return make_error(amount.error());
            bet_played(p, *amount);
            break;
        }
        case LineAction::Kind::AllIn: {
            const auto amount = play_line_allin(game);
            if (!amount) return make_error(amount.error());
            bet_played(p, *amount);
            break;
        }
        }
    }
    // The last action may have closed a street, in which case the hero's decision lies behind the
    // next card.
    if (Status s = deal_pending(); !s) return make_error(s.error());
    if (at_terminal(game))
        return make_error("the line ends at a terminal node — there is no hero decision to solve");
    const int hero = request.hero_is_oop ? 0 : 1;
    const int player = trelvane::current_player(game);
    if (player != hero)
        return make_error("after replaying the line it is not the hero's turn (current player is " +
                          std::to_string(player) + ")");
    std::optional<double> facing;
    const auto actions = trelvane::available_actions(game);
    // A call on offer means there is something to face: the last bet's fraction, or 0 when the
    // last step was not aggressive. With no call on offer it stays empty.
    if (first_of(actions, ActionCode::Call)) facing = aggressive ? fraction : 0.0;
    return answer(
        build_result(game, hero, request.hero_hand, exploitability, facing, request.flop_pot));
}

} // namespace gto
