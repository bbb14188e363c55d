#pragma once
// The records of tournament play: the push/fold hint, the ICM advice, the leak rows, the table
// view with its seats, and the end-of-tournament summary.
//
// Data model. Fields are declared in the order their JSON forms write them. Chips are unsigned
// 64-bit counts (`Chips`); big-blind amounts, fractions and percentages are doubles; seats are
// indexes from 0 in table order (`std::size_t`), the hero at seat 0. Counts of hands and
// decisions are unsigned 32-bit, as the tournament keeps them. Absent values are
// `std::optional`. Plain records: the tournament fills them.
#include "poker/cash/records.hpp"
#include "poker/engine/cards.hpp"
#include "poker/engine/equity.hpp"
#include "poker/engine/game.hpp"
#include "poker/preflop/advice.hpp"
#include "poker/preflop/grading.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace poker {

// The push/fold coach's line for a short stack.
struct PushFoldHint {
    std::string headline;
    std::string action;         // "Jam all-in", "Call the jam", "Re-steal jam", "Check", "Fold"
    double threshold_pct = 0.0; // ICM-shaded range width
    double nash_pct = 0.0;      // chip-EV range width
    double hand_pct = 0.0;      // share of the 1326 combinations ranking strictly better
    bool in_range = false;
    double bubble_factor = 1.0;
    std::string note;
    friend bool operator==(const PushFoldHint&, const PushFoldHint&) = default;
};

// The facing-a-bet numbers priced under ICM.
struct IcmDefence {
    DefenceMath base; // the chip-EV numbers of the spot
    double bubble_factor = 1.0;
    double icm_pot_odds = 0.0;
    bool icm_should_continue = false;
    std::optional<DefenceExploit> exploit;
    std::optional<double> read_icm_pot_odds;
    std::optional<bool> read_icm_should_continue;
    friend bool operator==(const IcmDefence&, const IcmDefence&) = default;
};

// Bet sizing and value thresholds shaded by the bubble factor.
struct BettingIcmAdvice {
    double bubble_factor = 1.0;
    double icm_size_frac = 0.0; // of the pot
    double icm_value_threshold = 0.0;
    double bluff_keep = 0.0; // share of the chip-EV bluffs to keep
    std::string note;
    friend bool operator==(const BettingIcmAdvice&, const BettingIcmAdvice&) = default;
};

// One leak or ICM-regime row.
struct TourneyLeakRow {
    std::string category; // "Push/fold", ...; or "Off the bubble", ...
    std::uint32_t decisions = 0;
    std::uint32_t mistakes = 0;
    double ev_lost_bb = 0.0;
    friend bool operator==(const TourneyLeakRow&, const TourneyLeakRow&) = default;
};

// One seat of the tournament table view.
struct TourneySeatView {
    std::size_t seat = 0;
    Chips stack = 0;
    double stack_bb = 0.0;
    Chips committed_street = 0;
    Chips committed_total = 0;
    SeatStatus status = SeatStatus::Active;
    std::optional<HoleCards> hole;
    std::optional<std::string> style; // "Nit", "TAG", ...; none for the hero
    std::optional<std::string> skill; // "Weak", "Solid", "Elite"
    bool is_button = false;
    bool is_hero = false;
    bool is_to_act = false;
    bool read_correct = false; // read level Full
    ReadLevel read_level = ReadLevel::None;
    std::optional<std::string> coarse_style; // once read at all
    std::optional<ExploitAdvice> exploit;
    friend bool operator==(const TourneySeatView&, const TourneySeatView&) = default;
};

// The table view of a tournament hand.
struct TournamentView {
    std::uint32_t level = 0;
    Chips small_blind = 0;
    Chips big_blind = 0;
    Chips ante = 0;
    std::uint64_t players_remaining = 0; // with chips: a busted hero is no longer counted
    std::uint64_t field_size = 0;
    std::uint64_t paid_places = 0;
    bool in_the_money = false;
    std::uint64_t players_to_money = 0;
    bool near_bubble = false;
    Chips hero_stack = 0;
    double hero_stack_bb = 0.0;
    Chips avg_stack = 0;
    double hero_icm_share = 0.0; // of the prize pool, 0..1
    bool hero_busted = false;
    std::optional<std::uint64_t> finish_place;
    std::uint32_t hands_played = 0;
    std::uint32_t pf_decisions = 0;
    double pf_accuracy = 0.0; // percent
    std::vector<TourneyLeakRow> leaks;
    std::optional<std::string> biggest_leak;
    std::uint32_t decisions_graded = 0;
    double decision_accuracy = 0.0; // percent
    double ev_lost_bb = 0.0;
    std::vector<TourneyLeakRow> regime_stats;
    std::vector<VillainPerf> by_style;
    std::vector<SkillPerf> by_skill;
    std::vector<PositionPerf> by_position;
    std::vector<FreqBucket> freq_discipline;
    std::vector<MdfBucket> mdf_discipline;
    AllInEv allin;
    std::uint32_t hands_until_level_up = 0;
    std::vector<TourneySeatView> seats;
    std::vector<Card> board;
    Street stage = Street::Preflop;
    Chips current_bet = 0;
    Chips min_raise = 0;
    Chips total_pot = 0;
    std::optional<std::size_t> to_act;
    std::size_t button = 0;
    std::optional<LegalActions> legal;
    std::optional<Action> recommended_action;
    std::optional<std::string> icm_advice;
    bool hero_to_act = false;
    bool hand_complete = false;
    std::optional<PushFoldHint> coach_hint;
    std::optional<PreflopAdvice> preflop;
    std::optional<IcmDefence> defence;
    std::optional<BettingAdvice> betting;
    std::optional<BettingIcmAdvice> betting_icm;
    std::optional<BettingExploit> betting_exploit;
    std::optional<PreflopExploit> preflop_exploit;
    std::optional<PreflopExploit> preflop_steal;
    std::optional<std::string> hero_hand;
};

// The end-of-tournament record stored in the tournament history; every number finite.
struct TournamentSummary {
    std::uint64_t field_size = 0;
    std::uint64_t paid_places = 0;
    std::uint64_t finish_place = 0;
    bool completed = false;
    bool won = false;
    bool in_the_money = false;
    double prize_fraction = 0.0;
    double cash_buyins = 0.0;
    double roi_pct = 0.0;
    double finish_pct = 0.0;
    std::uint32_t hands_played = 0;
    std::uint32_t levels_reached = 0;
    double start_stack_bb = 0.0;
    double peak_stack_bb = 0.0;
    double final_stack_bb = 0.0;
    std::uint32_t pf_decisions = 0;
    double pf_accuracy = 0.0;
    std::vector<TourneyLeakRow> leaks;
    std::optional<std::string> biggest_leak;
    std::uint32_t decisions_graded = 0;
    double decision_accuracy = 0.0;
    double ev_lost_bb = 0.0;
    std::vector<TourneyLeakRow> regime_stats;
    std::vector<VillainPerf> by_style;
    std::vector<SkillPerf> by_skill;
    std::vector<PositionPerf> by_position;
    std::vector<FreqBucket> freq;
    std::vector<MdfBucket> mdf;
    AllInEv allin;
    std::string difficulty; // "Easy", "Medium", "Hard" as written
    friend bool operator==(const TournamentSummary&, const TournamentSummary&) = default;
};

} // namespace poker
