/*
 * Chooses a bot's action from the game, its profile and random draws. bot_decide condenses the
 * acting seat into a Spot and branches on the board: without one, stack depth and the current bet
 * select push_fold, facing_raise or unopened; with one, a simulated equity feeds respond_to_bet or
 * bet_or_check. Mixed plays compare one shared draw, u1, with stacked frequencies, raise first and
 * then call. All draws come from the caller's generator, so adding, removing or moving one changes
 * every later decision from the same seed. The game changes only in apply_bot_choice.
 */
#include "poker/cash/bots.hpp"
#include "poker/engine/board.hpp"
#include "poker/engine/equity.hpp"
#include "poker/preflop/charts.hpp"
#include "poker/preflop/positions.hpp"
#include "poker/preflop/scores.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <stdexcept>

namespace poker {

namespace {

// With 120 trials a win-or-lose estimate near 50% has a standard error of about 4.6 points, so the
// equity itself adds noise to play.
constexpr std::uint32_t kPostflopTrials = 120;
constexpr double kPushFoldDepthBb = 12.0;

// Rises from 0 to 1 with flat ends and passes 0.5 at 0.5. Callers clamp x to 0..1 first, since
// outside it the curve turns back: x = 2 gives -4.
double smooth(double x) {
    return x * x * (3.0 - 2.0 * x);
}

double as_double(Chips c) {
    return static_cast<double>(c);
}

// Steps forward round the table from b to a. Adding n before subtracting keeps the unsigned value
// from wrapping: a = 1, b = 4, n = 6 gives 3. n must not be 0.
std::size_t mod_diff(std::size_t a, std::size_t b, std::size_t n) {
    return (a % n + n - b % n) % n;
}

// The acting seat's view of the betting, in chips.
struct Spot {
    std::size_t seat = 0;
    std::size_t n = 0;
    Chips stack = 0;
    Chips cs = 0;      // committed this street
    Chips cb = 0;      // current bet
    Chips to_call = 0; // cb - cs, at least 0
    Chips call = 0;    // C: what a call puts in
    Chips allin = 0;   // A: stack + cs
    Chips min_to = 0;  // M: the smallest legal raise total
    bool facing = false;
    bool can_raise = false;
};

Spot read_spot(const Game& g, std::size_t s) {
    const Seat& seat = g.seats[s];
    Spot p;
    p.seat = s;
    p.n = g.seats.size();
    p.stack = seat.stack;
    p.cs = seat.committed_street;
    p.cb = g.current_bet;
    p.to_call = p.cb > p.cs ? p.cb - p.cs : 0;
    p.call = std::min(p.stack, p.to_call);
    p.allin = p.stack + p.cs;
    // A stack too short for a full raise has its all-in as the minimum: a bet of 100, a minimum
    // raise of 80 and 150 chips in all give 150. This keeps min_to from exceeding allin.
    p.min_to = std::min(p.cb + g.min_raise, p.allin);
    p.facing = p.cb > p.cs && p.stack > 0;
    // A seat whose stack does not exceed the call can at most call, and one marked as having acted
    // can't raise again.
    p.can_raise = p.stack > p.to_call && p.allin > p.cb && !seat.acted && raise_answerable(g, s);
    return p;
}

// Folds only when chips are owed, so a free check is not thrown away.
Action check_or_fold(const Spot& p) {
    return p.cs >= p.cb ? Action::check() : Action::fold();
}

// Players behind in an unopened pot: the big blind is the second seat after the button, heads-up
// the seat after it.
std::uint32_t behind_of(const Game& g, std::size_t s) {
    const std::size_t n = g.seats.size();
    const std::size_t bb = n >= 3 ? (g.button + 2) % n : (g.button + 1) % n;
    return players_behind(static_cast<std::uint32_t>(s), static_cast<std::uint32_t>(bb),
                          static_cast<std::uint32_t>(n));
}

// Acts after the aggressor once the flop is dealt; without one, a late seat.
bool in_position(const Game& g, std::size_t s) {
    const std::size_t n = g.seats.size();
    if (!g.aggressor) return behind_of(g, s) < 4;
    const std::size_t sb = (g.button + 1) % n;
    // Counts from the seat after the button, which makes the button the last to act. With six
    // seats and the button at 0, seat 0 is at distance 5 and seat 5 at 4. Heads-up the button also
    // comes out last.
    return mod_diff(s, sb, n) > mod_diff(*g.aggressor, sb, n);
}

// Seats other than s and `excluded` whose street commitment equals the current bet.
std::size_t matching_seats(const Game& g, std::size_t s, std::optional<std::size_t> excluded) {
    // With `excluded` empty the comparison holds for every i, so only s itself is left out.
    std::size_t count = 0;
    for (std::size_t i = 0; i < g.seats.size(); ++i)
        if (i != s && i != excluded && g.seats[i].committed_street == g.current_bet) ++count;
    return count;
}

// ---- Preflop ---------------------------------------------------------------------------------

struct Preflop {
    Chips bb_eff = 0; // the big blind, doubled by a straddle
    Chips unit = 1;   // B = max(bb_eff, 1)
    HandClass cls{};
    double hand_pct = 0.0; // H
    double depth = 0.0;    // D = A / B
    // One draw serves all the frequency tests of a decision, which makes their bands nest instead
    // of being rolled separately.
    double u1 = 0.0;
    std::uint32_t behind = 0;
};

// Position weight of a seat on the push/fold curve: early seats jam tighter.
double seat_weight(std::uint32_t behind) {
    // One player behind gives 1, four give 4/7 and eight or more give 0.
    return std::clamp((8.0 - behind) / 7.0, 0.0, 1.0);
}

// P15-P17: unopened or limped pots when deep, and the big blind's unraised pot at any depth.
Action unopened(const Game& g, const BotProfile& b, const Spot& p, const Preflop& f, Rng& rng) {
    // clang-format off
    // Position value by players behind; 0 (the big blind) and 8 or more are the tightest.
    constexpr std::array<double, 8> kPositionValue = {-2.5, 2.5, 2.5, 1.5, 0.5, -0.5, -0.5, -1.5};
    // clang-format on
    const double pv = f.behind < kPositionValue.size() ? kPositionValue[f.behind] : -2.5;
    // Accuracy scales the position value, so weaker players adjust less to their seat, and the
    // last term loosens them everywhere. With one player behind, accuracy 0.62 and open_looseness
    // 0.3, x is 1.55 + 2.5 + 0.3 + 0.456, about 4.81.
    const double x = pv * b.accuracy + 2.5 + b.open_looseness + 1.2 * (1.0 - b.accuracy);
    if (f.u1 < iso_raise_freq(f.cls, x) && p.can_raise) {
        std::size_t active_matching = 0;
        for (std::size_t i = 0; i < g.seats.size(); ++i)
            if (i != p.seat && g.seats[i].status == SeatStatus::Active &&
                g.seats[i].committed_street == p.cb)
                ++active_matching;
        const double limpers = active_matching > 0 ? static_cast<double>(active_matching - 1) : 0;
        const double u2 = uniform_f64(rng);
        // The random factor runs from 0.9 to 1.2. A 2.5 bb open over two limpers with a blind of
        // 100 and u2 = 0.5 aims at 472.5 chips before rounding.
        Chips to = round_chips(as_double(f.bb_eff) * (b.open_size_bb + limpers) * (0.9 + 0.3 * u2));
        if (f.depth > kPushFoldDepthBb)
            to = std::min(to, round_chips((6.0 + limpers) * as_double(f.bb_eff)));
        // The minimum is applied before the all-in limit, so the total ends between min_to and
        // allin.
        return Action::raise(std::min(std::max(to, p.min_to), p.allin));
    }
    // The same u1 is tested against a looser x, so whatever frequency that adds is the limping
    // share. A raise that was drawn but isn't allowed gets its chance to call or check here.
    if (f.u1 < iso_raise_freq(f.cls, x + b.limp_looseness)) {
        if (p.cb > p.cs) return p.stack > 0 ? Action::call() : Action::fold();
        return Action::check();
    }
    return check_or_fold(p);
}

// P5-P9: stacks of at most 12 big blinds jam or fold.
Action push_fold(const Game& g, const BotProfile& b, const Spot& p, const Preflop& f, Rng& rng) {
    const std::size_t n = p.n;
    const std::size_t pos = mod_diff(p.seat, g.button, n);
    bool is_bb = false;
    double w_me = 1.0;
    // Heads-up the button is position 0 and the other seat is the big blind; with more players the
    // big blind is position 2.
    if (n == 2) {
        is_bb = pos != 0;
    } else {
        is_bb = pos == 2;
        if (!is_bb) w_me = seat_weight(f.behind);
    }
    // The big blind's weight, and also the default when nobody has raised.
    double w_agg = 0.6;
    bool agg_allin = false;
    if (g.aggressor) {
        const std::size_t agg_pos = mod_diff(*g.aggressor, g.button, n);
        if (n == 2)
            w_agg = agg_pos % 2 == 1 ? 0.6 : 1.0;
        else
            w_agg = agg_pos == 2 ? 0.6 : seat_weight(behind_of(g, *g.aggressor));
        agg_allin = g.seats[*g.aggressor].status == SeatStatus::AllIn;
    }
    const HoleCards& hole = *g.seats[p.seat].hole;
    // A smaller percentage is a stronger hand, so it is compared with the width of the range being
    // played.
    const double pf = push_fold_hand_pct(hole[0], hole[1]);

    double w = 0.0;
    double c0 = 0.0;
    if (p.cb > f.unit) {
        // Widens calls as the stack shrinks: nothing at 12 big blinds, 0.096 at 4.
        const double short_bonus = std::max(0.0, 0.012 * (12.0 - std::clamp(f.depth, 1.0, 12.0)));
        w = std::clamp(0.5 * push_fold_curve(f.depth, w_agg) + short_bonus, 0.04, 0.35);
        // An aggressor with chips behind is answered more widely than a shove: with w_agg at 0.6
        // the factor is 1.75, so a width of 0.2 becomes 0.35.
        if (!agg_allin) w = std::clamp(w * (0.5 * w_agg + 1.45), 0.05, 0.55);
        // Full icm_pressure takes 55% off the width against a raise, but 22% off an opening jam.
        c0 = 0.55;
    } else if (!is_bb && n >= 2) {
        w = push_fold_curve(f.depth, w_me);
        c0 = 0.22;
    } else {
        // With two or more seats this is the big blind facing no raise. It may see the flop free,
        // so it isn't held to jam or fold.
        return unopened(g, b, p, f, rng);
    }
    // Lower accuracy makes the width wander with u1: at accuracy 0.2 it moves by up to 20% either
    // way, at 0.96 by 1%.
    const double final_width = std::clamp(w * (1.0 + 0.5 * (1.0 - b.accuracy) * (f.u1 - 0.5)) *
                                              (1.0 - c0 * b.icm_pressure),
                                          0.0, 0.98);
    // A seat that may not raise but still owes chips calls with the same range.
    if ((p.can_raise || p.facing) && pf <= final_width)
        return p.can_raise ? Action::raise(p.allin) : Action::call();
    return check_or_fold(p);
}

// Both entries are shares of the same draw, so raise plus call must stay within 1; the rest folds.
struct RaiseCallRow {
    HandClass cls;
    RaiseCall in_position;
    RaiseCall out_of_position;
};

// clang-format off
constexpr HandClass kAA{false, 14, 14}, kKK{false, 13, 13}, kQQ{false, 12, 12},
    kJJ{false, 11, 11}, kTT{false, 10, 10}, kAKs{true, 14, 13}, kAKo{false, 14, 13};

// Calling a shove above 32 big blinds.
constexpr std::array<std::pair<HandClass, double>, 6> kShoveCalls = {{
    {kAA, 1.0}, {kKK, 0.97}, {kQQ, 0.5}, {kJJ, 0.12}, {kAKs, 0.62}, {kAKo, 0.38},
}};

// (raise, call) against a raise of 13.5 to 32 big blinds.
constexpr std::array<RaiseCallRow, 7> kFourBetResponses = {{
    {kAA,  {0.9, 0.1},   {0.9, 0.1}},
    {kKK,  {0.9, 0.1},   {0.9, 0.1}},
    {kAKs, {0.9, 0.1},   {0.9, 0.1}},
    {kQQ,  {0.45, 0.55}, {0.58, 0.30}},
    {kJJ,  {0.05, 0.45}, {0.03, 0.25}},
    {kTT,  {0.0, 0.25},  {0.0, 0.10}},
    {kAKo, {0.10, 0.55}, {0.12, 0.38}},
}};
// clang-format on

// P10-P14: deep stacks facing a raise.
Action facing_raise(const Game& g, const BotProfile& b, const Spot& p, const Preflop& f, Rng& rng) {
    const double x = as_double(p.cb) / as_double(f.unit);
    const bool ip = in_position(g, p.seat);
    // A lambda, so the sizing draw inside bot_raise_to is spent only when a raise is made.
    const auto raise = [&] {
        return Action::raise(bot_raise_to(g, p.seat, p.min_to, p.allin, f.hand_pct, f.depth, rng));
    };

    if (x > 32.0) {
        // A hand missing from the table keeps frequency 0 and gives up. Against bets this large
        // there is no reraise.
        double call = 0.0;
        for (const auto& [cls, freq] : kShoveCalls)
            if (cls == f.cls) call = freq;
        return p.facing && f.u1 < call ? Action::call() : check_or_fold(p);
    }
    if (x > 13.5) {
        RaiseCall rc{0.0, 0.0};
        for (const RaiseCallRow& row : kFourBetResponses)
            if (row.cls == f.cls) rc = ip ? row.in_position : row.out_of_position;
        // Queens out of position raise below 0.58, call from there to 0.88 and fold above. When
        // raising isn't allowed, the raising part falls into the call test.
        if (f.u1 < rc.raise && p.can_raise) return raise();
        if (p.facing && f.u1 < rc.raise + rc.call) return Action::call();
        return check_or_fold(p);
    }
    if (x > 5.5) {
        const RaiseCall r = facing_3bet_freqs(f.cls, ip);
        const double s3 = r.raise + r.call;
        // Up to 1 the multiplier shrinks the charted continuing range; above 1 it adds hands from
        // a wider one. At 1.3 it adds 0.18 of the iso_raise_freq at looseness 3.4.
        const double v = b.vs_big_raise_mult;
        const double cont =
            v <= 1.0 ? v * s3 : s3 + 0.6 * (v - 1.0) * iso_raise_freq(f.cls, 3.0 * (v - 1.0) + 2.5);
        // The share of continuing hands that reraise. The small floor avoids dividing by zero for
        // a hand the chart folds outright, and the later cap of 0.9 leaves room for calls.
        const double share = (b.aggression + 0.35) * r.raise / std::max(s3, 0.000001);
        const double cont_c = std::clamp(cont, 0.0, 1.0);
        const double share_c = std::clamp(share, 0.0, 0.9);
        if (f.u1 < share_c * cont_c && p.can_raise) return raise();
        if (p.facing && f.u1 < cont_c) return Action::call();
        return check_or_fold(p);
    }

    const std::size_t callers = matching_seats(g, p.seat, g.aggressor);
    RaiseCall r = facing_open_freqs(f.cls, ip);
    // Seats that already called cut the flatting frequency: two of them multiply it by 0.175 in
    // position and 0.06 out of it.
    if (callers > 0) r.call *= (ip ? 0.35 : 0.12) / static_cast<double>(callers);
    const double three_bet = std::clamp(r.raise * b.three_bet_mult, 0.0, 1.0);
    double flat = r.call * b.flat_mult;
    if (callers == 0) {
        // A straddler takes over the blind's wider defence.
        const std::size_t blind_seat = g.straddle_posted ? g.straddle_seat : g.bb_seat;
        if (p.seat == blind_seat) {
            // Measures how cheap the raise is: 1 at two units, 0.5 at 2.8 and 0 from 3.6 up.
            // Taking the maximum afterwards means this can widen the flat but not narrow it.
            const double cheap = std::clamp((3.6 - std::clamp(x, 2.0, 3.6)) / 1.6, 0.0, 1.0);
            flat = std::max(
                flat, iso_raise_freq(f.cls, 3.0 * b.bb_defense_looseness + 2.5 + 2.5 * cheap));
        }
        // Of the generated styles only Station passes 0.5, as the others are centred at 0.26 or
        // lower. At 0.88 this gives 0.952 of the frequency at looseness 6.84.
        if (b.stickiness > 0.5)
            flat = std::max(flat, (0.4 * b.stickiness + 0.6) *
                                      iso_raise_freq(f.cls, 5.5 * b.stickiness + 2.0));
    }
    if (f.u1 < three_bet && p.can_raise) return raise();
    if (f.u1 < three_bet + std::clamp(flat, 0.0, 1.0) && p.facing) return Action::call();
    return check_or_fold(p);
}

Action decide_preflop(const Game& g, const BotProfile& b, const Spot& p, Rng& rng) {
    Preflop f;
    f.bb_eff = g.straddle_posted ? g.config.big_blind * 2 : g.config.big_blind;
    // Keeps the divisions by the unit valid when the big blind is 0.
    f.unit = std::max<Chips>(f.bb_eff, 1);
    const HoleCards& hole = *g.seats[p.seat].hole;
    f.cls = hand_class_of(hole[0], hole[1]);
    f.hand_pct = hand_score_pct(f.cls);
    f.depth = as_double(p.allin) / as_double(f.unit);
    f.u1 = uniform_f64(rng);
    f.behind = behind_of(g, p.seat);
    // Depth is tested before the bet, so a short stack uses the push/fold rules against a raise
    // too.
    if (f.depth <= kPushFoldDepthBb) return push_fold(g, b, p, f, rng);
    if (p.cb > f.unit) return facing_raise(g, b, p, f, rng);
    return unopened(g, b, p, f, rng);
}

// ---- Postflop --------------------------------------------------------------------------------

enum class Round { Flop, Turn, River };

Round round_of(const Game& g) {
    if (g.board.size() >= 5) return Round::River;
    return g.board.size() == 4 ? Round::Turn : Round::Flop;
}

// The size a hand of strength r aims for, as a fraction of the pot.
double target_size(BoardTexture texture, Round round, double r) {
    double t = texture == BoardTexture::Wet ? 0.66 : 0.33;
    // On the river weak and strong hands share the larger size, while those from 0.4 up to 0.8
    // keep the texture's.
    if (round == Round::River && (r < 0.4 || r >= 0.8)) t = 0.76;
    const bool quiet = texture == BoardTexture::Dry || texture == BoardTexture::Paired;
    // Very strong hands add a quarter pot, except on dry or paired boards before the river. A dry
    // river at 0.9 gives 0.76 + 0.25 = 1.01.
    if (!(quiet && round != Round::River) && r >= 0.85) t += 0.25;
    return std::clamp(t, 0.25, 1.5);
}

// The bluff band: strongest around a strength of 0.36, narrower for accurate players.
double bluff_band(double r, double accuracy) {
    // At accuracy 1 the half-width is 0.27, so the band reaches from 0.09 to 0.63.
    return std::max(0.0, 1.0 - std::abs((r - 0.36) / (0.4 - 0.13 * accuracy)));
}

// The share of the remaining stack that a total of `to` puts in: a stack of 1000 with 100 already
// committed and a total of 480 gives 0.38. The stack must not be 0, which callers test first.
double commitment(const Spot& p, Chips to) {
    const Chips left = p.allin > to ? p.allin - to : 0;
    return 1.0 - as_double(left) / as_double(p.stack);
}

// About 2% at aggression 0.58, and a fifth of that under full icm_pressure.
double bluff_shove_chance(const BotProfile& b) {
    return (0.02 * b.aggression + 0.008) * (1.0 - 0.8 * b.icm_pressure);
}

double commit_threshold(const BotProfile& b) {
    return std::min(0.8 + 0.12 * b.icm_pressure, 0.95);
}

struct Postflop {
    double equity = 0.0; // e', the perceived equity
    double u1 = 0.0;
    double damp = 1.0;
    Round round = Round::Flop;
    BoardTexture texture = BoardTexture::Dry;
    Chips pot = 0;
};

// F5-F9: checked to.
Action bet_or_check(const Game& g, const BotProfile& b, const Spot& p, const Postflop& f,
                    Rng& rng) {
    // Maps equity to strength: 0.45 or less becomes 0.12, 0.725 becomes 0.56 and 1 stays 1.
    const double r =
        std::clamp(std::clamp((f.equity - 0.45) / 0.55, 0.0, 1.0) * 0.88 + 0.12, 0.0, 1.0);
    const double v = std::clamp((r - 0.45) / 0.27, 0.0, 1.0);
    const double w = std::clamp((r - 0.8) / 0.12, 0.0, 1.0);
    const double base = std::min((0.55 * b.aggression + 0.65) * b.bet_freq, 0.95);
    // The seat that raised last bluffs at full rate. Another seat at aggression 0.58 keeps about
    // 0.38 of it.
    const double initiative = g.raiser == p.seat ? 1.0 : std::pow(b.aggression, 1.1) * 0.62 + 0.04;
    const double bluff =
        std::min(0.5 + bluff_band(r, b.accuracy) * (0.55 + 0.45 * b.aggression), 1.35);
    // Makes hands check more often on later streets, except the strongest, for which smooth(w)
    // cancels it. On the turn at aggression 0.58, a strength of 0.8 or less keeps about 69% of its
    // betting frequency.
    const double trap = f.round == Round::Flop ? 0.0 : f.round == Round::Turn ? 0.42 : 0.55;
    const double discipline = f.round == Round::River ? 1.0 - 0.45 * b.accuracy : 1.0;
    // smooth(v) is the value part; the bluffing product gets only what it leaves, so bluffs fade
    // out as strength grows.
    const double pb = std::clamp(
        (smooth(v) + f.damp * (1.0 - smooth(v)) * base * bluff * initiative * discipline) *
            (1.0 - (1.0 - 0.45 * b.aggression) * trap * (1.0 - smooth(w))),
        0.0, 0.96);
    if (!(f.u1 < pb && p.can_raise)) return Action::check();

    const double u2 = uniform_f64(rng);
    const double s = f.texture == BoardTexture::Wet ? 0.66 : 0.33;
    const double t = target_size(f.texture, f.round, r);
    // sizing_tell scales how far the size follows the hand. On a wet flop with strength 0.9 the
    // target is 0.91 against a base of 0.66: Weak's 1.7 gives 1.085 and Elite's 0.4 gives 0.76,
    // before noise and aggression.
    const double frac =
        std::clamp(s + b.sizing_tell * (t - s) + 0.22 * (u2 - 0.5) + 0.1 * b.aggression, 0.25, 1.6);
    const Chips to = std::min(std::max(round_chips(frac * as_double(f.pot)), p.min_to), p.allin);

    // Drawn before the returns below, so each of them leaves the generator at the same point.
    const double u3 = uniform_f64(rng);
    // A bet of less than 38% of the stack goes through. Past that, strong hands still bet,
    // middling ones check, and weak ones check apart from a rare shove.
    if (p.stack == 0 || commitment(p, to) < 0.38) return Action::bet(to);
    if (r >= commit_threshold(b)) return Action::bet(to);
    if (r >= 0.45) return Action::check();
    return u3 < bluff_shove_chance(b) ? Action::bet(p.allin) : Action::check();
}

// F13: the calling threshold against the price, the player's leaks and the street.
Action call_or_fold(const BotProfile& b, const Spot& p, const Postflop& f, double r2, Rng& rng) {
    const double call = as_double(p.call);
    const double t2 = f.round == Round::Flop ? 0.0 : f.round == Round::Turn ? 0.045 : 0.085;
    // Starts from the pot odds: calling 50 into 150 needs 0.25. A fold_bias of 0.45 is neutral,
    // and Nit's 0.62 adds about 0.14.
    double thr =
        std::max(0.0, call / std::max(as_double(f.pot) + call, 1.0) + 0.85 * (b.fold_bias - 0.45) +
                          0.08 + t2 * std::pow(b.accuracy, 1.2) +
                          0.17 * b.aggression * b.aggression - 0.03 * (1.0 - b.accuracy));
    if (p.stack > 0) {
        const double x = std::min(call / as_double(p.stack), 1.0);
        // Calls for over 30% of the stack need more: for the whole stack at accuracy 0.96 the
        // threshold rises by about 0.37.
        if (x > 0.3) thr += (x - 0.3) * (0.36 * b.accuracy + 0.18);
    }
    const double u3 = uniform_f64(rng);
    const double u4 = uniform_f64(rng);
    // Turns the margin into a probability: half at the threshold, steeper with accuracy. A margin
    // of 0.1 without noise calls about 72% of the time at accuracy 0.2 and 80% at 0.96.
    const double pc =
        1.0 / (1.0 + std::exp(-(8.0 + 6.0 * b.accuracy) * (r2 - thr + 0.05 * (u3 - 0.5))));
    return u4 < pc && p.facing ? Action::call() : Action::fold();
}

// F10-F13: facing a bet.
Action respond_to_bet(const BotProfile& b, const Spot& p, const Postflop& f, Rng& rng) {
    const double pot = as_double(f.pot);
    const double call = as_double(p.call);
    // The bet relative to the pot before it: a pot of 150 with 50 to call gives 0.5.
    const double ratio = std::clamp(call / std::max(pot - call, 1.0), 0.05, 4.0);
    const double st = f.round == Round::Flop ? 0.0 : f.round == Round::Turn ? 0.08 : 0.15;
    // The part of a random range the bettor is assumed to keep. Bigger bets and later streets
    // shrink it, the latter more for accurate players.
    const double keep = std::clamp(
        0.85 - 0.42 * std::min(ratio, 1.4) - st * (0.85 * b.accuracy + 0.25), 0.15, 0.85);
    const double floor = std::min(0.1 + 0.04 * b.stickiness, 0.2);
    // Equity against random hands is rescaled to that narrower range. With keep at 0.64, equity
    // 0.7 becomes 0.34 / 0.64, about 0.53, before the floor lifts it.
    const double r2 = std::clamp(
        floor + (1.0 - floor) * std::clamp((f.equity - (1.0 - keep)) / keep, 0.0, 1.0), 0.0, 1.0);

    if (p.can_raise) {
        const double y = std::clamp((r2 - 0.6) / 0.26, 0.0, 1.0);
        const double q = std::pow(b.aggression, 1.5);
        // Adds value raises, which start above a strength of 0.6, to bluff raises, which damp
        // reduces against several opponents.
        const double praise =
            std::min(std::max(0.0, smooth(y) * (1.35 * q + 0.24) +
                                       f.damp * 0.62 * q * b.bluff_raise_freq *
                                           (0.85 * bluff_band(r2, b.accuracy) + 0.3)),
                     0.93);
        if (f.u1 < praise) {
            const double frac = std::max(target_size(f.texture, f.round, r2), 0.5);
            // The pot fraction goes on top of the minimum raise: min_to 100, pot 150 and a
            // fraction of 0.5 give 175.
            const Chips to = std::min(
                std::max(round_chips(as_double(p.min_to) + frac * pot), p.min_to), p.allin);
            const double u2 = uniform_f64(rng);
            if (p.stack == 0 || commitment(p, to) < 0.38) return Action::raise(to);
            if (r2 >= commit_threshold(b)) return Action::raise(to);
            // A raise that would commit too much without the strength for it, and without this
            // rare shove, falls through to the call-or-fold test.
            if (r2 < 0.45 && u2 < bluff_shove_chance(b)) return Action::raise(p.allin);
        }
    }
    return call_or_fold(b, p, f, r2, rng);
}

Action decide_postflop(const Game& g, const BotProfile& b, const Spot& p, Rng& rng) {
    std::uint64_t opponents = 0;
    for (std::size_t i = 0; i < g.seats.size(); ++i)
        if (i != p.seat && in_hand(g.seats[i])) ++opponents;
    const double e =
        equity_vs_random_hands(*g.seats[p.seat].hole, g.board, opponents, kPostflopTrials, rng);
    Postflop f;
    f.texture = board_texture(g.board);
    f.pot = total_pot(g);
    // Poor equity_realism overrates weak hands: 0.35 is seen as 0.422 at 0.55 and unchanged at 1.
    // From 0.55 up nothing is added.
    f.equity = std::clamp(e + std::max(0.55 - e, 0.0) * (1.0 - b.equity_realism) * 0.8, 0.0, 1.0);
    f.u1 = uniform_f64(rng);
    // Cuts bluffs as the field grows: 1 against one opponent, about 0.77 against two.
    f.damp = 1.0 / (1.0 + 0.3 * (static_cast<double>(std::max<std::uint64_t>(opponents, 1)) - 1.0));
    f.round = round_of(g);
    if (p.cb > p.cs) return respond_to_bet(b, p, f, rng);
    return bet_or_check(g, b, p, f, rng);
}

} // namespace

Chips bot_raise_to(const Game& g, std::size_t seat, Chips min_total, Chips allin_total,
                   double hand_pct, double depth_bb, Rng& rng) {
    const double m = 0.9 + 0.3 * uniform_f64(rng);
    const Chips bb_eff = g.straddle_posted ? g.config.big_blind * 2 : g.config.big_blind;
    const double x = as_double(g.current_bet) / as_double(std::max<Chips>(bb_eff, 1));
    std::size_t callers = 0;
    double base = 3.0;
    if (g.aggressor) {
        callers = matching_seats(g, seat, g.aggressor);
        base = in_position(g, seat) ? 3.0 : 3.9;
    } else {
        callers = matching_seats(g, seat, std::nullopt);
    }
    // Replaces either base once the bet exceeds 5.5 blinds, where a smaller multiple is already a
    // large raise.
    if (x > 5.5) base = 2.3;
    const double c = static_cast<double>(std::min<std::size_t>(callers, 3));
    // Facing 250 in position with one caller and m = 1, the total is 3.9 × 250 = 975.
    Chips to = round_chips(m * (base + 0.9 * c) * as_double(g.current_bet));
    if (depth_bb > 25.0) {
        const Seat& s = g.seats[seat];
        // Deep stacks limit the raise to about a third of the remaining chips, or half for the top
        // 1.8% of hands.
        const double share = hand_pct <= 0.018 ? 0.5 : 0.34;
        const Chips cap = round_chips(as_double(s.stack) * share) + s.committed_street;
        // The cap is lifted to min_total first, so it can't push the raise below the legal
        // minimum.
        to = std::min(to, std::max(cap, min_total));
    }
    return std::min(std::max(to, min_total), allin_total);
}

Action bot_decide(const Game& game, const BotProfile& profile, Rng& rng) {
    // Both checks throw before any draw is taken, and the helpers rely on them when they index the
    // seat and dereference its cards.
    if (!game.to_act || *game.to_act >= game.seats.size())
        throw std::invalid_argument("decide called with no player to act");
    const std::size_t s = *game.to_act;
    if (!game.seats[s].hole) throw std::invalid_argument("acting player has hole cards");
    const Spot p = read_spot(game, s);
    if (game.board.empty()) return decide_preflop(game, profile, p, rng);
    return decide_postflop(game, profile, p, rng);
}

Action apply_bot_choice(Game& game, Action chosen) {
    // An empty result means the action was accepted. The return value is the action played, which
    // differs from the chosen one after a refusal.
    if (!apply_action(game, chosen)) return chosen;
    // A refused action changed nothing: the same seat is still to act.
    if (!game.to_act) throw std::invalid_argument("bot choice applied with no player to act");
    const Seat& seat = game.seats.at(*game.to_act);
    // Prefers the cheapest way to stay in: check when nothing is owed, call while chips remain,
    // otherwise fold.
    const Action fallback = game.current_bet <= seat.committed_street ? Action::check()
                            : seat.stack > 0                          ? Action::call()
                                                                      : Action::fold();
    // For the seat to act each of the three is accepted.
    (void)apply_action(game, fallback);
    return fallback;
}

} // namespace poker
