#include "poker/preflop/advice.hpp"
#include "poker/cash/coach.hpp"
#include "poker/cash/view.hpp"
#include "poker/engine/board.hpp"
#include "poker/engine/format.hpp"
#include "poker/preflop/positions.hpp"
#include "poker/tournament/tourney.hpp"

#include "advice_internal.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>

namespace poker {

namespace {

// Below this many outs a call keeps a small safety margin over the price.
constexpr std::uint32_t kDrawOuts = 8;
constexpr double kCallMargin = 0.025;
// Monte Carlo rounds of each coaching equity; the generators are seeded from the spot.
constexpr std::uint32_t kCoachRounds = 400;

Chips level_big_blind(const Tourney& t) {
    return std::max<Chips>(current_blind_level(t.field).big_blind, 1);
}

bool hero_to_act(const Game& g) {
    return g.to_act == std::size_t{0} && !g.seats.empty();
}

bool postflop(const Game& g) {
    return g.street == Street::Flop || g.street == Street::Turn || g.street == Street::River;
}

// (seat - button - 1) mod n: a seat's turn after the flop, larger acts later.
std::size_t postflop_order(std::size_t seat, std::size_t button, std::size_t n) {
    return (seat % n + 2 * n - button % n - 1) % n;
}

std::size_t live_villains(const Game& g) {
    std::size_t k = 0;
    for (std::size_t i = 1; i < g.seats.size(); ++i) k += in_hand(g.seats[i]) ? 1 : 0;
    return k;
}

// The hero's hole cards followed by the board.
std::vector<Card> hero_cards(const HoleCards& hole, const std::vector<Card>& board) {
    std::vector<Card> cards(hole.begin(), hole.end());
    cards.insert(cards.end(), board.begin(), board.end());
    return cards;
}

// With no raise open, the rows that raise read as the call or check standing in for them (one
// row, where the advice already had it), so the chart offers only what can be played, ranked
// again by frequency. The note keeps only what advises no raise and ends on the chart's play.
void stand_in_for_raises(PreflopAdvice& advice, const LegalActions& legal) {
    const std::string stand_in = legal.can_call ? "Call" : "Check";
    const auto raises = [](const PreflopActionRow& row) {
        return action_category(row.label) == "raise";
    };
    const auto by_freq = [](const PreflopActionRow& a, const PreflopActionRow& b) {
        return a.freq < b.freq;
    };
    const auto top = std::max_element(advice.actions.begin(), advice.actions.end(), by_freq);
    const bool instead = top != advice.actions.end() && raises(*top);
    std::vector<std::pair<std::string, double>> rows;
    for (const PreflopActionRow& row : advice.actions) {
        const std::string& label = raises(row) ? stand_in : row.label;
        const auto same =
            std::find_if(rows.begin(), rows.end(), [&](const auto& r) { return r.first == label; });
        if (same == rows.end())
            rows.emplace_back(label, row.freq);
        else
            same->second += row.freq;
    }
    advice.actions = action_rows_by_freq(std::move(rows));
    // What the rows leave unlisted is played as the check or fold, as the coach draws it.
    double listed = 0.0;
    for (const PreflopActionRow& row : advice.actions) listed += row.freq;
    std::string play = legal.can_check ? "check" : "fold";
    if (!advice.actions.empty() && advice.actions.front().freq >= 1.0 - listed)
        play = action_category(advice.actions.front().label);
    advice.note = detail::no_raise_note(advice.note, play, instead && play != "fold");
}

// Word stems of a raise, a jam or an open (bluffs, steals and the push/fold ranges are raises
// here) and of a size.
// clang-format off
constexpr std::string_view kRaiseStems[] = {
    "rais", "3-bet", "4-bet", "5-bet", "bet", "jam", "shove", "reshove", "squeez", "iso",
    "re-steal", "steal", "open", "bluff", "nash", "size",
};
// clang-format on

bool word_char(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-';
}

bool advises_raise(std::string_view sentence) {
    std::string lower(sentence);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const std::string_view text = lower;
    for (std::size_t i = 0; i < text.size();) {
        if (!word_char(text[i])) {
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < text.size() && word_char(text[j])) ++j;
        const std::string_view word = text.substr(i, j - i);
        i = j;
        // "16bb", "5bb": a size.
        if (std::isdigit(static_cast<unsigned char>(word.front())) != 0 && word.ends_with("bb"))
            return true;
        for (const std::string_view stem : kRaiseStems)
            if (word.starts_with(stem)) return true;
    }
    return false;
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

// The kept sentences of one part of a note: a sentence ends at a full stop before a space or
// the end, but not the one of "incl.".
std::string kept_sentences(std::string_view part) {
    std::string kept;
    const auto keep = [&](std::string_view sentence) {
        sentence = trimmed(sentence);
        if (sentence.empty() || advises_raise(sentence)) return;
        if (!kept.empty()) kept += ' ';
        kept += sentence;
    };
    std::size_t begin = 0;
    for (std::size_t i = 0; i < part.size(); ++i) {
        if (part[i] != '.' || (i + 1 < part.size() && part[i + 1] != ' ')) continue;
        if (part.substr(begin, i - begin).ends_with("incl")) continue;
        keep(part.substr(begin, i + 1 - begin));
        begin = i + 1;
    }
    keep(part.substr(std::min(begin, part.size())));
    return kept;
}

} // namespace

namespace detail {

bool icm_continues(double hero_equity, double price, std::uint32_t draw_outs) {
    const double margin = draw_outs < kDrawOuts ? kCallMargin : 0.0;
    return hero_equity >= price + margin;
}

Recommendation exploit_on_air(const BettingAdvice& advice, Recommendation exploit) {
    BettingAdvice demoted = advice;
    demoted.recommend = exploit;
    shape_betting_advice(demoted, true, true); // last to act: only the air rule applies
    return demoted.recommend;
}

std::string without_raise_advice(std::string_view note) {
    // The parts of a note (the read-based tail) are joined by a middle dot.
    constexpr std::string_view kJoint = " · ";
    std::string out;
    for (std::size_t begin = 0; begin <= note.size();) {
        const std::size_t cut = std::min(note.find(kJoint, begin), note.size());
        const std::string part = kept_sentences(note.substr(begin, cut - begin));
        if (!part.empty()) out += (out.empty() ? "" : std::string(kJoint)) + part;
        begin = cut + kJoint.size();
    }
    return out;
}

std::string no_raise_note(std::string_view note, std::string_view play, bool instead) {
    std::string out = without_raise_advice(note);
    if (!out.empty()) out += ' ';
    out += "No raise is open — ";
    out += play;
    out += instead ? " instead." : ".";
    return out;
}

} // namespace detail

DefenceMath defence_math(Chips pot_before_call, Chips call, double hero_equity,
                         std::uint32_t outs) {
    const double t = static_cast<double>(pot_before_call);
    const double m = static_cast<double>(call);
    const double f = t > 0.0 && m / t > 0.0 ? m / t : 0.0;
    // The cash panel's numbers, heads-up, with every out counted as one of the "other" outs.
    return build_defence_math(f, 1, hero_equity, Outs{0, outs}, 0, call, t);
}

double call_bubble_factor(double bubble_factor, Chips hero_stack, Chips bettor_stack, Chips call,
                          Chips pot_after_call) {
    const double e = bubble_factor;
    if (!(e > 1.0) || hero_stack == 0) return 1.0;
    const Chips effective = std::min(hero_stack, bettor_stack);
    const double behind = effective > call ? static_cast<double>(effective - call) : 0.0;
    const double k =
        (e - 1.0) / (behind / std::max(static_cast<double>(pot_after_call), 1.0) + 1.0);
    const double cover =
        std::clamp(static_cast<double>(bettor_stack) / static_cast<double>(hero_stack), 0.0, 1.0);
    return std::clamp(cover * k + 1.0, 1.0, e);
}

double icm_pot_odds(double call_bubble_factor, double bet_frac) {
    const double e = call_bubble_factor;
    const double b = std::max(bet_frac, 0.0);
    return std::min(e * b / ((e + 1.0) * b + 1.0), 0.999);
}

std::optional<BettingIcmAdvice> icm_betting_advice(double value_threshold, double size_frac,
                                                   double bubble_factor) {
    const double e = bubble_factor;
    if (!(e > 1.02)) return std::nullopt;
    BettingIcmAdvice a;
    a.bubble_factor = e;
    // The betting advice never sizes below 0.2 of the pot, so the bounds stay ordered.
    a.icm_size_frac = std::clamp(size_frac / std::sqrt(e), 0.2, std::max(size_frac, 0.2));
    a.icm_value_threshold = std::min(value_threshold + 0.06 * (e - 1.0), 0.93);
    a.bluff_keep = std::min(1.0 / std::pow(e, 1.5), 1.0);
    const std::string factor = format_fixed(e, 1);
    const std::string size = format_percent(a.icm_size_frac); // whole percent
    if (e > 1.5)
        a.note = "Heavy ICM (bubble factor " + factor + "): size DOWN to ~" + size +
                 "% pot, value-only, kill bluffs — survival > chips.";
    else
        a.note = "ICM (bubble factor " + factor + "): size down to ~" + size +
                 "% pot, lean value, cut bluffs vs chip-EV.";
    return a;
}

std::vector<ClassRange> tourney_villain_ranges(const Game& game,
                                               std::optional<PendingBet> pending) {
    RangeContext context = range_context(game, 0, pending);
    context.trim = true;
    std::vector<ClassRange> ranges;
    for (std::size_t seat = 1; seat < game.seats.size(); ++seat)
        if (std::optional<ClassRange> r = villain_range(seat, context))
            ranges.push_back(std::move(*r));
    return ranges;
}

// ---- Tournament preflop advice --------------------------------------------------------------

std::optional<PreflopAdvice> preflop_advice_in_tournament(Tourney& t) {
    const Game& g = t.game;
    if (t.over || g.street != Street::Preflop || !g.board.empty() || !hero_to_act(g))
        return std::nullopt;
    const Seat& hero = g.seats[0];
    if (!hero.hole) return std::nullopt;
    const BlindLevel level = current_blind_level(t.field);
    const Chips bb = level_big_blind(t);
    const double bbd = static_cast<double>(bb);
    const double depth = static_cast<double>(hero.stack + hero.committed_street) / bbd;
    if (!(depth > kPushFoldMaxBb)) return std::nullopt; // the push/fold hint's spot
    const bool is_bb = g.bb_seat == 0;
    const bool checked_to = hero.committed_street >= g.current_bet;
    const std::optional<LegalActions> legal = legal_actions(g);
    // The small blind with nothing to call (the big blind all in for less) and limpers who can
    // answer a raise: the big blind's option is his. With no raise open the hint's check is.
    const bool sb_option = checked_to && !is_bb && g.current_bet <= bb && legal && legal->can_raise;
    if (checked_to && !(is_bb && g.current_bet <= bb) && !sb_option) return std::nullopt;

    // Step 1: the spot.
    const std::size_t n = g.seats.size();
    const HandClass hand = hand_class_of((*hero.hole)[0], (*hero.hole)[1]);
    const std::string position(
        position_name(static_cast<std::uint32_t>(g.button % n), static_cast<std::uint32_t>(n)));
    const auto behind = static_cast<std::uint32_t>(g.bb_seat);
    const std::uint32_t limpers = count_limpers(g, g.bb_seat, bb);
    const std::uint32_t callers = count_matching_callers(g, bb);
    const bool ip = g.aggressor && *g.aggressor != 0
                        ? postflop_order(0, g.button, n) > postflop_order(*g.aggressor, g.button, n)
                        : behind < 4;
    const double a = static_cast<double>(g.current_bet) / bbd;

    // Step 2: the builder of the spot; every row from the unopened one down may be rewritten
    // for the stack depth.
    PreflopAdvice advice;
    bool short_stack = true;
    if (checked_to) {
        advice = advise_bb_option(hand, limpers);
        if (sb_option) {
            advice.position = position;
            advice.situation = "SB option vs limpers";
        }
        short_stack = false;
    } else if (g.current_bet <= bb && limpers > 0) {
        advice = advise_iso(hand, position, behind, limpers);
        short_stack = false;
    } else if (g.current_bet <= bb) {
        const double open = depth < 25.0 ? 2.0 : depth < 40.0 ? 2.2 : 2.5;
        advice = advise_unopened(hand, position, behind, open);
    } else if (a <= 5.5 && !is_bb && callers > 0) {
        advice = add_size_note(advise_squeeze(hand, position, ip, callers), a, ip, callers, depth);
    } else if (a <= 5.5 && !is_bb && position == "BTN") {
        advice = advise_closing_button(hand, position);
    } else if (a <= 5.5 && !is_bb) {
        advice = add_size_note(advise_facing_raise(hand, position, ip), a, ip, 0, depth);
    } else if (a <= 5.5) {
        advice = add_size_note(advise_bb_defense(hand, a, callers > 0), a, false, callers, depth);
    } else if (a <= 13.5) {
        advice = add_size_note(advise_vs_3bet(hand, position, ip), a, ip, callers, depth);
    } else if (a <= 32.0) {
        advice = advise_vs_4bet(hand, position, ip);
    } else {
        advice = advise_vs_5bet_jam(hand, position);
    }
    if (short_stack) {
        const bool late = position == "CO" || position == "SB" || position == "BTN";
        advice = advise_short_stack(std::move(advice), depth, seat_bubble_factor(t, 0),
                                    level.ante > 0, late, is_bb);
    }
    read_adjusted_preflop_note(advice, g, 0, bb, t.read_levels, t.profiles);
    // Step 3: no raise open and a call short of the hero's whole stack (which would be his jam).
    if (legal && detail::jam_closed(*legal, hero.stack)) stand_in_for_raises(advice, *legal);
    return advice;
}

// ---- Tournament betting advice --------------------------------------------------------------

std::optional<TourneyBetting> tourney_betting_advice(const Tourney& t) {
    const Game& g = t.game;
    if (!postflop(g) || !hero_to_act(g)) return std::nullopt;
    const Seat& hero = g.seats[0];
    if (hero.committed_street < g.current_bet || hero.stack == 0 ||
        hero.stack + hero.committed_street <= g.current_bet || hero.acted || !hero.hole)
        return std::nullopt;
    const std::size_t villains = live_villains(g);
    if (villains == 0) return std::nullopt;

    // Steps 1-3: equity against the ranges, outs and the chip-EV advice.
    Rng rng = Rng::from_u64(std::uint64_t{t.field.hand_counter} * 2246822519ULL + g.board.size());
    const std::vector<ClassRange> ranges = tourney_villain_ranges(g);
    const double equity = equity_vs_ranges(*hero.hole, g.board, ranges, kCoachRounds, rng);
    const Outs outs = count_outs(hero_cards(*hero.hole, g.board));
    TourneyBetting out;
    BettingAdvice& advice = out.advice;
    advice = betting_advice(villains, equity, 0.66, g.board, outs.total());
    advice.flush_outs = outs.flush_suit;
    advice.tainted_outs = count_draw_outs(*hero.hole, g.board);

    // Steps 4-5: out of position thin value and marginal multiway value check, and so does air.
    const std::size_t n = g.seats.size();
    const std::size_t hero_order = postflop_order(0, g.button, n);
    std::vector<std::size_t> seats;
    bool last_to_act = true;
    for (std::size_t i = 1; i < n; ++i) {
        if (!in_hand(g.seats[i])) continue;
        seats.push_back(i);
        if (postflop_order(i, g.button, n) >= hero_order) last_to_act = false;
    }
    const bool air = holds_air(*hero.hole, g.board);
    shape_betting_advice(advice, last_to_act, air);
    // Step 6: the read-based adjustment against the stickiest read villain.
    out.exploit = build_betting_exploit(seats, t.read_levels, t.profiles, advice);
    if (out.exploit && air)
        out.exploit->recommend = detail::exploit_on_air(advice, out.exploit->recommend);
    return out;
}

// ---- ICM defence ----------------------------------------------------------------------------

std::optional<IcmDefence> icm_defence(Tourney& t) {
    const Game& g = t.game;
    if (!postflop(g) || !hero_to_act(g)) return std::nullopt;
    const Seat& hero = g.seats[0];
    if (!hero.hole || g.current_bet <= hero.committed_street) return std::nullopt;
    const Chips m = std::min(g.current_bet - hero.committed_street, hero.stack);
    if (m == 0) return std::nullopt;

    // Step 1: the price.
    const Chips pot = total_pot(g);
    const Chips rest = pot > m ? std::max<Chips>(pot - m, 1) : 1;
    const double u = static_cast<double>(m) / static_cast<double>(rest);
    // The bettor is the aggressor when he is a villain at the table; seat 0 stands for none.
    const std::size_t aggressor = g.aggressor.value_or(0);
    const std::size_t bettor = aggressor < g.seats.size() ? aggressor : 0;

    // Steps 2-4: equity with the bettor's range narrowed by his bet, then the chip-EV math.
    Rng rng =
        Rng::from_u64(m + g.board.size() + std::uint64_t{t.field.hand_counter} * 2654435761ULL);
    std::optional<PendingBet> pending;
    if (bettor != 0) pending = PendingBet{bettor, std::clamp(u, 0.05, 4.0)};
    const std::vector<ClassRange> ranges = tourney_villain_ranges(g, pending);
    const double equity = equity_vs_ranges(*hero.hole, g.board, ranges, kCoachRounds, rng);
    const Outs outs = count_outs(hero_cards(*hero.hole, g.board));
    IcmDefence d;
    d.base = build_defence_math(u, live_villains(g), equity, outs,
                                count_draw_outs(*hero.hole, g.board), m, static_cast<double>(rest));

    // No raise open (everyone else all in, or the betting not reopened): no raise is advised.
    if (const std::optional<LegalActions> legal = legal_actions(g); legal && !legal->can_raise) {
        d.base.raise_for_value = false;
        d.base.semi_bluff_raise = false;
    }

    // Steps 5-7: the bubble factor of this call and the ICM price. Chips in play on this
    // street, so a covering shove (no stack left) still covers the hero.
    d.bubble_factor = seat_bubble_factor(t, 0);
    const Seat& bet_seat = g.seats[bettor]; // the hero's own chips without a bettor
    const double e_call =
        std::max(call_bubble_factor(d.bubble_factor, hero.stack + hero.committed_street,
                                    bet_seat.stack + bet_seat.committed_street,
                                    m + hero.committed_street, 2 * m + rest),
                 1.0);
    d.icm_pot_odds = icm_pot_odds(e_call, std::max(d.base.bet_frac, 0.0));
    d.icm_should_continue =
        detail::icm_continues(d.base.hero_equity, d.icm_pot_odds, d.base.draw_outs);

    // Step 8: the bettor's read leans the ICM price as it leans the chip-EV one.
    if (bettor != 0 && bettor < t.read_levels.size() && t.read_levels[bettor] != ReadLevel::None &&
        bettor < t.profiles.size()) {
        d.exploit = seat_defence_exploit_at(t.read_levels, t.profiles, bettor, d.base.pot_odds,
                                            equity, g.board.size());
        if (d.base.pot_odds > 0.000001) {
            d.read_icm_pot_odds = std::clamp(
                d.exploit->adjusted_pot_odds / d.base.pot_odds * d.icm_pot_odds, 0.02, 0.98);
            d.read_icm_should_continue =
                detail::icm_continues(d.base.hero_equity, *d.read_icm_pot_odds, d.base.draw_outs);
        }
    }
    return d;
}

} // namespace poker
