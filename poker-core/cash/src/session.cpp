/*
 * Sets up a cash table, feeds villain and hero actions into the game, and carries stacks from one
 * hand to the next. Hero actions go through the coach, while villain actions are applied here and
 * followed by the shared bookkeeping for preflop aggressor, all-in snapshot and hand record.
 * Line-up, deals and bot decisions all work with the session's own rng.
 */
#include "poker/cash/session.hpp"

#include "poker/cash/bots.hpp"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <utility>

namespace poker {

// Reports the first problem found, or nullopt for a usable setup. Seats count from 0, so at a
// 2-seat table hero seat 2 is refused.
std::optional<std::string> cash_setup_error(const TableConfig& config, std::size_t hero_seat) {
    if (config.num_seats < 2 || config.num_seats > 10)
        return "table supports 2–10 seats (got " + std::to_string(config.num_seats) + ")";
    if (hero_seat >= config.num_seats) return "hero seat out of range";
    if (config.starting_stack == 0) return "starting stack must be at least 1";
    if (config.big_blind == 0) return "big blind must be above 0";
    return std::nullopt;
}

// The setup check happens here; new_session itself does not validate, so its direct callers must
// pass a usable config.
SessionOrError start_cash_session(const TableConfig& config, std::size_t hero_seat,
                                  Difficulty difficulty) {
    if (auto error = cash_setup_error(config, hero_seat)) return std::move(*error);
    return new_session(config, hero_seat, difficulty, Rng::from_entropy());
}

Session new_session(const TableConfig& config, std::size_t hero_seat, Difficulty difficulty,
                    const Rng& rng) {
    Session s(rng);
    // Line-up and deal both use s.rng, in this order; reordering them can change the table a given
    // seed produces.
    s.profiles = generate_lineup(config.num_seats, difficulty, s.rng);
    std::vector<Chips> stacks(config.num_seats, config.starting_stack);
    // Copied before the deal below moves stacks away.
    s.hand_start_stacks = stacks;
    s.game = deal_new_hand(config, 0, std::move(stacks), s.rng);
    s.read_levels.assign(config.num_seats, ReadLevel::None);
    s.observed.assign(config.num_seats, ObservedStats{});
    s.config = config;
    s.hero_seat = hero_seat;
    s.button = 0;
    s.hand_number = 1;
    s.hero_buyin = config.starting_stack;
    s.hero_hand_start_stack = config.starting_stack;
    s.short_stack_advice = true;
    s.difficulty = difficulty;
    return s;
}

std::optional<ActionError> seat_action(Session& session, std::size_t seat, Action action,
                                       const SolverAnswer* solved) {
    // An empty to_act equals no seat, so an action sent when nobody is to act is refused here too.
    if (session.game.to_act != seat) return ActionError::NotYourTurn;
    if (seat == session.hero_seat) return coach_hero_action(session, action, solved);
    // A refused action returns before the bookkeeping, so nothing is recorded for it.
    if (const auto refused = apply_action(session.game, action)) return refused;
    // Unlike the hero's, a lab villain's action also takes the all-in snapshot: it is the
    // villain's call of a hero shove that closes the betting.
    after_accepted_action(session);
    return std::nullopt;
}

bool bot_step(Session& session) {
    Game& g = session.game;
    // False means the bots have nothing to do, either because nobody is to act or because it is
    // the hero's turn, so a caller can step until it gets false.
    if (!g.to_act || *g.to_act == session.hero_seat) return false;
    const Seat& seat = g.seats.at(*g.to_act);
    if (seat.seat >= session.profiles.size())
        throw std::invalid_argument("bot_step: seat " + std::to_string(seat.seat) +
                                    " has no profile");
    (void)apply_bot_choice(g, bot_decide(g, session.profiles[seat.seat], session.rng));
    after_accepted_action(session);
    return true;
}

void after_accepted_action(Session& session) {
    if (session.game.board.empty() && session.game.aggressor)
        session.preflop_aggressor = session.game.aggressor;
    take_allin_snapshot(session);
    record_finished_hand(session);
}

void next_session_hand(Session& session) {
    const TableConfig& config = session.config;
    if (config.num_seats == 0) throw std::invalid_argument("next_session_hand: table has no seats");
    // Runs while session.game and hand_start_stacks still describe the old hand; both are replaced
    // below.
    record_finished_hand(session);
    // Wraps round the table: with 6 seats, button 5 moves to 0. The zero-seat check above keeps
    // the modulo defined.
    session.button = (session.button + 1) % config.num_seats;

    // Top-ups replace a stack below one big blind; the remainder is dropped.
    const Chips threshold = std::max<Chips>(config.big_blind, 1);
    std::vector<Chips> stacks;
    stacks.reserve(session.game.seats.size());
    for (const Seat& seat : session.game.seats) {
        // With a big blind of 100 and a starting stack of 10000, a stack of 100 stays, while 99
        // becomes 10000, not 10099. The threshold is at least 1, so an empty stack is replaced
        // even if the big blind is 0.
        if (seat.stack >= threshold) {
            stacks.push_back(seat.stack);
            continue;
        }
        stacks.push_back(config.starting_stack);
        if (seat.seat == session.hero_seat) session.hero_buyin += config.starting_stack;
    }
    session.hero_hand_start_stack =
        session.hero_seat < stacks.size() ? stacks[session.hero_seat] : 0;

    // These fields belong to one hand; left set, they would carry the old villain and aggressor
    // into the new one.
    session.villain_skill.reset();
    session.villain_style.reset();
    session.preflop_aggressor.reset();
    session.hand_start_stacks = stacks;
    session.game = deal_new_hand(config, session.button, std::move(stacks), session.rng);
    session.hand_number += 1;
    session.hand_recorded = false;
    session.feedback.reset();
}

} // namespace poker
