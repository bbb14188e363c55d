#include "poker/cash/view.hpp"
#include "poker/cash/coach.hpp"
#include "poker/cash/session.hpp"
#include "poker/cash/stats.hpp"
#include "poker/engine/board.hpp"
#include "poker/engine/format.hpp"
#include "poker/engine/hand_class.hpp"
#include "poker/tournament/icm.hpp"
#include "poker/tournament/tourney.hpp"

#include "cycle_internal.hpp"

#include <algorithm>
#include <numeric>

namespace poker {

namespace {

// The statistics rows the view and the summary share.
struct StatRows {
    std::vector<TourneyLeakRow> regimes;
    std::vector<VillainPerf> by_style;
    std::vector<SkillPerf> by_skill;
    std::vector<PositionPerf> by_position;
    std::vector<FreqBucket> freq;
    std::vector<MdfBucket> mdf;
};

double accuracy_pct(std::uint64_t decisions, std::uint64_t mistakes) {
    if (decisions == 0) return 0.0;
    return static_cast<double>(decisions - std::min(mistakes, decisions)) * 100.0 /
           static_cast<double>(decisions);
}

// One per-villain or per-position row; the tournament keeps no results per villain, so hands,
// chips and win rate stay 0.
template <class Row>
Row perf_row(std::string label, const DecisionTally& s) {
    return Row{std::move(label),
               s.decisions,
               accuracy_pct(s.decisions, s.mistakes),
               s.ev_lost_bb,
               0,
               0,
               0.0};
}

StatRows stat_rows(const Tourney& t) {
    StatRows rows;
    for (std::size_t i = 0; i < kIcmRegimes.size(); ++i) {
        const LeakTally& s = t.regime_stats[i];
        if (s.decisions != 0)
            rows.regimes.push_back(
                {std::string(kIcmRegimes[i]), s.decisions, s.mistakes, s.ev_lost_bb});
    }
    for (std::size_t i = 0; i < kNumStyles; ++i)
        if (t.style_stats[i].decisions > 0)
            rows.by_style.push_back(perf_row<VillainPerf>(
                std::string(style_name(static_cast<Style>(i))), t.style_stats[i]));
    for (std::size_t i = 0; i < kNumSkills; ++i)
        if (t.skill_stats[i].decisions > 0)
            rows.by_skill.push_back(perf_row<SkillPerf>(
                std::string(skill_name(static_cast<Skill>(i))), t.skill_stats[i]));
    for (const auto& [position, s] : t.position_stats)
        rows.by_position.push_back(perf_row<PositionPerf>(position, s));
    sort_position_rows(rows.by_position);
    rows.freq = collect_stat_rows(t.freq_stats);
    sort_freq_rows(rows.freq);
    rows.mdf = collect_perf_rows(t.mdf_stats);
    sort_mdf_rows(rows.mdf);
    return rows;
}

Chips field_chips(const FieldState& f) {
    return std::accumulate(f.table_stacks.begin(), f.table_stacks.end(), f.chips_elsewhere);
}

Chips hero_chips(const FieldState& f) {
    return f.table_stacks.empty() ? 0 : f.table_stacks[0];
}

// The players with chips. A busted hero and the villains who busted in the same hand are still
// counted in players_remaining, for his finishing place, though none of them holds a chip.
std::uint64_t standing_players(const Tourney& t) {
    const FieldState& f = t.field;
    if (!t.over) return f.players_remaining;
    const auto zero = std::count(f.table_stacks.begin(), f.table_stacks.end(), Chips{0});
    const std::uint64_t out = static_cast<std::uint64_t>(zero) + (f.table_stacks.empty() ? 1 : 0);
    return f.players_remaining > out ? f.players_remaining - out : 0;
}

// Nobody but the hero holds a chip: the tournament is his, and no bubble is left to advise on.
bool hero_alone(const FieldState& f) {
    return f.players_elsewhere == 0 &&
           std::all_of(f.table_stacks.begin() + (f.table_stacks.empty() ? 0 : 1),
                       f.table_stacks.end(), [](Chips c) { return c == 0; });
}

// The strip's figures of the hero: his stack, its prize share and the factor the ICM line
// reads, with the chips in play, the players holding them and whether he holds them all.
struct HeroFigures {
    Chips stack = 0;
    double share = 0.0;
    double factor = 1.0;
    Chips chips = 0;
    std::uint64_t players = 0;
    bool alone = false;
};

// During a hand, and once it is settled, the deal's: the stack the hand was dealt with, the
// share and the hand's memoised factor. Once the hand engine has finished the hand and until it
// is settled, those of the stacks it finished with (the pots awarded), computed aside, so that
// the stack, share and ICM line never read two states: the settle, the counters and the hand's
// memo are left as they are. The villains the hand busted are out of that field, as at the
// settle, so the figures are the next deal's (an empty seat would also lengthen the stack list,
// which past 12 entries is sampled). A busted hero has no share and a factor of 1, so no ICM line.
HeroFigures hero_figures(Tourney& t) {
    if (t.game.street != Street::Complete || t.hand_settled) {
        const FieldState& f = t.field;
        return {hero_chips(f),
                hero_icm_share_cached(t.bubble_factor_cache, f),
                seat_bubble_factor(t, 0),
                field_chips(f),
                standing_players(t),
                hero_alone(f)};
    }
    FieldState end = t.field;
    for (std::size_t i = 0; i < std::min(end.table_stacks.size(), t.game.seats.size()); ++i)
        end.table_stacks[i] = t.game.seats[i].stack;
    detail::drop_busted_seats(end);
    const Chips stack = hero_chips(end);
    const SeatIcm icm = hero_icm(end, stack);
    return {stack, icm.share, icm.factor, field_chips(end), end.players_remaining, hero_alone(end)};
}

bool postflop_street(Street s) {
    return s == Street::Flop || s == Street::Turn || s == Street::River;
}

// The hero's seat view shows his cards always; a villain's only once the hand is shown down,
// or complete with his hand still live.
std::vector<TourneySeatView> seat_views(const Tourney& t, std::span<const Seat> seats) {
    const Game& g = t.game;
    std::size_t live = 0;
    for (const Seat& s : g.seats) live += in_hand(s) ? 1 : 0;
    const bool shown = (g.street == Street::Showdown || g.street == Street::Complete) && live >= 2;
    const Chips bb = std::max<Chips>(current_blind_level(t.field).big_blind, 1);
    std::vector<TourneySeatView> views;
    views.reserve(seats.size());
    for (std::size_t i = 0; i < seats.size(); ++i) {
        const Seat& s = seats[i];
        TourneySeatView v;
        v.seat = i;
        v.stack = s.stack;
        v.stack_bb = static_cast<double>(s.stack) / static_cast<double>(bb);
        v.committed_street = s.committed_street;
        v.committed_total = s.committed_total;
        v.status = s.status;
        const bool out = s.status == SeatStatus::Folded || s.status == SeatStatus::SittingOut;
        if (i == 0 || (!out && (g.street == Street::Complete || shown))) v.hole = s.hole;
        const BotProfile* profile = i != 0 && i < t.profiles.size() ? &t.profiles[i] : nullptr;
        if (profile) {
            v.style = std::string(style_name(profile->style));
            v.skill = std::string(skill_name(profile->skill));
        }
        v.is_button = i == g.button;
        v.is_hero = i == 0;
        v.is_to_act = g.to_act == i;
        v.read_level = i < t.read_levels.size() ? t.read_levels[i] : ReadLevel::None;
        v.read_correct = v.read_level == ReadLevel::Full;
        if (v.read_level != ReadLevel::None && profile)
            v.coarse_style = std::string(coarse_style_name(family_of_style(profile->style)));
        v.exploit = tourney_seat_exploit(t.read_levels, t.profiles, i);
        views.push_back(std::move(v));
    }
    return views;
}

// The coach's action when the hero is to act (`legal` present).
std::optional<Action> recommended_action(Tourney& t, const TournamentView& v,
                                         const LegalActions& legal, Chips bb) {
    const Game& g = t.game;
    // Step 1: the push/fold hint decides.
    if (v.coach_hint) return action_text(v.coach_hint->action, legal, bb);
    // Step 2: postflop.
    if (g.street != Street::Preflop || !g.board.empty()) {
        if (legal.call_amount > 0) {
            if (!v.defence) return std::nullopt;
            const IcmDefence& d = *v.defence;
            const bool go_on = icm_defence_continues(d);
            if (legal.can_raise && go_on && (d.base.raise_for_value || d.base.semi_bluff_raise)) {
                const Chips to = round_chips(static_cast<double>(legal.call_amount) *
                                             d.base.value_raise_to_x_bet);
                return Action::raise(std::clamp(to, legal.min_raise_to, legal.max_raise_to));
            }
            if (legal.can_call && go_on) return Action::call();
            return legal.can_check ? Action::check() : Action::fold();
        }
        if (!legal.can_check) return std::nullopt;
        if (!v.betting) return Action::check();
        const BettingAdvice& a = *v.betting;
        const std::optional<BettingIcmAdvice> icm =
            icm_betting_advice(a.value_threshold, a.suggested_size_frac, seat_bubble_factor(t, 0));
        double q = icm ? icm->icm_value_threshold : a.value_threshold;
        double r = icm ? icm->icm_size_frac : a.suggested_size_frac;
        if (const std::optional<BettingExploit>& x = v.betting_exploit) {
            if (a.value_threshold > 0.000001)
                q = std::clamp(x->adjusted_value_threshold / a.value_threshold * q, 0.45, 0.95);
            if (a.suggested_size_frac > 0.000001)
                r = std::clamp(x->adjusted_size_frac / a.suggested_size_frac * r, 0.25, 1.4);
            if (x->recommend == Recommendation::Trap) return Action::check();
        }
        const bool value =
            (a.recommend == Recommendation::ValueBet || a.recommend == Recommendation::ThinValue) &&
            a.hero_equity >= q;
        const bool bluff = a.recommend == Recommendation::SemiBluffBet &&
                           (!icm || icm->bluff_keep >= 0.5) &&
                           (!v.betting_exploit || v.betting_exploit->bluff_freq_mult >= 0.75);
        if (legal.can_raise && (value || bluff)) {
            const Chips to = round_chips(r * static_cast<double>(v.total_pot));
            return Action::bet(std::clamp(to, legal.min_raise_to, legal.max_raise_to));
        }
        return Action::check();
    }
    // Step 3: preflop, one row drawn from the advice with a generator seeded from the decision.
    if (!v.preflop) return std::nullopt;
    Rng rng = Rng::from_u64(std::uint64_t{t.hands_played} * 2722868948ULL + g.current_bet +
                            std::uint64_t{t.pf_decisions} * 2654435761ULL);
    double total = 0.0;
    for (const PreflopActionRow& row : v.preflop->actions) total += row.freq;
    const double u = uniform_f64(rng) * (total > 0.95 ? total : 1.0);
    double sum = 0.0;
    for (const PreflopActionRow& row : v.preflop->actions) {
        sum += row.freq;
        if (sum > u) return action_text(row.label, legal, bb);
    }
    return legal.can_check ? Action::check() : Action::fold();
}

std::optional<std::string> icm_advice_line(const HeroFigures& hero, Chips bb) {
    const double e = hero.factor;
    if (!(e > 1.08) || hero.alone) return std::nullopt;
    const Chips h = hero.stack;
    const std::uint64_t players = hero.players;
    const Chips avg = players == 0 ? h : hero.chips / players;
    const double hd = static_cast<double>(h);
    if (hd / static_cast<double>(std::max<Chips>(avg, 1)) >= 1.6)
        return "Big stack on the bubble — apply MAX pressure: open and 3-bet wide and attack the "
               "medium stacks. You risk chips; they risk their tournament, so they have to fold.";
    if (hd / static_cast<double>(bb) < 12.0)
        return "Short stack on the bubble — be the FIRST one in: jam to steal the blinds/antes. "
               "ICM punishes callers, so your fold equity peaks here — never limp or "
               "min-raise/fold.";
    return "You're covered with the bubble near (factor " + format_fixed(e, 1) +
           ") — TIGHTEN: fold marginal spots, avoid coin-flips, let shorter stacks bust first. "
           "Survival is worth real $ here.";
}

// The preflop spot the read-based notes speak to: the tournament running, the board empty and
// the hero to act.
bool hero_preflop_turn(const Tourney& t) {
    return !t.over && t.game.board.empty() && t.game.to_act == std::size_t{0} &&
           !t.game.seats.empty();
}

ReadLevel read_of(const Tourney& t, std::size_t seat) {
    return seat < t.read_levels.size() ? t.read_levels[seat] : ReadLevel::None;
}

// Facing a raise from a read villain.
std::optional<PreflopExploit> preflop_exploit(const Tourney& t, Chips bb) {
    const Game& g = t.game;
    if (!hero_preflop_turn(t) || g.current_bet <= bb || !g.aggressor || *g.aggressor == 0)
        return std::nullopt;
    const std::size_t a = *g.aggressor;
    const ReadLevel read = read_of(t, a);
    if (read == ReadLevel::None || a >= t.profiles.size()) return std::nullopt;
    const Style style = t.profiles[a].style;
    if (read == ReadLevel::Full) return preflop_exploit_vs_opener(style);
    return coarse_style_label(family_of_style(style));
}

// Stealing against the read blinds, the big blind's read first.
std::optional<PreflopExploit> preflop_steal(const Tourney& t, Chips bb) {
    const Game& g = t.game;
    const std::size_t n = g.seats.size();
    if (n <= 2 || !hero_preflop_turn(t) || g.current_bet > bb) return std::nullopt;
    const std::size_t small = (g.button + 1) % n;
    const std::size_t big = (g.button + 2) % n;
    if (small == 0 || big == 0) return std::nullopt;
    for (const std::size_t seat : {big, small}) {
        if (read_of(t, seat) == ReadLevel::None) continue;
        const std::optional<ExploitAdvice> advice =
            tourney_seat_exploit(t.read_levels, t.profiles, seat);
        if (!advice) return std::nullopt;
        return preflop_steal_exploit(*advice);
    }
    return std::nullopt;
}

} // namespace

TournamentView build_tournament_view(Tourney& t) {
    const FieldState& f = t.field;
    const Game& g = t.game;
    const BlindLevel level = current_blind_level(f);
    const Chips bb = std::max<Chips>(level.big_blind, 1);
    TournamentView v;

    // Fields 1 to 13: the level and the field.
    v.level = level.level;
    v.small_blind = level.small_blind;
    v.big_blind = level.big_blind;
    v.ante = level.ante;
    // The field as it stands, so that players, players to the money and the average agree once
    // the hero has busted.
    v.players_remaining = standing_players(t);
    v.field_size = f.config.field_size;
    v.paid_places = f.payouts.size();
    v.in_the_money = v.paid_places >= v.players_remaining;
    v.players_to_money =
        v.players_remaining > v.paid_places ? v.players_remaining - v.paid_places : 0;
    v.near_bubble =
        v.paid_places < v.players_remaining && f.config.seats_per_table >= v.players_to_money;
    v.avg_stack = v.players_remaining == 0 ? 0 : field_chips(f) / v.players_remaining;

    // The coaching builders, in this order (the first to ask fills the bubble-factor memo).
    std::optional<TourneyBetting> betting = tourney_betting_advice(t);
    v.coach_hint = push_fold_hint(t);
    v.preflop = preflop_advice_in_tournament(t);
    v.defence = icm_defence(t);
    if (betting) {
        v.betting = std::move(betting->advice);
        v.betting_exploit = std::move(betting->exploit);
    }

    // The stack, its big blinds, the ICM share and the ICM line are one state (taken after the
    // builders, which fill the hand's memo first).
    const HeroFigures hero = hero_figures(t);
    v.hero_stack = hero.stack;
    v.hero_stack_bb = static_cast<double>(v.hero_stack) / static_cast<double>(bb);
    v.hero_icm_share = hero.share;
    v.hero_busted = t.over;
    v.finish_place = t.finish_place;
    v.hands_played = t.hands_played;
    v.pf_decisions = t.pf_decisions;
    v.pf_accuracy = t.pf_decisions == 0 ? 0.0
                                        : static_cast<double>(t.pf_correct) * 100.0 /
                                              static_cast<double>(t.pf_decisions);
    v.allin = t.allin;
    v.hands_until_level_up =
        t.hands_this_level < kHandsPerLevel ? kHandsPerLevel - t.hands_this_level : 0;
    v.board = g.board;
    v.stage = g.street;
    v.current_bet = g.current_bet;
    v.min_raise = g.min_raise;
    // At hand end the table shows what was won, not the uncalled bet that went back.
    ShownTable table = shown_table(g);
    v.total_pot = table.pot;
    v.to_act = g.to_act;
    v.button = g.button;
    v.hero_to_act = g.to_act == std::size_t{0} && !g.seats.empty();
    v.hand_complete = g.street == Street::Complete;
    if (v.hero_to_act) v.legal = legal_actions(g);

    // Then the recommended action, the ICM line, the statistics, the seats and the rest.
    if (v.legal) {
        v.recommended_action = recommended_action(t, v, *v.legal, bb);
        if (v.recommended_action)
            v.recommended_action = with_allin_rule(*v.recommended_action, g, 0, *v.legal);
    }
    v.icm_advice = icm_advice_line(hero, bb);
    TourneyLeakTable leaks = tourney_leak_table(t);
    v.leaks = std::move(leaks.rows);
    v.biggest_leak = std::move(leaks.biggest_leak);
    v.decisions_graded = leaks.decisions;
    v.decision_accuracy = leaks.accuracy;
    v.ev_lost_bb = leaks.ev_lost_bb;
    StatRows rows = stat_rows(t);
    v.regime_stats = std::move(rows.regimes);
    v.by_style = std::move(rows.by_style);
    v.by_skill = std::move(rows.by_skill);
    v.by_position = std::move(rows.by_position);
    v.freq_discipline = std::move(rows.freq);
    v.mdf_discipline = std::move(rows.mdf);
    v.seats = seat_views(t, table.seats);
    if (v.betting)
        v.betting_icm = icm_betting_advice(
            v.betting->value_threshold, v.betting->suggested_size_frac, seat_bubble_factor(t, 0));
    v.preflop_exploit = preflop_exploit(t, bb);
    v.preflop_steal = preflop_steal(t, bb);
    if (postflop_street(g.street) && !g.seats.empty() && g.seats[0].hole) {
        std::string text = describe_draw(*g.seats[0].hole, g.board);
        if (!text.empty()) v.hero_hand = std::move(text);
    }
    return v;
}

namespace {

// The summary of a tournament with no hand waiting for its settle.
TournamentSummary settled_summary(const Tourney& t) {
    const FieldState& f = t.field;
    TournamentSummary s;
    const std::uint64_t place =
        std::max<std::uint64_t>(t.finish_place.value_or(f.players_remaining), 1);
    const std::uint64_t field = std::max<std::uint64_t>(f.config.field_size, 1);
    s.field_size = field;
    s.paid_places = f.payouts.size();
    s.finish_place = place;
    s.completed = t.finish_place.has_value();
    s.won = s.completed && place == 1;
    s.in_the_money = s.completed && place <= s.paid_places;
    s.prize_fraction = s.in_the_money ? f.payouts[place - 1] : 0.0;
    s.cash_buyins = static_cast<double>(field) * s.prize_fraction;
    s.roi_pct = s.completed ? (s.cash_buyins - 1.0) * 100.0 : 0.0;
    s.finish_pct = f.config.field_size < 2
                       ? 100.0
                       : static_cast<double>(field > place ? field - place : 0) * 100.0 /
                             static_cast<double>(field - 1);
    s.hands_played = t.hands_played;
    s.levels_reached = current_blind_level(f).level;
    const double first_bb = static_cast<double>(std::max<Chips>(blind_structure()[0].big_blind, 1));
    s.start_stack_bb = static_cast<double>(f.config.starting_stack) / first_bb;
    s.peak_stack_bb = t.peak_stack_bb;
    s.final_stack_bb = static_cast<double>(hero_chips(f)) /
                       static_cast<double>(std::max<Chips>(current_blind_level(f).big_blind, 1));
    s.pf_decisions = t.pf_decisions;
    s.pf_accuracy = t.pf_decisions == 0 ? 0.0
                                        : static_cast<double>(t.pf_correct) * 100.0 /
                                              static_cast<double>(t.pf_decisions);
    TourneyLeakTable leaks = tourney_leak_table(t);
    s.leaks = std::move(leaks.rows);
    s.biggest_leak = std::move(leaks.biggest_leak);
    s.decisions_graded = leaks.decisions;
    s.decision_accuracy = leaks.accuracy;
    s.ev_lost_bb = leaks.ev_lost_bb;
    StatRows rows = stat_rows(t);
    s.regime_stats = std::move(rows.regimes);
    s.by_style = std::move(rows.by_style);
    s.by_skill = std::move(rows.by_skill);
    s.by_position = std::move(rows.by_position);
    s.freq = std::move(rows.freq);
    s.mdf = std::move(rows.mdf);
    s.allin = t.allin;
    s.difficulty = std::string(difficulty_name(t.difficulty));
    return s;
}

} // namespace

// A tournament left between a hand's end and "Next hand →" (ended, closed, or killed and stored
// from its kept file) stores what that settle would have stored: the hand counted, its stack at
// the level the settle reaches, a bust or a win as a finish with its prize.
TournamentSummary build_tournament_summary(const Tourney& t) {
    if (hand_awaits_settle(t)) return settled_summary(tourney_as_settled(t));
    return settled_summary(t);
}

} // namespace poker
