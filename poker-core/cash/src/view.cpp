// The table view: seats, the hand's public state, the hero's coach panels and one suggestion.
#include "poker/cash/view.hpp"

#include "poker/cash/coach.hpp"
#include "poker/cash/session.hpp"
#include "poker/cash/stats.hpp"
#include "poker/engine/rng.hpp"
#include "poker/preflop/advice.hpp"

#include "coach_internal.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace poker {

namespace {

// Rounds given to equity_vs_ranges in both branches of hero_panels. The generators there are
// seeded from the hand's own state, so rebuilding the view of an unchanged spot shows the same
// equity instead of a flickering one.
constexpr std::uint32_t kViewRounds = 2000;
// Each purpose has its own multiplier, so the facing-bet, opening and preflop draws of one hand
// start from different seeds. The 64-bit type keeps the products with the hand number from being
// computed in a narrower type.
constexpr std::uint64_t kFacingSeedMul = 2654435761u;  // 0x9E3779B1
constexpr std::uint64_t kOpeningSeedMul = 2246822519u; // 0x85EBCA77
constexpr std::uint64_t kPreflopSeedMul = 2722868948u; // 0xA24BAED4

bool postflop(Street s) {
    return s == Street::Flop || s == Street::Turn || s == Street::River;
}

// Throws on a seat without a profile, unlike read_level_of, which takes a missing entry as no
// read. Every opponent in the view therefore needs a profile, while the read levels may be a
// shorter list.
const BotProfile& profile_of(const Session& session, std::size_t seat) {
    if (seat >= session.profiles.size())
        throw std::invalid_argument("build_game_view: seat " + std::to_string(seat) +
                                    " has no profile");
    return session.profiles[seat];
}

ReadLevel read_level_of(const Session& session, std::size_t seat) {
    return seat < session.read_levels.size() ? session.read_levels[seat] : ReadLevel::None;
}

// The hole cards followed by the board, as count_outs reads them.
std::vector<Card> hole_and_board(const HoleCards& hole, std::span<const Card> board) {
    std::vector<Card> cards(hole.begin(), hole.end());
    cards.insert(cards.end(), board.begin(), board.end());
    return cards;
}

// The hero acts last after the flop when his order (seat − button − 1) mod n is above every
// opponent's.
bool hero_in_position(const Game& g, std::size_t hero, std::span<const std::size_t> opponents) {
    const std::size_t n = g.seats.size();
    // Adding 2n before subtracting keeps the unsigned arithmetic from going below zero. With n = 6
    // and the button at seat 2, seat 3 gives 12 mod 6 = 0 (first to act) and the button gives 11
    // mod 6 = 5 (last).
    const auto order = [&](std::size_t s) { return (s % n + 2 * n - g.button % n - 1) % n; };
    return std::all_of(opponents.begin(), opponents.end(),
                       [&](std::size_t s) { return order(hero) > order(s); });
}

// Only one pair is ever filled: the defence fields when the hero owes chips, the betting fields
// when he may open. An exploit comes only together with its base panel, and all four stay empty
// when it is not the hero's postflop turn.
struct HeroPanels {
    std::optional<DefenceMath> defence;
    std::optional<DefenceExploit> defence_exploit;
    std::optional<BettingAdvice> betting;
    std::optional<BettingExploit> betting_exploit;
};

// Gives nothing when the last aggressor is the hero himself, so callers never look up a read or a
// profile for his own seat.
std::optional<std::size_t> villain_aggressor(const Game& g, std::size_t hero) {
    if (g.aggressor && *g.aggressor != hero) return g.aggressor;
    return std::nullopt;
}

// Step 3 and 4 of the view: the facing-a-bet math or the opening-bet advice, one estimate.
HeroPanels hero_panels(const Session& session) {
    HeroPanels p;
    const Game& g = session.game;
    const std::size_t hero_seat = session.hero_seat;
    if (!g.to_act || *g.to_act != hero_seat || !postflop(g.street)) return p;
    const Seat& hero = g.seats.at(hero_seat);
    if (!hero.hole) return p;
    const HoleCards& hole = *hero.hole;
    const auto cards = hole_and_board(hole, g.board);
    const Outs outs = count_outs(cards);
    const std::uint32_t tainted = count_draw_outs(hole, g.board);
    const auto opponents = live_opponent_seats(g.seats, hero_seat);
    const std::uint64_t board_cards = g.board.size();

    // Taking the minimum holds the debt at zero when the hero has already matched the bet. The
    // call is then capped by his stack: facing 500 with 100 in and 250 behind, he owes 400 but
    // calls 250.
    const Chips owed = g.current_bet - std::min(g.current_bet, hero.committed_street);
    const Chips call = std::min(hero.stack, owed);
    if (call > 0) {
        const Chips pot = total_pot(g);
        const double rest = raked_rest(pot, call, session.config.rake_bps, session.config.rake_cap);
        // The bet is measured against the raked rest, so a call of 50 with a rest of 100 gives b =
        // 0.5. Only the range lookup gets the clamped value; the defence math below uses b as it
        // is.
        const double b = static_cast<double>(call) / rest;
        const auto aggressor = villain_aggressor(g, hero_seat);
        const auto ranges = villain_ranges_facing(session, aggressor, std::clamp(b, 0.05, 4.0));
        // The call amount is part of the seed, so another bet size on the same street draws
        // another sample, while a repeated view of this one does not.
        Rng rng = Rng::from_u64(session.hand_number * kFacingSeedMul + board_cards + call);
        const double equity = equity_vs_ranges(hole, g.board, ranges, kViewRounds, rng);
        p.defence = build_defence_math(b, opponents.size(), equity, outs, tainted, call, rest);
        // Runs after build_defence_math because it reads the pot odds from it. Without an
        // aggressor other than the hero, or without a read on him, the baseline advice stands
        // alone.
        if (aggressor && read_level_of(session, *aggressor) != ReadLevel::None)
            p.defence_exploit = seat_defence_exploit(session, *aggressor, p.defence->pot_odds,
                                                     equity, g.board.size());
        return p;
    }

    // Reached with nothing left to call: a hero who is all in for less than the bet still has
    // current_bet above his commitment and gets no opening advice, nor does one who has already
    // acted or has nobody to bet into.
    if (g.current_bet > hero.committed_street || hero.stack == 0 || hero.acted || opponents.empty())
        return p;
    const auto ranges = villain_ranges_facing(session, std::nullopt, 0.0);
    Rng rng = Rng::from_u64(session.hand_number * kOpeningSeedMul + board_cards);
    const double equity = equity_vs_ranges(hole, g.board, ranges, kViewRounds, rng);
    BettingAdvice advice = betting_advice(opponents.size(), equity, 0.66, g.board, outs.total());
    advice.flush_outs = outs.flush_suit;
    advice.tainted_outs = tainted;
    const bool air = holds_air(hole, g.board);
    // Shaping comes before the exploit is built, so the read-based advice starts from a
    // recommendation that already respects position and air.
    shape_betting_advice(advice, hero_in_position(g, hero_seat, opponents), air);
    p.betting_exploit =
        build_betting_exploit(opponents, session.read_levels, session.profiles, advice);
    // The exploit may bring back a value or protection bet that the shaping had removed. The
    // second pass works on a copy and passes in_position as true, which skips the position rules
    // and leaves only the air rule to act; the baseline advice is untouched.
    if (p.betting_exploit && air) {
        BettingAdvice demoted = advice;
        demoted.recommend = p.betting_exploit->recommend;
        shape_betting_advice(demoted, true, true);
        p.betting_exploit->recommend = demoted.recommend;
    }
    p.betting = std::move(advice);
    return p;
}

// Facing a bet: the advice raises for value or as a semi-bluff when raising is open, else calls
// when the price (the read's, when there is one) allows.
bool advises_raise(const DefenceMath& d, const LegalActions& legal) {
    // Shared by recommend and view_advises_continue, so that both judge a raise by the same
    // condition.
    return legal.can_raise && (d.raise_for_value || d.semi_bluff_raise);
}

bool advises_call(const DefenceMath& d, const std::optional<DefenceExploit>& read) {
    // A read replaces the baseline decision outright; the two are not combined.
    return read ? read->should_continue : d.should_continue;
}

Action check_or_fold(const Game& g, const Seat& hero) {
    // Folding is suggested only when chips are owed; a hero who has matched the bet checks for
    // free.
    return hero.committed_street >= g.current_bet ? Action::check() : Action::fold();
}

bool bets_out(Recommendation r) {
    // Every recommendation outside these four ends as a check in recommend.
    return r == Recommendation::ValueBet || r == Recommendation::ThinValue ||
           r == Recommendation::SemiBluffBet || r == Recommendation::ProtectionBet;
}

// Step 6: one suggested action for the hero.
std::optional<Action> recommend(const Session& session, const GameView& view, Chips unit) {
    const Game& g = session.game;
    const Seat& hero = g.seats.at(session.hero_seat);
    // The caller must have filled view.legal, the coach panel and the hero panels before this
    // point; legal is dereferenced without a test.
    const LegalActions& legal = *view.legal;
    if (g.street == Street::Preflop && g.board.empty()) {
        if (!view.coach) return std::nullopt;
        const auto& rows = view.coach->actions;
        double total = 0.0;
        for (const auto& row : rows) total += row.freq;
        // Mixing in the decision count and the current bet gives separate decisions of one hand
        // their own draw, while repeated views of the same decision keep the same suggestion.
        Rng rng = Rng::from_u64(session.hand_number * kPreflopSeedMul +
                                session.stats.decisions * kFacingSeedMul + g.current_bet);
        const double u = uniform_f64(rng);
        // A total above 0.95 is treated as a complete mix and the draw is scaled to it: with rows
        // 0.5 and 0.47, u = 0.99 becomes 0.9603 and lands on the second row. A smaller total
        // leaves its remainder to check or fold, so with a total of 0.6, u = 0.8 passes every row.
        const double r = total > 0.95 ? u * total : u;
        double running = 0.0;
        for (const auto& row : rows) {
            running += row.freq;
            // The strict comparison means a row of frequency zero cannot be picked, since it does
            // not move the running sum.
            if (running > r) return action_text(row.label, legal, unit);
        }
        return check_or_fold(g, hero);
    }
    if (legal.call_amount > 0) {
        if (!view.defence) return std::nullopt;
        const DefenceMath& d = *view.defence;
        if (advises_raise(d, legal)) {
            // The multiplier applies to the call amount: at b = 0.5 it is 1/0.5 + 3 = 5, so a call
            // of 100 gives a raise to 500. A result under the legal minimum is lifted to the
            // current bet plus the minimum raise, and the stack limit is applied last.
            Chips x = round_chips(d.value_raise_to_x_bet * static_cast<double>(legal.call_amount));
            if (x < legal.min_raise_to) x = g.current_bet + g.min_raise;
            return Action::raise(std::min(x, legal.max_raise_to));
        }
        if (legal.can_call && advises_call(d, view.defence_exploit)) return Action::call();
        return check_or_fold(g, hero);
    }
    // The bet is unmatched yet there is nothing to call, so no action is suggested.
    if (g.current_bet > hero.committed_street) return std::nullopt;
    if (!view.betting) return Action::check();
    const Recommendation rec =
        view.betting_exploit ? view.betting_exploit->recommend : view.betting->recommend;
    // Size and recommendation must come from the same source: both from the exploit when there is
    // one, otherwise both from the baseline.
    const double size = view.betting_exploit ? view.betting_exploit->adjusted_size_frac
                                             : view.betting->suggested_size_frac;
    if (!bets_out(rec) || !legal.can_raise) return Action::check();
    const Chips to = round_chips(size * static_cast<double>(view.total_pot));
    return Action::bet(std::clamp(to, legal.min_raise_to, legal.max_raise_to));
}

// Step 7: the read-based preflop notes.
void preflop_notes(const Session& session, GameView& view) {
    const Game& g = session.game;
    const std::size_t n = g.seats.size();
    const std::size_t hero = session.hero_seat;
    // A straddle doubles the forced bet. With a big blind of 100 and a straddle, a current bet of
    // 200 still counts as unraised and only more than that takes the branch against an opener.
    const Chips forced = g.config.big_blind * (g.straddle_posted ? 2 : 1);
    if (g.current_bet > forced) {
        const auto aggressor = villain_aggressor(g, hero);
        if (!aggressor) return;
        const ReadLevel level = read_level_of(session, *aggressor);
        if (level == ReadLevel::None) return;
        const Style style = profile_of(session, *aggressor).style;
        // A full read names the exact style; any lesser read reveals only its family.
        view.preflop_exploit = level == ReadLevel::Full
                                   ? preflop_exploit_vs_opener(style)
                                   : coarse_style_label(family_of_style(style));
        return;
    }
    // The blinds are taken as the two seats after the button, which needs at least three players.
    if (n < 3) return;
    const std::size_t sb = (g.button + 1) % n;
    const std::size_t bb = (g.button + 2) % n;
    if (hero == sb || hero == bb) return;
    std::optional<std::size_t> target;
    // The big blind is preferred as the target; the small blind is used only when the big blind
    // has no read.
    if (read_level_of(session, bb) != ReadLevel::None)
        target = bb;
    else if (read_level_of(session, sb) != ReadLevel::None)
        target = sb;
    if (!target) return;
    if (const auto advice = seat_exploit(session, *target))
        view.preflop_steal = preflop_steal_exploit(*advice);
}

} // namespace

std::vector<std::size_t> live_opponent_seats(std::span<const Seat> seats, std::size_t hero_seat) {
    std::vector<std::size_t> out;
    // Compares the stored seat number, not the position in the span, and returns seats in span
    // order.
    for (const Seat& s : seats)
        if (s.seat != hero_seat && in_hand(s)) out.push_back(s.seat);
    return out;
}

// Recomputes the panels from the same seeds as the view, so it judges the same equity. No value
// means there was no postflop bet to answer or no legal action, which is different from advice to
// fold.
std::optional<bool> view_advises_continue(const Session& session) {
    const HeroPanels p = hero_panels(session);
    const std::optional<LegalActions> legal = legal_actions(session.game);
    if (!p.defence || !legal) return std::nullopt;
    return advises_raise(*p.defence, *legal) || advises_call(*p.defence, p.defence_exploit);
}

std::vector<SeatView> build_seat_views(std::span<const Seat> seats, const Session& session,
                                       std::size_t hero_seat, bool showdown) {
    // At Complete the seats still in the hand are shown even when the showdown flag is false.
    const bool reveal = showdown || session.game.street == Street::Complete;
    std::vector<SeatView> views;
    views.reserve(seats.size());
    for (const Seat& seat : seats) {
        const std::size_t s = seat.seat;
        const bool hero = s == hero_seat;
        SeatView v;
        v.seat = s;
        v.stack = seat.stack;
        v.committed_street = seat.committed_street;
        v.committed_total = seat.committed_total;
        v.status = seat.status;
        // The hero keeps his own cards even after folding. An opponent's cards are copied only on
        // a reveal and only if he is still in the hand, so otherwise the view carries no hole
        // cards for him.
        if (hero || (reveal && in_hand(seat))) v.hole = seat.hole;
        v.is_button = s == session.game.button;
        v.is_hero = hero;
        v.is_to_act = session.game.to_act == s;
        v.read_level = read_level_of(session, s);
        v.read_correct = v.read_level == ReadLevel::Full;
        // The hero's seat needs no profile. For opponents, style and skill are filled whatever the
        // read level; only the coarse style waits for a read.
        if (!hero) {
            const BotProfile& profile = profile_of(session, s);
            v.style = std::string(style_name(profile.style));
            v.skill = std::string(skill_name(profile.skill));
            if (v.read_level != ReadLevel::None)
                v.coarse_style = std::string(coarse_style_name(family_of_style(profile.style)));
            v.observed = s < session.observed.size() ? session.observed[s] : ObservedStats{};
        }
        v.exploit = seat_exploit(session, s);
        views.push_back(std::move(v));
    }
    return views;
}

DefenceMath build_defence_math(double b, std::uint64_t opponents, double equity, Outs outs,
                               std::uint32_t tainted_outs, Chips call, double rest) {
    DefenceMath d;
    const double e = std::clamp(equity, 0.0, 1.0);
    const std::uint32_t t = outs.total();
    d.bet_frac = b;
    // With b = call/rest this equals call / (rest + 2 × call): a half-pot bet needs 0.25, a
    // pot-sized bet 1/3.
    d.pot_odds = b / (2.0 * b + 1.0);
    d.alpha = d.pot_odds; // the bluff share of a balanced betting range
    // Heads-up 1/(1+b); against k opponents the share each must defend so that all fold only
    // as often as the bet may profit.
    d.mdf = opponents > 1 ? 1.0 - std::pow(b / (1.0 + b), 1.0 / static_cast<double>(opponents))
                          : 1.0 / (1.0 + b);
    d.hero_equity = e;
    d.equity_margin = e - d.pot_odds;
    d.raise_for_value = e >= 0.75;
    d.semi_bluff_raise = t >= 8 && e < 0.75;
    // Eight outs or more waive the 0.025 safety margin. At pot odds of 0.25, equity 0.26 continues
    // with a draw but folds without one, where 0.275 is needed.
    d.should_continue = e >= d.pot_odds + (t >= 8 ? 0.0 : 0.025);
    // The floor of 0.05 avoids a division by a tiny b. The multiplier falls from 6 towards 3 as
    // the bet grows: b = 1 gives 4.
    d.value_raise_to_x_bet = std::clamp(1.0 / std::max(b, 0.05) + 3.0, 2.5, 6.0);
    if (t >= 8 && e > 0.0 && e < 0.75 && d.pot_odds > e) {
        const double c = static_cast<double>(call);
        // The further chips that must be won on later streets for the call to break even. With c =
        // 100, rest = 100 and e = 0.25: 0.75 × 100 / 0.25 − 200 = 100. The test for e > 0 guards
        // the division.
        d.implied_break_even = std::max((1.0 - e) * c / e - (rest + c), 0.0);
    }
    d.draw_outs = t;
    d.flush_outs = outs.flush_suit;
    d.tainted_outs = tainted_outs;
    return d;
}

// Can only turn a bet into CheckBack, never the other way, so applying it again is harmless.
// Semi-bluff bets pass both the position and the air rules.
void shape_betting_advice(BettingAdvice& advice, bool in_position, bool air) {
    Recommendation& r = advice.recommend;
    if (!in_position) {
        const std::uint64_t m = advice.opponents;
        // Each opponent past the second asks for 0.03 more equity. Out of position against three,
        // a threshold of 0.60 becomes 0.60 + 0.06 + 0.03 = 0.69. Heads-up value bets are exempt
        // through the m >= 2 test.
        const double extra = 0.03 * (static_cast<double>(m) - 2.0);
        if (r == Recommendation::ValueBet && m >= 2 &&
            advice.value_threshold + 0.06 + extra > advice.hero_equity)
            r = Recommendation::CheckBack;
        if (r == Recommendation::ThinValue) r = Recommendation::CheckBack;
    }
    if (air && (r == Recommendation::ValueBet || r == Recommendation::ThinValue ||
                r == Recommendation::ProtectionBet))
        r = Recommendation::CheckBack;
}

Action with_allin_rule(Action suggestion, const Game& game, std::size_t hero_seat,
                       const LegalActions& legal) {
    if (suggestion.kind != ActionKind::Bet && suggestion.kind != ActionKind::Raise)
        return suggestion;
    const Chips to = suggestion.to;
    // Returning here also keeps the remaining stub below from going negative.
    if (to >= legal.max_raise_to) return suggestion;
    const Chips mine = game.seats.at(hero_seat).committed_street;
    // The pot once one opponent, taken as level with the current bet, calls the hero's bet: what
    // is in now, plus what the hero adds, plus what that caller adds.
    const Chips called =
        total_pot(game) + (to - std::min(to, mine)) + (to - std::min(to, game.current_bet));
    // stub ≤ 0.15 × pot, in whole chips: 20 × stub ≤ 3 × pot, exact at the boundary.
    static_assert(kForceAllInShare == 0.15);
    // With 600 in the pot and a first bet of 600, the called pot is 1800. A stub of 270 gives 5400
    // against 5400 and goes all in; a stub of 300 gives 6000 and the bet stays.
    if (20 * (legal.max_raise_to - to) > 3 * called) return suggestion;
    suggestion.to = legal.max_raise_to;
    return suggestion;
}

GameView build_game_view(const Session& session) {
    const Game& g = session.game;
    const std::size_t hero = session.hero_seat;
    const bool hero_seated = hero < g.seats.size();
    const bool hero_to_act = g.to_act && *g.to_act == hero;
    const auto live = live_seats(g);
    // One live seat means that everyone else folded, which is not a showdown.
    const bool showdown =
        (g.street == Street::Showdown || g.street == Street::Complete) && live.size() >= 2;

    // At hand end the table shows what was won, not the uncalled bet that went back.
    ShownTable table = shown_table(g);
    GameView v;
    v.seats = build_seat_views(table.seats, session, hero, showdown);
    v.board = g.board;
    v.stage = g.street;
    v.current_bet = g.current_bet;
    v.min_raise = g.min_raise;
    v.big_blind = g.config.big_blind;
    v.total_pot = table.pot;
    v.to_act = g.to_act;
    v.hero_seat = hero;
    v.button = g.button;
    v.hand_number = session.hand_number;
    // The shown table's seats and pot have been read by now, so its pots can be moved out.
    v.pots = std::move(table.pots);
    v.hero_to_act = hero_to_act;
    v.hand_complete = g.street == Street::Complete;
    v.coach = coach_preflop_advice(session);
    v.feedback = session.feedback;
    // During a hand the chips already committed still count as the hero's: a buy-in of 10000 with
    // 9700 behind and 300 in shows zero. Once the hand is complete the stack alone counts.
    const Chips chips =
        hero_seated ? g.seats[hero].stack + (v.hand_complete ? 0 : g.seats[hero].committed_total)
                    : 0;
    // Both sides are made signed before subtracting, so a loss comes out negative.
    v.session_pnl =
        static_cast<std::int64_t>(chips) - static_cast<std::int64_t>(session.hero_buyin);
    v.stats = build_live_stats(session);
    if (postflop(g.street)) {
        v.postflop_opponents = live_opponent_seats(g.seats, hero).size();
        if (hero_seated && g.seats[hero].hole)
            v.hero_hand = describe_draw(*g.seats[hero].hole, g.board);
    }
    // Everything below is advice for the hero's own decision; on another player's turn the legal
    // actions, panels and suggestion stay empty.
    if (!hero_to_act) return v;

    HeroPanels panels = hero_panels(session);
    v.defence = std::move(panels.defence);
    v.defence_exploit = std::move(panels.defence_exploit);
    v.betting = std::move(panels.betting);
    v.betting_exploit = std::move(panels.betting_exploit);
    v.legal = legal_actions(g);
    const Chips unit = std::max<Chips>(1, g.config.big_blind * (g.straddle_posted ? 2 : 1));
    // Must follow the panels, v.legal and v.total_pot, all of which recommend reads from the view.
    v.recommended_action = recommend(session, v, unit);
    // Applied last, to the finished suggestion, so preflop and postflop sizes follow the same
    // all-in rule.
    if (v.recommended_action)
        v.recommended_action = with_allin_rule(*v.recommended_action, g, hero, *v.legal);
    if (g.board.empty()) preflop_notes(session, v);
    return v;
}

} // namespace poker
