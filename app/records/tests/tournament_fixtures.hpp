/*
 * Builds fixed tournament views by plain assignment, one with its optional parts filled and one
 * with them left at their defaults, for tests to compare with golden texts. The full view takes
 * its two seats and its defence advice from the small helpers before it, and the seat helpers wrap
 * the hero and villain seat views. Everything is returned by value, so a test may alter its own
 * copy. The numbers are written out, not computed, so related fields have to be kept in step by
 * hand.
 */
#pragma once
// The tournament records behind the golden texts tournament_*.json and tourney_seat_*.json:
// each fixture holds exactly the values its golden file spells out.
#include "poker/tournament/records.hpp"
#include "record_fixtures.hpp"
#include "testutil/seats.hpp"

namespace fixtures {

inline TourneySeatView hero_tourney_seat() {
    return testutil::tourney_seat(hero_seat_view(), 200.0);
}

// All in, so the read villain's seat shows that status too.
inline TourneySeatView villain_tourney_seat() {
    TourneySeatView s = testutil::tourney_seat(villain_seat_view(), 200.0);
    // Set after the helper has built the seat, so it replaces whatever status came with the
    // villain's view.
    s.status = SeatStatus::AllIn;
    return s;
}

// The two verdicts differ on purpose, so a writer that swapped them would show. The numbers agree
// with them: 0.42 in the base lies above 0.31, while 0.36 in the exploit lies below 0.4185, which
// is 0.31 * 1.35.
inline IcmDefence read_icm_defence() {
    IcmDefence d;
    d.base =
        DefenceMath{0.5, 0.6667, 0.25, 0.3333, 0.42, true, 0.17, false, 3.0, true, 9, 9, 1, 0.0};
    d.bubble_factor = 1.35;
    d.icm_pot_odds = 0.31;
    d.icm_should_continue = true;
    d.exploit = DefenceExploit{"TAG", 0.8, 0.36, false, "Fold more — TAGs under-bluff"};
    d.read_icm_pot_odds = 0.4185;
    d.read_icm_should_continue = false;
    return d;
}

// Every optional present: the hero on the flop near the bubble, facing a read villain's jam,
// after a finishing place was set (the writer does not judge the mix).
inline TournamentView full_tournament_view() {
    TournamentView v;
    v.level = 4;
    v.small_blind = 100;
    v.big_blind = 200;
    v.ante = 25;
    v.players_remaining = 14;
    v.field_size = 45;
    v.paid_places = 7;
    // 14 players left less 7 paid places; the stack in blinds below follows in the same way, 9400
    // / 200 = 47.0.
    v.players_to_money = 7;
    v.near_bubble = true;
    v.hero_stack = 9400;
    v.hero_stack_bb = 47.0;
    v.avg_stack = 6428;
    v.hero_icm_share = 0.0731;
    v.finish_place = 12;
    v.hands_played = 58;
    v.pf_decisions = 21;
    v.pf_accuracy = 76.5;
    v.leaks = {{"Push/fold", 9, 2, 3.5}, {"Postflop call/fold", 6, 1, 0.75}};
    v.biggest_leak = "Push/fold";
    v.decisions_graded = 30;
    v.decision_accuracy = 80.0;
    v.ev_lost_bb = 4.25;
    v.regime_stats = {{"Bubble pressure", 12, 2, 3.0}};
    v.by_style = {VillainPerf{"TAG", 3, 66.7, 1.25, 7, -150, -10.5}};
    v.by_skill = {SkillPerf{"Solid", 3, 66.7, 1.25, 7, -150, -10.5}};
    v.by_position = {PositionPerf{"BB", 2, 50.0, 1.25, 3, -400, -66.5}};
    v.freq_discipline = {FreqBucket{"Facing a raise", "raise", 2, 0.75, 1, 0.375}};
    v.mdf_discipline = {MdfBucket{"Flop · vs ⅓–⅔-pot bet", 2, 1, 1.3, 0.44}};
    v.allin = AllInEv{1, 1200.5, 0.0};
    v.hands_until_level_up = 3;
    // The hero comes first, so to_act = 0 below agrees with hero_to_act = true.
    v.seats = {hero_tourney_seat(), villain_tourney_seat()};
    v.board = {card(Rank::Queen, Suit::Spades), card(Rank::Jack, Suit::Diamonds),
               card(Rank::Two, Suit::Clubs)};
    v.stage = Street::Flop;
    v.current_bet = 400;
    v.min_raise = 400;
    v.total_pot = 1425;
    v.to_act = 0;
    v.button = 1;
    v.legal = LegalActions{0, true, false, true, 200, false, 0, 0};
    v.recommended_action = Action::call();
    v.icm_advice = "Near the bubble: fold marginal calls";
    v.hero_to_act = true;
    // The sentence at the end is fixed text, not built from the fields: it says 38.3% where the
    // field holds 38.25. The factor 1.35 appears again in the defence and in betting_icm.
    v.coach_hint = PushFoldHint{"BTN open · 10.5 BB eff",
                                "Jam all-in",
                                38.25,
                                45.0,
                                21.5,
                                true,
                                1.35,
                                "Bubble pressure: jam range narrowed from 45.0% to 38.3%"};
    v.preflop = PreflopAdvice{"AKo", "BTN", "Open", {{"Raise", 1.0, true}}, "Always open"};
    v.defence = read_icm_defence();
    v.betting = BettingAdvice{
        1, 0.42, 0.55, 0.4, Recommendation::SemiBluffBet, BoardTexture::Wet, 0.66, 0.0, 9, 9, 1};
    v.betting_icm = BettingIcmAdvice{1.35, 0.5, 0.62, 0.7, "Smaller bets, fewer bluffs"};
    v.betting_exploit =
        BettingExploit{"TAG", 0.6, 0.75, 1.2, Recommendation::ValueBet, "Bet ⅔ → fold to raises"};
    v.preflop_exploit = PreflopExploit{"TAG", "Tighten", "3-bet value only vs a tight opener"};
    v.preflop_steal = PreflopExploit{"Tight", "Steal wider", "Blinds fold too often"};
    v.hero_hand = "Gutshot (4 outs)";
    return v;
}

// Every optional absent: the first hand dealt, over before the hero acted.
inline TournamentView empty_tournament_view() {
    // Fields not assigned here, such as ante and near_bubble, keep the defaults of TournamentView,
    // so a changed default shows up against the golden text.
    TournamentView v;
    v.level = 1;
    v.small_blind = 10;
    v.big_blind = 20;
    v.players_remaining = 9;
    v.field_size = 9;
    v.paid_places = 2;
    v.players_to_money = 7;
    v.hero_stack = 1500;
    v.hero_stack_bb = 75.0;
    v.avg_stack = 1500;
    v.hero_icm_share = 0.125;
    v.hands_until_level_up = 10;
    // Built by hand, not through hero_tourney_seat(), so the rest of the seat stays at its
    // defaults. 1500 chips at a big blind of 20 make the 75.0 blinds given in both places.
    TourneySeatView hero;
    hero.stack = 1500;
    hero.stack_bb = 75.0;
    hero.status = SeatStatus::Folded;
    hero.is_hero = true;
    v.seats = {hero};
    v.stage = Street::Complete;
    v.min_raise = 20;
    v.hand_complete = true;
    return v;
}

} // namespace fixtures
