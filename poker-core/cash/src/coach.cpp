// The coach: noting the hero's spot, applying his action and grading it.
#include "poker/cash/coach.hpp"

#include "poker/cash/ranges.hpp"
#include "poker/cash/session.hpp"
#include "poker/cash/stats.hpp"
#include "poker/cash/view.hpp"
#include "poker/engine/board.hpp"
#include "poker/engine/format.hpp"
#include "poker/preflop/positions.hpp"

#include "coach_internal.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>

namespace poker {

namespace {

constexpr std::uint32_t kCoachRounds = 2000;
constexpr std::uint64_t kHandSeedMul = 2654435761u; // 0x9E3779B1
constexpr std::uint64_t kBetSeedMul = 2246822519u;  // 0x85EBCA77

// Percentages in the notes: value × 100, no decimals, halves to even.
std::string pct(double fraction) {
    return format_fixed(fraction * 100.0, 0);
}

DecisionGrade graded(std::string_view situation, Verdict verdict, double lost, std::string note) {
    return DecisionGrade{situation, verdict, lost, std::move(note)};
}

// The note of a fold or call the table's advice asked for although the grade's own estimate
// leans the other way (the two estimates differ with rake).
std::string as_advised(std::string_view action, double e, double o) {
    return std::string(action) + " as advised: " + pct(e) + "% equity vs " + pct(o) + "% needed";
}

} // namespace

std::string_view hero_position_name(const Game& game, std::size_t hero_seat) {
    const std::size_t n = game.seats.size();
    if (n == 0) return "?";
    const auto d = static_cast<std::uint32_t>((game.button % n + n - hero_seat % n) % n);
    return position_name(d, static_cast<std::uint32_t>(n));
}

// ---- Pot arithmetic and seeds ----------------------------------------------------------------

double raked_rest(Chips pot, Chips call, std::uint32_t rake_bps, Chips rake_cap) {
    double rest = std::max(static_cast<double>(pot) - static_cast<double>(call), 1.0);
    if (rake_bps != 0) {
        double rake = rest * static_cast<double>(rake_bps) / 10000.0;
        if (rake_cap != 0) rake = std::min(rake, static_cast<double>(rake_cap));
        rest = std::max(rest - rake, 1.0);
    }
    return rest;
}

double pot_odds_after_rake(Chips pot, Chips call, std::uint32_t rake_bps, Chips rake_cap) {
    const double c = static_cast<double>(call);
    return c / std::max(2.0 * c + raked_rest(pot, call, rake_bps, rake_cap), 1.0);
}

double multiway_estimate(double e1, std::uint64_t opponents, double bet_fraction) {
    const double s = std::max(0.12, 0.85 - 0.42 * std::min(bet_fraction, 2.0));
    const double q = std::clamp((e1 - (1.0 - s)) / s, 0.0, 1.0);
    const double others = opponents == 0 ? 0.0 : static_cast<double>(opponents - 1);
    return std::clamp(std::pow(e1, others) * (0.12 + 0.88 * q), 0.0, 1.0);
}

std::string_view mdf_bucket(double bet_fraction) {
    if (bet_fraction <= 0.34) return "vs ≤⅓-pot bet";
    if (bet_fraction <= 0.67) return "vs ⅓–⅔-pot bet";
    if (bet_fraction <= 1.01) return "vs ⅔–1×-pot bet";
    return "vs >1×-pot bet";
}

SpotSeeds coach_spot_seeds(std::uint64_t hand_number, std::size_t board_cards, Chips call_amount,
                           std::uint64_t decisions_before) {
    // Unsigned arithmetic wraps, as the seeds are meant to.
    const std::uint64_t base = hand_number * kHandSeedMul + board_cards;
    return SpotSeeds{base + call_amount, base + decisions_before * kBetSeedMul};
}

// ---- Grading ---------------------------------------------------------------------------------

double postflop_equity(const CoachSpot& spot, ActionKind kind, std::uint64_t decisions_before) {
    const SpotSeeds seeds =
        coach_spot_seeds(spot.hand_number, spot.board.size(), spot.call_amount, decisions_before);
    const bool aggressive = kind == ActionKind::Bet || kind == ActionKind::Raise;
    Rng rng = Rng::from_u64(aggressive ? seeds.bet : seeds.call);
    if (!spot.villain_ranges.empty())
        return equity_vs_ranges(spot.hero_hole, spot.board, spot.villain_ranges, kCoachRounds, rng);
    if (aggressive)
        return equity_vs_random_hands(spot.hero_hole, spot.board, spot.opponents, kCoachRounds,
                                      rng);
    const double e1 = equity_vs_random_hands(spot.hero_hole, spot.board, 1, kCoachRounds, rng);
    return multiway_estimate(e1, spot.opponents, spot.bet_fraction);
}

double call_fold_lost_bb(ActionKind kind, double equity, double price, double stake,
                         double big_blind) {
    double lost = 0.0;
    if (kind == ActionKind::Fold) lost = stake * (equity - price) / big_blind;
    if (kind == ActionKind::Call) lost = stake * (price - equity) / big_blind;
    return std::max(lost, 0.0);
}

bool call_fold_mistake(ActionKind kind, bool past_margin, std::optional<bool> advised_continue) {
    if (!past_margin) return false;
    if (kind == ActionKind::Fold) return advised_continue.value_or(true);
    if (kind == ActionKind::Call) return !advised_continue.value_or(false);
    return false;
}

std::optional<DecisionGrade> grade_postflop_decision(const CoachSpot& spot, Action action,
                                                     double e) {
    const double o = spot.read_pot_odds ? *spot.read_pot_odds
                                        : pot_odds_after_rake(spot.pot, spot.call_amount,
                                                              spot.rake_bps, spot.rake_cap);
    const double stake = static_cast<double>(spot.pot + spot.call_amount);
    const double bb = static_cast<double>(std::max<Chips>(spot.big_blind, 1));
    const double lost = call_fold_lost_bb(action.kind, e, o, stake, bb);
    switch (action.kind) {
    case ActionKind::Fold: {
        if (spot.call_amount == 0) return std::nullopt;
        const bool past_margin = e > o + 0.06;
        if (call_fold_mistake(action.kind, past_margin, spot.advised_continue))
            return graded("fold vs bet", Verdict::Mistake, lost,
                          "Fold gives up +EV: " + pct(e) + "% equity vs " + pct(o) + "% needed");
        if (past_margin)
            return graded("fold vs bet", Verdict::InRange, 0.0, as_advised("Fold", e, o));
        return graded("fold vs bet", Verdict::Optimal, 0.0,
                      "Disciplined fold: " + pct(e) + "% equity < " + pct(o) + "% needed");
    }
    case ActionKind::Check: return graded("check", Verdict::InRange, 0.0, "Check");
    case ActionKind::Call: {
        const bool past_margin = o > e + 0.04;
        if (call_fold_mistake(action.kind, past_margin, spot.advised_continue))
            return graded("call vs bet", Verdict::Mistake, lost,
                          "Loose call: " + pct(e) + "% equity < " + pct(o) + "% needed to call");
        if (past_margin)
            return graded("call vs bet", Verdict::InRange, 0.0, as_advised("Call", e, o));
        const std::string note = "Call with " + pct(e) + "% equity (needed " + pct(o) + "%)";
        return graded("call vs bet", e > o + 0.05 ? Verdict::Optimal : Verdict::InRange, 0.0, note);
    }
    case ActionKind::Bet:
    case ActionKind::Raise: break;
    }

    const std::uint64_t n = spot.opponents;
    const double t = spot.read_value_threshold ? *spot.read_value_threshold : value_threshold(n);
    std::vector<Card> cards(spot.hero_hole.begin(), spot.hero_hole.end());
    cards.insert(cards.end(), spot.board.begin(), spot.board.end());
    const std::uint32_t outs = count_outs(cards).total();
    if (e >= t && !holds_air(spot.hero_hole, spot.board))
        return graded("bet / raise", Verdict::Optimal, 0.0,
                      "Value bet / raise — " + pct(e) + "% equity");
    if (outs >= 8 && n < 3)
        return graded("bet / raise", Verdict::Optimal, 0.0,
                      "Semi-bluff — " + std::to_string(outs) + " outs (fold equity + your draw)");
    const bool protect = (n == 2 && e >= 0.40) || (n >= 3 && e >= 0.36);
    if (n >= 2 && spot.board.size() < 5 && board_texture(spot.board) == BoardTexture::Wet &&
        protect)
        return graded("bet / raise", Verdict::Optimal, 0.0,
                      "Protection bet — " + pct(e) + "% equity, deny the field's free cards");
    return graded("bet / raise", Verdict::InRange, 0.0, "Bluff / aggression");
}

namespace {

constexpr double kSolverInRangeFreq = 0.10;
// The solver card's own bounds: a row it shows at 1 % or more is one the mix plays, and played
// rows whose EVs are within 0.2 bb of each other it calls "nearly indifferent". The grade never
// calls a play a mistake that the card calls fine.
constexpr double kSolverPlayedFreq = 0.005;
constexpr double kSolverIndifferentBb = 0.2;

// A row's share and EV as the solver card writes them: "62", and "+13.2bb" (a share the answer
// lacks reads 0; no EV without one or without a big blind).
std::string solver_share_text(double freq) {
    return page_figure(std::isfinite(freq) ? freq * 100.0 : 0.0, 0);
}

std::optional<std::string> solver_ev_text(double ev, Chips big_blind) {
    if (!std::isfinite(ev) || big_blind == 0) return std::nullopt;
    return signed_figure(ev / static_cast<double>(big_blind), 1) + "bb";
}

// A loss as the page writes one: "−1.2bb" with the minus sign, "0.0bb" when it rounds to none
// and "+0.3bb" for a gain.
std::string loss_text(double lost_bb) {
    const std::string figure = page_figure(std::abs(lost_bb), 1);
    if (figure == "0.0") return "0.0bb";
    return (lost_bb > 0 ? "−" : "+") + figure + "bb";
}

// A loss the note shows as one (0.05 bb and more): under it the answer shows none.
bool shows_loss(double lost_bb) {
    return lost_bb > 0 && page_figure(lost_bb, 1) != "0.0";
}

bool aggressive(ActionKind k) {
    return k == ActionKind::Bet || k == ActionKind::Raise;
}

// The raise-to a bet is graded at: every bet that puts the other seat all in is one.
Chips graded_size(Chips to, const LegalActions& legal, std::optional<Chips> covers) {
    const Chips all_in = std::min(std::max(covers.value_or(legal.max_raise_to), legal.min_raise_to),
                                  legal.max_raise_to);
    return std::min(to, all_in);
}

Chips size_gap(Chips a, Chips b) {
    return a > b ? a - b : b - a;
}

// Where the answer's bet sizes stop speaking for a bet. Between two rows a bet has a size the
// answer weighed on each side and is graded by the nearer. Past the last row it has none: the
// tree's sizes step by 5 : 3 at the top (75 % and 125 % of the pot, raises of 60 % and 100 %),
// so a bet more than a third past the largest row is nearer the size one more step would add
// than the row. At the bottom they step by more (33 % to 75 %): halfway down to one more such
// step lies 28 % short of the smallest row, and a bet more than a quarter short of it counts as
// far. Raise-to amounts, as the labels write them.
constexpr Chips kPastLargestDivisor = 3;  // near up to largest + largest / 3: 4/3 of it
constexpr Chips kShortOfLeastDivisor = 4; // near down to least − least / 4: 3/4 of it

bool far_from_rows(Chips size, Chips least, Chips largest) {
    if (size > largest) return size - largest > largest / kPastLargestDivisor;
    if (size < least) return least - size > least / kShortOfLeastDivisor;
    return false;
}

} // namespace

std::optional<Chips> covering_raise_to(const Game& game, std::size_t seat) {
    std::optional<Chips> covers;
    for (const Seat& s : game.seats) {
        if (s.seat == seat || s.status != SeatStatus::Active) continue;
        covers = std::max(covers.value_or(0), s.committed_street + s.stack);
    }
    return covers;
}

std::optional<Action> solver_row_action(std::string_view label, const LegalActions& legal,
                                        std::optional<Chips> covers) {
    if (label.starts_with("Check"))
        return legal.can_check ? std::optional(Action::check()) : std::nullopt;
    if (label.starts_with("Fold"))
        return legal.can_fold ? std::optional(Action::fold()) : std::nullopt;
    if (label.starts_with("Call"))
        return legal.can_call ? std::optional(Action::call()) : std::nullopt;
    const bool all_in = label.starts_with("All-in");
    if (!label.starts_with("Bet") && !label.starts_with("Raise") && !all_in) return std::nullopt;
    if (!legal.can_raise) return std::nullopt;
    std::optional<Chips> digits;
    for (const char c : label) {
        if (c < '0' || c > '9') continue;
        const Chips d = static_cast<Chips>(c - '0');
        const Chips v = digits.value_or(0);
        // Past every legal amount already: the clamp below gives the maximum.
        digits = v > (std::numeric_limits<Chips>::max() - d) / 10
                     ? std::numeric_limits<Chips>::max()
                     : v * 10 + d;
    }
    // The solver's all-in is its own stack's, which a line solve rebuilds only near the table's.
    if (all_in && covers) digits = covers;
    const Chips to = std::min(std::max(digits.value_or(legal.min_raise_to), legal.min_raise_to),
                              legal.max_raise_to);
    return legal.call_amount > 0 ? Action::raise(to) : Action::bet(to);
}

std::optional<DecisionGrade> grade_by_solver(const SolverAnswer& solved, const LegalActions& legal,
                                             std::optional<Chips> covers, Action action,
                                             std::string_view situation, Chips big_blind,
                                             const std::function<double()>& estimate_lost) {
    // 1. The rows as the hero's actions; the first that plays a legal one is the answer's play.
    const SolverActionRow* top = nullptr;
    const SolverActionRow* mine = nullptr;
    const Chips size = graded_size(action.to, legal, covers);
    Chips gap = 0;
    Chips least = std::numeric_limits<Chips>::max();
    Chips largest = 0;
    for (const SolverActionRow& row : solved.actions) {
        const std::optional<Action> plays = solver_row_action(row.label, legal, covers);
        if (!plays) continue;
        if (top == nullptr) top = &row;
        if (aggressive(plays->kind) != aggressive(action.kind)) continue;
        if (!aggressive(action.kind)) {
            if (plays->kind != action.kind || mine != nullptr) continue;
            mine = &row;
            continue;
        }
        const Chips row_size = graded_size(plays->to, legal, covers);
        least = std::min(least, row_size);
        largest = std::max(largest, row_size);
        const Chips g = size_gap(row_size, size);
        if (mine == nullptr || g < gap) {
            mine = &row;
            gap = g;
        }
    }
    if (top == nullptr) return std::nullopt;
    // A bet far beyond the answer's sizes is one it never weighed: a kind with no row.
    if (mine != nullptr && aggressive(action.kind) && far_from_rows(size, least, largest))
        mine = nullptr;

    // 2. A row the answer plays: its own note.
    if (mine != nullptr && (mine == top || mine->freq >= kSolverInRangeFreq)) {
        std::string note = "Solver: " + mine->label + " " + solver_share_text(mine->freq) + "%";
        if (const auto ev = solver_ev_text(mine->ev, big_blind)) note += " · " + *ev;
        return graded(situation, mine == top ? Verdict::Optimal : Verdict::InRange, 0.0,
                      std::move(note));
    }

    // 3. A row it plays less, or none: what it gives up against the answer's play.
    const double bb = static_cast<double>(big_blind);
    // A fold is worth 0 in the answer's figures, which count from the chips already in.
    const double ev = mine != nullptr                   ? mine->ev
                      : action.kind == ActionKind::Fold ? 0.0
                                                        : std::numeric_limits<double>::quiet_NaN();
    std::optional<double> lost;
    if (big_blind > 0 && std::isfinite(top->ev) && std::isfinite(ev)) lost = (top->ev - ev) / bb;
    Verdict verdict = Verdict::Mistake;
    double lost_bb = 0.0;
    const bool indifferent = lost && mine != nullptr && mine->freq >= kSolverPlayedFreq &&
                             *lost <= kSolverIndifferentBb + 1e-9;
    if (lost && (!shows_loss(*lost) || indifferent)) {
        verdict = Verdict::InRange;
    } else if (lost) {
        lost_bb = *lost;
    } else {
        // No figure of the answer's: the quick estimate's.
        const double e = estimate_lost();
        lost_bb = std::isfinite(e) ? std::max(e, 0.0) : 0.0;
        if (shows_loss(lost_bb)) lost = lost_bb;
    }
    std::string note = "Solver: " + (mine != nullptr ? mine->label : action_label(action)) + " " +
                       solver_share_text(mine != nullptr ? mine->freq : 0.0) + "%";
    if (lost) note += " · " + loss_text(*lost);
    note += (indifferent && shows_loss(*lost) ? " — nearly indifferent to " : " — plays ") +
            top->label + " " + solver_share_text(top->freq) + "%";
    return graded(situation, verdict, lost_bb, std::move(note));
}

PreflopGrade grade_preflop_spot(const PreflopAdvice& advice, ActionKind kind,
                                const LegalActions& legal, Chips big_blind) {
    PreflopGrade g;
    g.feedback = grade_preflop_decision(advice, kind, legal, big_blind);
    const std::string_view chosen = action_kind_category(kind);
    bool listed = false;
    for (const CategoryFreq& row : category_frequencies(advice))
        if (row.category == chosen) listed = row.freq >= 0.001;
    g.tally_frequencies = listed || !g.feedback.ok;
    if (g.feedback.ok) {
        g.verdict = g.feedback.message.starts_with("Optimal") ? Verdict::Optimal : Verdict::InRange;
    } else {
        g.verdict = Verdict::Mistake;
        g.ev_lost_bb = kind == ActionKind::Fold ? 1.2 : 0.8;
    }
    return g;
}

// ---- Records ---------------------------------------------------------------------------------

std::string action_label(Action action) {
    switch (action.kind) {
    case ActionKind::Fold: return "Fold";
    case ActionKind::Check: return "Check";
    case ActionKind::Call: return "Call";
    case ActionKind::Bet: return "Bet " + std::to_string(action.to);
    case ActionKind::Raise: break;
    }
    return "Raise " + std::to_string(action.to);
}

DecisionRecord build_decision_record(const CoachSpot& spot, std::string_view situation,
                                     Action action, Verdict verdict, double ev_lost_bb,
                                     std::string note, std::string_view street_name) {
    DecisionRecord r;
    r.hand_number = spot.hand_number;
    r.street = std::string(street_name);
    r.position = spot.position;
    r.situation = std::string(situation);
    r.action = action_label(action);
    r.verdict = verdict;
    r.ev_lost_bb = ev_lost_bb;
    r.note = std::move(note);
    return r;
}

// ---- Reads consulted while noting ------------------------------------------------------------

std::vector<std::size_t> read_opponents(const Session& session) {
    std::vector<std::size_t> seats;
    for (const Seat& seat : session.game.seats) {
        const std::size_t s = seat.seat;
        if (s == session.hero_seat || !in_hand(seat) || s >= session.read_levels.size()) continue;
        if (session.read_levels[s] != ReadLevel::None) seats.push_back(s);
    }
    return seats;
}

std::size_t stickiest_opponent(std::span<const std::size_t> seats, const Session& session) {
    std::size_t best = seats.front();
    for (const std::size_t s : seats.subspan(1))
        if (session.profiles.at(s).fold_bias < session.profiles.at(best).fold_bias) best = s;
    return best;
}

// ---- The hero's action -----------------------------------------------------------------------

namespace {

// What the coach holds for one call besides the spot.
struct Noted {
    CoachSpot spot;
    std::optional<PreflopAdvice> advice;
    LegalActions legal;
    bool facing_raise = false;
    std::optional<Style> villain_style;
    std::optional<Skill> villain_skill;
    std::optional<Chips> covers; // the raise-to that puts the other seats all in
};

Noted note_spot(const Session& session) {
    const Game& g = session.game;
    const std::size_t hero_seat = session.hero_seat;
    const Seat& hero = g.seats.at(hero_seat);
    Noted n;
    n.advice = coach_preflop_advice(session);
    n.legal = legal_actions(g).value();
    n.covers = covering_raise_to(g, hero_seat);

    // The villain whose bet the hero faces.
    const bool facing = hero.committed_street < g.current_bet;
    const bool villain_bet = facing && g.aggressor && *g.aggressor != hero_seat;
    if (villain_bet && *g.aggressor < session.profiles.size()) {
        n.villain_style = session.profiles[*g.aggressor].style;
        n.villain_skill = session.profiles[*g.aggressor].skill;
    }

    CoachSpot& spot = n.spot;
    spot.position = std::string(hero_position_name(g, hero_seat));
    spot.board = g.board;
    spot.hand_number = session.hand_number;
    spot.call_amount =
        std::min(hero.stack, g.current_bet - std::min(g.current_bet, hero.committed_street));
    spot.pot = total_pot(g);
    spot.big_blind = std::max<Chips>(g.config.big_blind, 1);
    for (const Seat& seat : g.seats)
        if (seat.seat != hero_seat && in_hand(seat)) spot.opponents += 1;
    if (hero.hole) spot.hero_hole = *hero.hole;
    spot.street = g.street;
    spot.rake_bps = session.config.rake_bps;
    spot.rake_cap = session.config.rake_cap;
    const Chips forced = g.config.big_blind * (g.straddle_posted ? 2 : 1);
    n.facing_raise = g.current_bet > forced;

    if (g.street != Street::Flop && g.street != Street::Turn && g.street != Street::River) return n;
    std::optional<PendingBet> pending;
    if (facing) {
        const double call = static_cast<double>(spot.call_amount);
        const double before = std::max(static_cast<double>(spot.pot) - call, 1.0);
        spot.bet_fraction = std::clamp(call / before, 0.05, 4.0);
        if (villain_bet) pending = PendingBet{*g.aggressor, spot.bet_fraction};
    }
    spot.villain_ranges = collect_villain_ranges(range_context(g, hero_seat, pending));
    if (facing) spot.advised_continue = view_advises_continue(session);

    // The pot odds as the read on the bettor prices them.
    if (villain_bet && *g.aggressor < session.read_levels.size() &&
        session.read_levels[*g.aggressor] != ReadLevel::None) {
        const double odds =
            pot_odds_after_rake(spot.pot, n.legal.call_amount, spot.rake_bps, spot.rake_cap);
        spot.read_pot_odds = seat_defence_exploit(session, *g.aggressor, odds, 0.0, g.board.size())
                                 .adjusted_pot_odds;
    }

    const auto readers = read_opponents(session);
    if (!readers.empty()) {
        if (const auto a = seat_exploit(session, stickiest_opponent(readers, session)))
            spot.read_value_threshold =
                std::clamp(value_threshold(spot.opponents) / a->thin_value_mult, 0.45, 0.88);
    }
    return n;
}

std::optional<DecisionRecord> grade_preflop(Session& session, const Noted& n, Action action) {
    const PreflopGrade g = grade_preflop_spot(*n.advice, action.kind, n.legal, n.spot.big_blind);
    session.feedback = g.feedback;
    if (g.tally_frequencies) {
        const std::string label = raise_action_label(n.advice->situation);
        const std::string_view chosen = action_kind_category(action.kind);
        for (const CategoryFreq& row : category_frequencies(*n.advice))
            record_frequency_sample(session.stats, label, row.category, row.freq,
                                    row.category == chosen);
    }
    return build_decision_record(n.spot, n.facing_raise ? "vs raise" : "open / RFI", action,
                                 g.verdict, g.ev_lost_bb, g.feedback.message, "Preflop");
}

std::string_view postflop_situation(ActionKind kind) {
    switch (kind) {
    case ActionKind::Fold: return "fold vs bet";
    case ActionKind::Check: return "check";
    case ActionKind::Call: return "call vs bet";
    case ActionKind::Bet:
    case ActionKind::Raise: break;
    }
    return "bet / raise";
}

// The answer given for the decision the hero is at, or none.
const SolverAnswer* answer_for_decision(const Session& session, const SolverAnswer* solved) {
    if (solved == nullptr) return nullptr;
    const Game& g = session.game;
    const bool same = solved->hand_number == session.hand_number && solved->street == g.street &&
                      solved->actions_before == g.history.size();
    return same ? solved : nullptr;
}

std::optional<DecisionRecord> grade_postflop(Session& session, const Noted& n, Action action,
                                             const SolverAnswer* solved) {
    const CoachSpot& spot = n.spot;
    const std::string_view street = street_name(spot.street); // "Flop", "Turn" or "River"
    if (spot.call_amount > 0) {
        const double call = static_cast<double>(spot.call_amount);
        const double rest = raked_rest(spot.pot, spot.call_amount, spot.rake_bps, spot.rake_cap);
        const double frac = std::clamp(call / rest, 0.05, 4.0);
        double required = 1.0 / (1.0 + frac);
        if (spot.read_pot_odds && *spot.read_pot_odds > 0.000001)
            required = std::clamp(required * (call / (2.0 * call + rest)) / *spot.read_pot_odds,
                                  0.02, 0.98);
        record_mdf_sample(session.stats,
                          std::string(street) + " · " + std::string(mdf_bucket(frac)), required,
                          action.kind != ActionKind::Fold);
    }
    if (action.kind == ActionKind::Fold && spot.call_amount == 0) return std::nullopt;
    // The quick estimate, run only when it grades (or prices) the action.
    const std::uint64_t decisions_before = session.stats.decisions;
    const auto estimate = [&] {
        const double e = action.kind == ActionKind::Check
                             ? 0.0
                             : postflop_equity(spot, action.kind, decisions_before);
        return grade_postflop_decision(spot, action, e);
    };
    // The solver's answer shown for this decision grades every action. One it has no figure for
    // costs what the estimate finds, which prices only a fold or a call (a bet or check: 0).
    const auto estimate_lost = [&] {
        if (action.kind != ActionKind::Call && action.kind != ActionKind::Fold) return 0.0;
        const auto g = estimate();
        return g ? g->ev_lost_bb : 0.0;
    };
    std::optional<DecisionGrade> g;
    if (solved)
        g = grade_by_solver(*solved, n.legal, n.covers, action, postflop_situation(action.kind),
                            spot.big_blind, estimate_lost);
    if (!g) g = estimate();
    if (!g) return std::nullopt;
    return build_decision_record(spot, g->situation, action, g->verdict, g->ev_lost_bb,
                                 std::move(g->note), street);
}

} // namespace

std::optional<ActionError> coach_hero_action(Session& session, Action action,
                                             const SolverAnswer* solved) {
    const Game& g = session.game;
    if (!g.to_act || *g.to_act != session.hero_seat) return ActionError::NotYourTurn;

    const Noted noted = note_spot(session);
    const SolverAnswer* answer = answer_for_decision(session, solved);
    // Set before applying, so a refused action sets them too (the same spot notes the same).
    if (noted.villain_style) {
        session.villain_style = noted.villain_style;
        session.villain_skill = noted.villain_skill;
    }
    if (const auto refused = apply_action(session.game, action)) return refused;

    std::optional<DecisionRecord> record;
    const Street street = noted.spot.street;
    const bool postflop =
        street == Street::Flop || street == Street::Turn || street == Street::River;
    const bool has_cards = session.game.seats[session.hero_seat].hole.has_value();
    if (noted.advice)
        record = grade_preflop(session, noted, action);
    else if (postflop && has_cards)
        record = grade_postflop(session, noted, action, answer);
    if (record) record_decision(session.stats, *record, noted.villain_style, noted.villain_skill);

    after_accepted_action(session);
    return std::nullopt;
}

} // namespace poker
