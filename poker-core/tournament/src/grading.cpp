#include "poker/cash/coach.hpp"
#include "poker/preflop/advice.hpp"
#include "poker/preflop/positions.hpp"
#include "poker/tournament/tourney.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <stdexcept>

namespace poker {

namespace {

enum LeakCategory : std::size_t { kPushFold, kPreflopOpen, kPreflopDefense, kCallFold, kBet };

// The hint's own action, or what the view makes of it under the legal actions: the call or
// check that stands in for a jam that cannot be made, or a call of the whole stack.
bool follows_hint(const PushFoldHint& hint, ActionKind kind, const LegalActions& legal,
                  Chips big_blind) {
    const bool aggressive = kind == ActionKind::Bet || kind == ActionKind::Raise;
    bool named = kind == ActionKind::Fold;
    if (hint.action == "Jam all-in" || hint.action == "Re-steal jam")
        named = aggressive;
    else if (hint.action == "Call the jam")
        named = kind == ActionKind::Call;
    else if (hint.action == "Check")
        named = kind == ActionKind::Check;
    if (named) return true;
    try {
        return action_kind_category(action_text(hint.action, legal, big_blind).kind) ==
               action_kind_category(kind);
    } catch (const std::invalid_argument&) {
        return false; // reversed raise bounds: the hint cannot be read as an action
    }
}

// A defence decision's MDF bucket and the defence frequency it requires.
struct DefenceSpot {
    std::string label;
    double required = 0.0;
};

void tally(LeakTally& s, const TourneyGrade& g) {
    s.decisions += 1;
    s.mistakes += g.mistake ? 1 : 0;
    s.ev_lost_bb += g.ev_lost_bb;
}

void tally(DecisionTally& s, const TourneyGrade& g) {
    s.decisions += 1;
    s.mistakes += g.mistake ? 1 : 0;
    s.ev_lost_bb += g.ev_lost_bb;
}

} // namespace

TourneyGrade grade_push_fold(const PushFoldHint& hint, ActionKind kind, const LegalActions& legal,
                             Chips big_blind) {
    TourneyGrade g{kPushFold, 0.0, false};
    if (follows_hint(hint, kind, legal, big_blind)) return g;
    const double x = std::min(std::abs(hint.hand_pct - hint.threshold_pct) / 100.0, 1.0);
    g.mistake = true;
    g.ev_lost_bb = kind == ActionKind::Fold ? 4.0 * x + 1.2 : 3.0 * x + 0.8;
    return g;
}

bool icm_defence_continues(const IcmDefence& defence) {
    return defence.read_icm_should_continue.value_or(defence.icm_should_continue);
}

TourneyGrade grade_defence(const IcmDefence& defence, ActionKind kind, Chips call, Chips pot,
                           Chips big_blind) {
    const double price = defence.read_icm_pot_odds.value_or(defence.icm_pot_odds);
    const double q = defence.base.hero_equity;
    const double at_stake = static_cast<double>(call) + static_cast<double>(pot);
    const double bb = static_cast<double>(std::max<Chips>(big_blind, 1));
    const bool continues = icm_defence_continues(defence);
    // The advised call or fold gives up nothing, whatever the chip price says.
    const bool advised =
        (kind == ActionKind::Call && continues) || (kind == ActionKind::Fold && !continues);
    const double lost = advised ? 0.0 : call_fold_lost_bb(kind, q, price, at_stake, bb);
    return TourneyGrade{kCallFold, lost, call_fold_mistake(kind, lost > 0.05, continues)};
}

std::optional<ActionError> tourney_hero_action(Tourney& t, Action action) {
    Game& game = t.game;
    // Step 1: only the hero's turn is graded or applied.
    if (game.to_act != std::size_t{0} || game.seats.empty()) return ActionError::NotYourTurn;
    const Seat& hero = game.seats[0];
    const Chips bb = std::max<Chips>(current_blind_level(t.field).big_blind, 1);

    // Steps 2-3: the coaching of the spot before the action, and the grade against it.
    const std::optional<PushFoldHint> hint = push_fold_hint(t);
    const std::optional<PreflopAdvice> advice = preflop_advice_in_tournament(t);
    const Chips pot = total_pot(game);
    const Chips to_call = game.current_bet > hero.committed_street
                              ? std::min(game.current_bet - hero.committed_street, hero.stack)
                              : 0;
    // The hero is to act, so there are legal actions; with no raise open, the call or check that
    // stands in for an advised raise follows the advice, as the view recommends it.
    const LegalActions legal = legal_actions(game).value();
    std::optional<TourneyGrade> grade;
    if (hint) {
        grade = grade_push_fold(*hint, action.kind, legal, bb);
    } else if (advice && game.street == Street::Preflop && game.board.empty()) {
        const Feedback f = grade_preflop_decision(*advice, action.kind, legal, bb);
        const bool fold = action.kind == ActionKind::Fold;
        grade = TourneyGrade{game.current_bet > bb ? kPreflopDefense : kPreflopOpen,
                             f.ok   ? 0.0
                             : fold ? 1.2
                                    : 0.8,
                             !f.ok};
    } else if (const std::optional<IcmDefence> defence = icm_defence(t)) {
        grade = grade_defence(*defence, action.kind, to_call, pot, bb);
    } else if (tourney_betting_advice(t)) {
        grade = TourneyGrade{kBet, 0.0, false};
    }

    // Step 4: what the statistics record, noted before the hand moves on.
    const std::size_t n = game.seats.size();
    const std::string position(
        position_name(static_cast<std::uint32_t>(game.button % n), static_cast<std::uint32_t>(n)));
    std::optional<BotProfile> villain;
    if (game.current_bet > hero.committed_street && game.aggressor && *game.aggressor != 0 &&
        *game.aggressor < t.profiles.size())
        villain = t.profiles[*game.aggressor];
    std::optional<DefenceSpot> defence_spot;
    const bool postflop =
        game.street == Street::Flop || game.street == Street::Turn || game.street == Street::River;
    if (postflop && to_call > 0) {
        const Chips rest = pot > to_call ? std::max<Chips>(pot - to_call, 1) : 1;
        const double q =
            std::clamp(static_cast<double>(to_call) / static_cast<double>(rest), 0.05, 4.0);
        defence_spot =
            DefenceSpot{std::string(street_name(game.street)) + " · " + std::string(mdf_bucket(q)),
                        1.0 / (q + 1.0)};
    }

    // Step 5: a refused action records nothing.
    if (const std::optional<ActionError> refused = apply_action(game, action)) return refused;

    // Step 6: push/fold counters.
    if (hint) {
        t.pf_decisions += 1;
        t.pf_correct += follows_hint(*hint, action.kind, legal, bb) ? 1 : 0;
    }
    // Step 7: the grade in its leak category, ICM regime, villain and position.
    if (grade) {
        tally(t.leak_stats[grade->category], *grade);
        const double e = seat_bubble_factor(t, 0);
        tally(t.regime_stats[e < 1.08 ? 0 : e < 1.4 ? 1 : 2], *grade);
        if (villain) {
            tally(t.style_stats[static_cast<std::size_t>(villain->style)], *grade);
            tally(t.skill_stats[static_cast<std::size_t>(villain->skill)], *grade);
        }
        tally(t.position_stats[position], *grade);
    }
    // Step 8: frequency discipline against the preflop advice, when the hero's choice was
    // advised at all.
    if (advice) {
        const std::array<CategoryFreq, 4> freqs = category_frequencies(*advice);
        const std::string_view chosen = action_kind_category(action.kind);
        const auto it = std::find_if(freqs.begin(), freqs.end(),
                                     [&](const CategoryFreq& c) { return c.category == chosen; });
        if (it != freqs.end() && it->freq >= 0.001) {
            const std::string situation = raise_action_label(advice->situation);
            for (const CategoryFreq& c : freqs) {
                FreqTally& f = t.freq_stats[{situation, std::string(c.category)}];
                f.n += 1;
                f.expected += c.freq;
                f.var += c.freq * (1.0 - c.freq);
                f.actual += c.category == chosen ? 1 : 0;
            }
        }
    }
    // Step 9: defence discipline.
    if (defence_spot) {
        MdfTally& m = t.mdf_stats[defence_spot->label];
        const double g = defence_spot->required;
        m.faced += 1;
        m.continued += action.kind == ActionKind::Fold ? 0 : 1;
        m.required_sum += g;
        m.var_sum += g * (1.0 - g);
    }
    // Step 10.
    after_tournament_action(t);
    return std::nullopt;
}

TourneyLeakTable tourney_leak_table(const Tourney& t) {
    TourneyLeakTable table;
    std::uint32_t mistakes = 0;
    for (std::size_t i = 0; i < kLeakCategories.size(); ++i) {
        const LeakTally& s = t.leak_stats[i];
        table.decisions += s.decisions;
        mistakes += s.mistakes;
        table.ev_lost_bb += s.ev_lost_bb;
        if (s.decisions != 0)
            table.rows.push_back(
                {std::string(kLeakCategories[i]), s.decisions, s.mistakes, s.ev_lost_bb});
    }
    std::stable_sort(table.rows.begin(), table.rows.end(),
                     [](const TourneyLeakRow& a, const TourneyLeakRow& b) {
                         return a.ev_lost_bb > b.ev_lost_bb;
                     });
    if (!table.rows.empty() && table.rows.front().ev_lost_bb > 0.001)
        table.biggest_leak = table.rows.front().category;
    if (table.decisions != 0)
        table.accuracy = static_cast<double>(table.decisions - mistakes) * 100.0 /
                         static_cast<double>(table.decisions);
    return table;
}

} // namespace poker
