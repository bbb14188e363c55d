/*
 * Builds cash sessions that stand deep in a hand, by dealing from fixed seeds and scripting the
 * seats' actions. Both spots start from cash_table and new_session, fill the decision log and then
 * play street by street. The seats have to act in table order, since a refused step throws
 * std::logic_error. nine_seat_turn_spot tries seeds until the board fits; flop_allin_showdown_spot
 * keeps one seed and stops right after the all-in snapshot.
 */
#include "testutil/sessions.hpp"

#include "poker/cash/session.hpp"
#include "poker/cash/stats.hpp"

#include <array>
#include <set>
#include <stdexcept>
#include <string>

namespace testutil {

using namespace poker;

namespace {

// seat_action returns something only on refusal. The scripts are fixed, so a refusal means that
// they no longer fit the engine's rules.
void play(Session& s, std::size_t seat, Action a) {
    if (seat_action(s, seat, a))
        throw std::logic_error("prepared session: seat " + std::to_string(seat) + " refused");
}

void fill_decision_log(Session& s) {
    constexpr std::array<const char*, 4> kStreets = {"Preflop", "Flop", "Turn", "River"};
    constexpr std::array<const char*, 4> kSituations = {"open / RFI", "call vs bet", "check",
                                                        "bet / raise"};
    for (std::size_t i = 0; i < kRecentDecisions; ++i) {
        DecisionRecord d;
        d.street = kStreets[i % 4];
        d.position = "BTN";
        // Moves on once every four records while the street changes with each, so 16 records go
        // through all the street and situation pairs.
        d.situation = kSituations[(i / 4) % 4];
        d.action = "Call";
        d.verdict = static_cast<Verdict>(i % 3);
        d.ev_lost_bb = d.verdict == Verdict::Mistake ? 0.5 : 0.0;
        d.note = "Call with 40% equity (needed 25%)";
        record_decision(s.stats, d, static_cast<Style>(i % kNumStyles),
                        static_cast<Skill>(i % kNumSkills));
    }
}

// Looks at whatever board is out, so it has to be called once the turn card is dealt.
bool two_tone(const Game& g) {
    std::set<Suit> suits;
    for (const Card& c : g.board) suits.insert(c.suit);
    return suits.size() == 2;
}

} // namespace

TableConfig cash_table(std::size_t seats, Chips stack, Chips small_blind, Chips big_blind) {
    TableConfig c;
    c.num_seats = seats;
    c.small_blind = small_blind;
    c.big_blind = big_blind;
    c.starting_stack = stack;
    return c;
}

Session nine_seat_turn_spot(bool hero_to_act) {
    for (std::uint64_t seed = 13;; ++seed) {
        // The cards depend on the seed, so each try needs a fresh session played from the start.
        Session s = new_session(cash_table(9), 0, Difficulty::Hard, Rng::from_u64(seed));
        fill_decision_log(s);
        // Preflop: UTG first, everybody limps, the big blind checks.
        for (std::size_t seat : {3, 4, 5, 6, 7, 8, 0, 1}) play(s, seat, Action::call());
        play(s, 2, Action::check());
        // Flop: the small blind bets, the table calls.
        play(s, 1, Action::bet(300));
        // The button (seat 0) calls last, which closes the flop and brings the turn card that the
        // next line tests.
        for (std::size_t seat : {2, 3, 4, 5, 6, 7, 8, 0}) play(s, seat, Action::call());
        if (!two_tone(s.game)) continue;
        // Turn: the blinds check, UTG bets, the next four call.
        play(s, 1, Action::check());
        play(s, 2, Action::check());
        play(s, 3, Action::bet(1200));
        for (std::size_t seat : {4, 5, 6, 7}) play(s, seat, Action::call());
        if (hero_to_act) play(s, 8, Action::call());
        return s;
    }
}

Session flop_allin_showdown_spot() {
    Session s = new_session(cash_table(9), 0, Difficulty::Hard, Rng::from_u64(29));
    fill_decision_log(s);
    // One record is built and then copied 500 times; its vectors have one entry for each of the
    // nine seats.
    const HandRecord kept = [] {
        HandRecord r;
        r.stacks.assign(9, 10000);
        r.holes.assign(9, std::nullopt);
        r.shown.assign(9, false);
        r.net.assign(9, 0);
        r.styles.assign(9, std::string("TAG"));
        return r;
    }();
    s.hand_records.assign(500, kept);
    // Preflop: UTG calls, the rest of the early seats fold, the hero and the blinds play on.
    play(s, 3, Action::call());
    for (std::size_t seat : {4, 5, 6, 7, 8}) play(s, seat, Action::fold());
    play(s, 0, Action::call());
    play(s, 1, Action::call());
    play(s, 2, Action::check());
    // Flop: the small blind shoves and everybody calls; the hero's call closes the betting.
    play(s, 1, Action::bet(9900));
    play(s, 2, Action::call());
    play(s, 3, Action::call());
    // Goes to apply_action instead of seat_action, so the snapshot has to be taken explicitly
    // below. An error or a hand that has not run to its end means the script no longer fits.
    if (apply_action(s.game, Action::call()) || s.game.street != Street::Complete)
        throw std::logic_error("prepared session: the flop all-in did not reach a showdown");
    take_allin_snapshot(s);
    if (!s.allin_snapshot) throw std::logic_error("prepared session: no all-in snapshot");
    return s;
}

} // namespace testutil
