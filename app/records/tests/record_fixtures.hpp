/*
 * Builds fully populated and nearly empty poker records from typed literals, for tests that
 * compare written JSON with stored text. The small builders feed the larger ones: the full game
 * view takes both seat views and the played statistics, and the empty view takes the fresh
 * statistics. A change in a small builder therefore alters the expected text of each record that
 * contains it. Nothing is computed from game rules here, so related numbers have to be kept
 * consistent by hand. Each call returns a new value and no state is shared.
 */
#pragma once
// The records behind the golden texts in tests/golden: each fixture holds exactly the values
// its golden file spells out.
#include <limits>

#include "poker/cash/records.hpp"

namespace fixtures {

using namespace poker;

inline Card card(Rank r, Suit s) {
    return Card{r, s};
}

// The stack of 9400 and the 200 committed on this street are what the legal amounts in
// `full_game_view` are built on, so change them together.
inline SeatView hero_seat_view() {
    SeatView s;
    s.seat = 0;
    s.stack = 9400;
    s.committed_street = 200;
    s.committed_total = 600;
    s.status = SeatStatus::Active;
    s.hole = HoleCards{card(Rank::Ace, Suit::Spades), card(Rank::King, Suit::Hearts)};
    s.is_hero = true;
    s.is_to_act = true;
    return s;
}

// Fills the optional parts that the hero's seat leaves unset: style, skill, read and advice.
// `hole` is not set here, so this seat also covers the form without known cards.
inline SeatView villain_seat_view() {
    SeatView s;
    s.seat = 1;
    s.stack = 12000;
    s.committed_street = 400;
    s.committed_total = 800;
    s.status = SeatStatus::Active;
    s.style = "TAG";
    s.skill = "Solid";
    s.is_button = true;
    s.read_correct = true;
    s.read_level = ReadLevel::Full;
    s.coarse_style = "Tight";
    // The read reply test dereferences this advice, so it must hold a value. Its texts carry an em
    // dash, a fraction and an arrow, which have to pass through the writer as UTF-8.
    s.exploit = ExploitAdvice{"TAG",
                              0.8,
                              1.25,
                              0.9,
                              1.5,
                              "Folds too much to 3-bets — steal wider",
                              {"Bluff ⅓-pot on dry boards", "Thin value → check back"}};
    s.observed = ObservedStats{12, 3, 2, 1, 4, 5, 2, 1, {"AKs · opened"}};
    return s;
}

// A session with no hand played: the estimate holds no interval yet.
inline LiveStats fresh_live_stats() {
    LiveStats s;
    const double inf = std::numeric_limits<double>::infinity();
    // The three infinities mark bounds that do not exist yet, and the writer turns them into null.
    // Finite placeholders here would print as numbers and break the golden text.
    s.winrate = WinrateEstimate{0.0, 0.0, inf, -inf, inf, 0.95, 0, false, false};
    return s;
}

// The counts agree with the percentages: 2 optimal + 1 in range + 1 mistake = 4 decisions, so
// accuracy is 3 / 4 = 75 % and optimal 2 / 4 = 50 %. Each list holds one row, enough to show its
// form.
inline LiveStats played_live_stats() {
    LiveStats s;
    s.hands_played = 7;
    s.decisions = 4;
    s.optimal = 2;
    s.in_range = 1;
    s.mistakes = 1;
    s.accuracy_pct = 75.0;
    s.optimal_pct = 50.0;
    s.ev_lost_bb = 1.25;
    s.net_result_chips = -150;
    s.bb_per_100 = -10.5;
    s.winrate = WinrateEstimate{-10.5, 88.2, 33.3, -75.8, 54.8, 0.95, 7, false, false};
    s.recent = {DecisionRecord{6, "Flop", "BB", "vs c-bet", "Call", Verdict::InRange, 0.0,
                               "Close — calling is fine"}};
    s.by_villain = {VillainPerf{"TAG", 3, 66.7, 1.25, 7, -150, -10.5}};
    s.by_position = {PositionPerf{"BB", 2, 50.0, 1.25, 3, -400, -66.5}};
    s.by_skill = {SkillPerf{"Solid", 3, 66.7, 1.25, 7, -150, -10.5}};
    // The last number is the loss spread over the decisions: 1.25 / 2 = 0.625.
    s.leaks = {LeakRow{"Flop · vs c-bet", 2, 1, 1.25, 0.625}};
    s.freq_discipline = {FreqBucket{"Facing a raise", "raise", 2, 0.75, 1, 0.375}};
    s.mdf_discipline = {MdfBucket{"Flop · vs ⅓–⅔-pot bet", 2, 1, 1.3, 0.44}};
    s.allin = AllInEv{1, 1200.5, 0.0};
    s.ev_bb_per_100 = 12.25;
    return s;
}

// Every optional record present: the hero to act on the flop, facing a bet from a read villain.
inline GameView full_game_view() {
    GameView v;
    v.seats = {hero_seat_view(), villain_seat_view()};
    v.board = {card(Rank::Queen, Suit::Spades), card(Rank::Jack, Suit::Diamonds),
               card(Rank::Two, Suit::Clubs)};
    v.stage = Street::Flop;
    v.current_bet = 400;
    v.min_raise = 400;
    v.big_blind = 200;
    v.total_pot = 1400;
    v.to_act = 0;
    v.hero_seat = 0;
    v.button = 1;
    v.hand_number = 7;
    // The amounts follow from the other fields: 400 - 200 = 200 to call, 400 + 400 = 800 as the
    // smallest raise, and 9400 + 200 = 9600 with the whole stack in.
    v.legal = LegalActions{0, true, false, true, 200, true, 800, 9600};
    v.recommended_action = Action::raise(1200);
    v.pots = {Pot{1000, {0, 1}, {}}};
    v.hero_to_act = true;
    v.hand_complete = false;
    v.coach = PreflopAdvice{"AKo",
                            "BB",
                            "Facing a raise",
                            {{"3-bet", 0.75, true}, {"Call", 0.25, false}},
                            "Read-adjusted: 3-bet wider vs a LAG"};
    v.feedback = Feedback{true, "Good 3-bet — on plan"};
    // The same figure as `net_result_chips` in the played statistics, so the view and its
    // statistics tell one story.
    v.session_pnl = -150;
    v.stats = played_live_stats();
    v.defence =
        DefenceMath{0.5, 0.6667, 0.25, 0.3333, 0.42, true, 0.17, false, 3.0, true, 9, 9, 1, 0.0};
    v.defence_exploit = DefenceExploit{"TAG", 0.8, 0.31, false, "Fold more — TAGs under-bluff"};
    v.betting = BettingAdvice{
        1, 0.42, 0.55, 0.4, Recommendation::SemiBluffBet, BoardTexture::Wet, 0.66, 0.0, 9, 9, 1};
    v.betting_exploit =
        BettingExploit{"TAG", 0.6, 0.75, 1.2, Recommendation::ValueBet, "Bet ⅔ → fold to raises"};
    v.preflop_exploit = PreflopExploit{"TAG", "Tighten", "3-bet value only vs a tight opener"};
    v.preflop_steal = PreflopExploit{"Tight", "Steal wider", "Blinds fold too often"};
    v.postflop_opponents = 1;
    v.hero_hand = "Nut flush draw (9 outs)";
    return v;
}

// Nobody to act and no optional record: a busted hero once the hand is over.
inline GameView empty_game_view() {
    GameView v;
    SeatView hero;
    hero.status = SeatStatus::SittingOut;
    hero.is_hero = true;
    v.seats = {hero};
    v.stage = Street::Complete;
    v.min_raise = 200;
    v.big_blind = 200;
    v.hand_number = 1;
    v.hand_complete = true;
    v.session_pnl = -20000;
    v.stats = fresh_live_stats();
    return v;
}

// A straddled, raked hand; the third seat sat out without cards.
inline HandRecord straddle_hand_record() {
    HandRecord h;
    h.hand_number = 12;
    h.button = 1;
    h.hero_seat = 0;
    h.small_blind = 50;
    h.big_blind = 100;
    h.ante = 100;
    h.straddle = true;
    h.rake_bps = 500;
    h.rake_cap = 300;
    // `stacks`, `holes`, `shown`, `net` and `styles` are parallel lists indexed by seat, so adding
    // a seat means adding an entry to each. The third seat has no chips, no cards and a net of 0.
    h.stacks = {10000, 8000, 0};
    h.holes = {HoleCards{card(Rank::Ace, Suit::Spades), card(Rank::King, Suit::Hearts)},
               HoleCards{card(Rank::Queen, Suit::Diamonds), card(Rank::Queen, Suit::Clubs)},
               std::nullopt};
    h.shown = {true, true, false};
    h.board = {card(Rank::Ten, Suit::Hearts), card(Rank::Nine, Suit::Hearts),
               card(Rank::Two, Suit::Spades), card(Rank::Three, Suit::Diamonds),
               card(Rank::Seven, Suit::Clubs)};
    h.actions = {ActionRecord{0, Street::Preflop, Action::raise(600), 1050},
                 ActionRecord{1, Street::Preflop, Action::call(), 1450},
                 ActionRecord{1, Street::Flop, Action::check(), 1450},
                 ActionRecord{0, Street::River, Action::fold(), 1450}};
    h.net = {-700, 700, 0};
    // The note holds quotes and a newline on purpose of form: both must be escaped when written.
    // Its hand number repeats the 12 of the record.
    h.decisions = {DecisionRecord{12, "Preflop", "SB", "open / RFI", "Raise 600", Verdict::Optimal,
                                  0.0, "AKo opens \"always\"\nfrom any seat"}};
    // The hero's own seat has no style, so the list mixes an absent entry with named ones.
    h.styles = {std::nullopt, "LAG", "Nit"};
    return h;
}

} // namespace fixtures
