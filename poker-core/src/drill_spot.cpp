// Drill spots: table size, pressure, stack depth, bet sizes, the seats that acted before the
// hero, and the question texts. The draw order is part of the drill's repeatability.
#include "poker/drill.hpp"

#include "poker/format.hpp"

#include <algorithm>
#include <utility>

namespace poker {

namespace {

// Display text of a situation and the fewest seats drill_spot will use for it; smaller requests
// are raised to min_seats.
struct SituationInfo {
    std::string_view text;
    std::uint64_t min_seats;
};

// Looked up by the enum's integer value, so the rows must stay in the order of PreflopSituation.
// The minimums keep the seat lists in situation_step from being empty: a squeeze needs an opener,
// a caller and a hero outside the big blind, hence 4 seats.
constexpr SituationInfo kSituations[kNumPreflopSituations] = {
    {"Unopened", 2},       {"Facing a limp", 3},  {"BB option", 3},
    {"Facing a raise", 3}, {"Facing a raise", 2}, {"Squeeze spot", 4},
    {"Facing a 3-bet", 3}, {"Facing a 4-bet", 3}, {"Facing a 5-bet", 2},
};

struct SeatWeight {
    std::uint64_t seats;
    double weight;
};

// Relative weights, used only when the caller fixes no table size. They add up to 100, but
// pick_table_size divides by the sum of the rows it keeps, so they need not.
constexpr SeatWeight kCashSizes[] = {{2, 2},  {3, 2},  {4, 3},  {5, 6},  {6, 17},
                                     {7, 13}, {8, 17}, {9, 25}, {10, 15}};
constexpr SeatWeight kTourneySizes[] = {{2, 0.5}, {3, 0.5}, {4, 1},  {5, 2},  {6, 4},
                                        {7, 10},  {8, 24},  {9, 36}, {10, 22}};
// Shared by the near-money and bubble stages; neither is dealt with fewer than 6 seats.
constexpr SeatWeight kNearMoneySizes[] = {{6, 4}, {7, 10}, {8, 26}, {9, 38}, {10, 22}};
constexpr SeatWeight kFinalTableSizes[] = {{4, 25}, {5, 30}, {6, 25}, {7, 12}, {8, 5}, {9, 3}};

enum class Pressure { None, NearMoney, Bubble, FinalTable };

constexpr double pressure_factor(Pressure p) {
    switch (p) {
    case Pressure::NearMoney: return 1.15;
    case Pressure::Bubble: return 1.5;
    case Pressure::FinalTable: return 2.2;
    case Pressure::None: break;
    }
    return 1.0;
}

// Both ends are inclusive. Needs lo <= hi, because the unsigned difference would wrap otherwise.
std::uint64_t uniform_int(Rng& rng, std::uint64_t lo, std::uint64_t hi) {
    return lo + uniform_below(rng, static_cast<std::uint32_t>(hi - lo + 1));
}

// Needs a non-empty list. The result refers into items, so callers that pass a temporary vector
// must copy the element within the same statement, as situation_step does.
template <class T>
const T& uniform_choice(Rng& rng, const std::vector<T>& items) {
    return items[uniform_below(rng, static_cast<std::uint32_t>(items.size()))];
}

// Weighted draw over the sizes in min..10: scale a uniform number by the kept weight, then
// subtract weights until it reaches zero. With the cash list and min 4 the total is 96; a draw of
// 0.05 gives 4.8, less 3 leaves 1.8, less 6 goes below zero, so 5 seats.
std::uint64_t pick_table_size(Rng& rng, std::span<const SeatWeight> list, std::uint64_t min) {
    std::vector<SeatWeight> kept;
    double total = 0.0;
    for (const auto& e : list) {
        if (e.seats < min || e.seats > 10) continue;
        kept.push_back(e);
        total += e.weight;
    }
    if (!(total > 0.0)) return uniform_int(rng, min, 10);
    double r = uniform_f64(rng) * total;
    for (const auto& e : kept) {
        r -= e.weight;
        if (r <= 0.0) return e.seats;
    }
    // Reached only if rounding leaves r just above zero after the last weight. The list is not
    // empty here, since total was positive.
    return kept.back().seats;
}

std::string plural(std::uint64_t count) {
    return count == 1 ? "" : "s";
}

// Seats numbered from the button; heads-up the button posts the small blind.
struct Table {
    std::uint64_t n;
    std::uint64_t sb, bb;

    explicit Table(std::uint64_t seats)
        : n(seats), sb(seats >= 3 ? 1 : 0), bb(seats >= 3 ? 2 : 1) {}

    // 0 acts first. With 6 seats, seat 3 gets 0, the button 3, the small blind 4 and the big blind
    // 5. Adding n before subtracting keeps the unsigned value from wrapping. The big blind comes
    // last at every size, which the candidate lists below rely on.
    std::uint64_t preflop_order(std::uint64_t s) const { return n >= 3 ? (s + n - 3) % n : s; }
    // The small blind gets 0 and the button n - 1. Heads-up this puts the big blind first, the
    // reverse of the preflop order.
    std::uint64_t postflop_order(std::uint64_t s) const { return (s + n - 1) % n; }
    bool acts_before(std::uint64_t a, std::uint64_t b) const {
        return preflop_order(a) < preflop_order(b);
    }
    // True when hero acts later than other after the flop, that is, when hero has position.
    bool after_postflop(std::uint64_t hero, std::uint64_t other) const {
        return postflop_order(other) < postflop_order(hero);
    }
    // position_name counts seats before the button, while s counts seats after it. Seat 1 of 6
    // becomes 5, the small blind; the modulo turns the button's n into 0.
    std::string name(std::uint64_t s) const {
        return std::string(
            position_name(static_cast<std::uint32_t>((n - s) % n), static_cast<std::uint32_t>(n)));
    }
    double blind(std::uint64_t s) const { return s == bb ? 1.0 : s == sb ? 0.5 : 0.0; }

    // Ascending seat order matters: uniform_choice picks by index, so another order would turn the
    // same draw into a different seat.
    std::vector<std::uint64_t> non_bb_seats() const {
        std::vector<std::uint64_t> out;
        for (std::uint64_t s = 0; s < n; ++s)
            if (s != bb) out.push_back(s);
        return out;
    }
    void sort_by_preflop_order(std::vector<std::uint64_t>& seats) const {
        std::stable_sort(seats.begin(), seats.end(), [this](std::uint64_t a, std::uint64_t b) {
            return preflop_order(a) < preflop_order(b);
        });
    }
    // (first, second) pairs, first seat outer, second inner, both in seat order.
    template <class Keep>
    std::vector<std::pair<std::uint64_t, std::uint64_t>> pairs(Keep keep) const {
        std::vector<std::pair<std::uint64_t, std::uint64_t>> out;
        for (std::uint64_t a = 0; a < n; ++a)
            for (std::uint64_t b = 0; b < n; ++b)
                if (keep(a, b)) out.emplace_back(a, b);
        return out;
    }
};

// A seat other than the hero that has put chips in. role is a view, so it must point at text that
// outlives the spot; the string literals used here do.
struct SpotActor {
    std::string_view role;
    std::uint64_t seat;
    double bet_bb;
};

// What the situation's own step decides.
struct SituationSpot {
    std::uint64_t hero = 0;
    double hero_bet = 0.0;
    std::vector<SpotActor> actors;
    std::string prompt;
    std::vector<DrillChoice> choices;
    // The raise the hero faces, in big blinds. Cases without a raise to size leave it at 0.
    double size_bb = 0.0;
    std::uint64_t callers = 0;
    std::uint64_t limpers = 0;
    bool in_position = false;
    bool callers_in = false;
};

std::vector<DrillChoice> raise_call_fold(std::string_view raise_label) {
    return {make_drill_choice("raise", raise_label, 'r'), make_drill_choice("call", "Call", 'c'),
            make_drill_choice("fold", "Fold", 'f')};
}

struct Sizes {
    std::uint32_t stack;
    double open;
    std::uint32_t three, four;
};

// Makes the draws that belong to one situation and fills in the hero, the other actors, the prompt
// and the choices. Needs a table with at least min_seats(sit) seats, or some lists given to
// uniform_choice could be empty.
SituationSpot situation_step(Rng& rng, PreflopSituation sit, const Table& t, const Sizes& z) {
    SituationSpot sp;
    const std::string stack = std::to_string(z.stack) + "bb";
    const std::string open = format_fixed(z.open, 1);
    const std::string three = std::to_string(z.three), four = std::to_string(z.four);
    // Builds a test for (opener, hero) pairs where the hero is outside the big blind and acts at
    // least gap places later. With 6 seats, button and small blind are 3 and 4 in order, so they
    // pass gap 1 but not gap 2, which leaves room for a caller in between. gap is captured by
    // value because the inner lambda outlives this call.
    const auto not_bb_hero_after = [&](std::uint64_t gap) {
        return [&t, gap](std::uint64_t o, std::uint64_t h) {
            return h != o && h != t.bb && t.preflop_order(h) >= t.preflop_order(o) + gap;
        };
    };

    switch (sit) {
    case PreflopSituation::Unopened: {
        sp.hero = uniform_choice(rng, t.non_bb_seats());
        sp.prompt = std::to_string(t.n) + "-handed · " + stack + " · folded to you in the " +
                    t.name(sp.hero) + " — open or fold?";
        sp.choices = {make_drill_choice("raise", "Open " + open + "bb", 'r'),
                      make_drill_choice("fold", "Fold", 'f')};
        sp.in_position = true;
        break;
    }
    case PreflopSituation::FacingLimp: {
        // The first seat to act is left out, since nobody could have limped before it.
        std::vector<std::uint64_t> heroes;
        for (auto s : t.non_bb_seats())
            if (t.preflop_order(s) != 0) heroes.push_back(s);
        sp.hero = uniform_choice(rng, heroes);
        std::vector<std::uint64_t> cands;
        for (std::uint64_t s = 0; s < t.n; ++s)
            if (s != sp.hero && s != t.bb && t.acts_before(s, sp.hero)) cands.push_back(s);
        t.sort_by_preflop_order(cands);
        const std::uint64_t c = cands.size();
        // One to three limpers, but no more than the seats in front of the hero: seat 4 of 6 has
        // one seat before it, so k is 1. The inner max keeps the range valid for an empty list.
        const std::uint64_t k =
            uniform_int(rng, 1, std::min<std::uint64_t>(std::max<std::uint64_t>(c, 1), 3));
        // The limpers are the earliest seats to act; the other seats before the hero show as
        // folded in seat_rows.
        for (std::uint64_t i = 0; i < k && i < c; ++i)
            sp.actors.push_back({"limper", cands[i], 1.0});
        sp.limpers = k;
        sp.prompt = t.name(sp.hero) + " · " + stack + " · " + std::to_string(k) + " limper" +
                    plural(k) + " to you — isolate, over-limp, or fold?";
        sp.choices = {make_drill_choice("raise", "Iso-raise", 'r'),
                      make_drill_choice("call", "Over-limp", 'c'),
                      make_drill_choice("fold", "Fold", 'f')};
        sp.in_position = true;
        sp.callers_in = true;
        break;
    }
    case PreflopSituation::BbOption: {
        sp.hero = t.bb;
        sp.hero_bet = 1.0;
        std::vector<std::uint64_t> cands;
        // Seat 1 is the small blind at 3 or more seats, so limpers come from the other seats only.
        for (std::uint64_t s = 0; s < t.n; ++s)
            if (s != 1 && s != t.bb) cands.push_back(s);
        t.sort_by_preflop_order(cands);
        const std::uint64_t c = cands.size();
        std::uint64_t k =
            uniform_int(rng, 1, std::min<std::uint64_t>(std::max<std::uint64_t>(t.n - 2, 1), 3));
        k = std::min(k, std::max<std::uint64_t>(c, 1));
        for (std::uint64_t i = 0; i < k && i < c; ++i)
            sp.actors.push_back({"limper", cands[i], 1.0});
        sp.limpers = k;
        sp.prompt = "BB · " + stack + " · limped pot (" + std::to_string(k) + " limper" +
                    plural(k) + "), checked to your option — raise or check?";
        sp.choices = {make_drill_choice("raise", "Raise", 'r'),
                      make_drill_choice("check", "Check", 'k')};
        sp.callers_in = true;
        break;
    }
    case PreflopSituation::FacingRaise: {
        // Drawing the pair at once makes every legal pair equally likely, so late heroes come up
        // more often: with 6 seats there are 10 pairs, and the small blind is the hero in 4 of
        // them. auto copies the pair before the temporary list is destroyed.
        const auto [o, h] = uniform_choice(rng, t.pairs(not_bb_hero_after(1)));
        sp.hero = h;
        sp.actors.push_back({"raiser", o, z.open});
        sp.prompt = t.name(h) + " · " + stack + " · " + t.name(o) + " opens to " + open +
                    "bb, folded to you — 3-bet, call, or fold?";
        sp.choices = raise_call_fold("3-bet");
        sp.size_bb = z.open;
        sp.in_position = t.after_postflop(h, o);
        break;
    }
    case PreflopSituation::BbDefense: {
        const std::uint64_t o = uniform_choice(rng, t.non_bb_seats());
        std::vector<std::uint64_t> cands;
        for (std::uint64_t s = 0; s < t.n; ++s)
            if (s != o && s != t.bb && t.acts_before(o, s)) cands.push_back(s);
        // Drawn even when nobody can call, so the draw is spent whatever the opener's seat.
        const double u = uniform_f64(rng);
        sp.hero = t.bb;
        sp.hero_bet = 1.0;
        sp.actors.push_back({"raiser", o, z.open});
        std::string suffix;
        // A caller appears in 30% of the spots that have a seat between opener and big blind. A
        // small blind open leaves none.
        if (u < 0.3 && !cands.empty()) {
            sp.actors.push_back({"caller", uniform_choice(rng, cands), z.open});
            sp.callers = 1;
            suffix = ", one caller behind";
        }
        sp.prompt = "BB · " + stack + " · " + t.name(o) + " opens to " + open + "bb" + suffix +
                    ", folded to you — defend (3-bet / call) or fold?";
        sp.choices = raise_call_fold("3-bet");
        sp.size_bb = z.open;
        sp.callers_in = sp.callers > 0;
        break;
    }
    case PreflopSituation::Squeeze: {
        const auto [o, h] = uniform_choice(rng, t.pairs(not_bb_hero_after(2)));
        sp.hero = h;
        std::vector<std::uint64_t> cands;
        for (std::uint64_t s = 0; s < t.n; ++s)
            if (t.acts_before(o, s) && t.acts_before(s, h)) cands.push_back(s);
        t.sort_by_preflop_order(cands);
        const std::uint64_t c = cands.size();
        // The count is drawn first and capped afterwards. With a single seat between opener and
        // hero, both 1 and 2 end as one caller.
        const std::uint64_t k = std::min(uniform_int(rng, 1, 2), std::max<std::uint64_t>(c, 1));
        sp.actors.push_back({"raiser", o, z.open});
        for (std::uint64_t i = 0; i < k && i < c; ++i)
            sp.actors.push_back({"caller", cands[i], z.open});
        sp.callers = k;
        sp.prompt = t.name(h) + " · " + stack + " · " + t.name(o) + " opens to " + open + "bb, " +
                    std::to_string(k) + " caller" + plural(k) + " — squeeze, call, or fold?";
        sp.choices = raise_call_fold("Squeeze");
        sp.size_bb = z.open;
        sp.in_position = t.after_postflop(h, o);
        sp.callers_in = true;
        break;
    }
    case PreflopSituation::Facing3Bet: {
        sp.hero = uniform_choice(rng, t.non_bb_seats());
        // Not empty: the hero is outside the big blind, and the big blind acts after every other
        // seat.
        std::vector<std::uint64_t> villains;
        for (std::uint64_t s = 0; s < t.n; ++s)
            if (t.acts_before(sp.hero, s)) villains.push_back(s);
        const std::uint64_t v = uniform_choice(rng, villains);
        sp.hero_bet = z.open;
        sp.actors.push_back({"raiser", v, static_cast<double>(z.three)});
        sp.prompt = t.name(sp.hero) + " · " + stack + " · you open to " + open + "bb, " +
                    t.name(v) + " 3-bets to " + three + "bb — 4-bet, call, or fold?";
        sp.choices = raise_call_fold("4-bet");
        sp.size_bb = z.three;
        sp.in_position = t.after_postflop(sp.hero, v);
        break;
    }
    case PreflopSituation::Facing4Bet: {
        const auto [o, h] = uniform_choice(rng, t.pairs(not_bb_hero_after(1)));
        sp.hero = h;
        // The prompt names the drawn sizes; the seat rows carry them capped at the stack.
        sp.hero_bet = std::min(z.three, z.stack);
        // With a 15bb stack and a drawn 4-bet of 22, the row shows 15.
        sp.actors.push_back({"raiser", o, static_cast<double>(std::min(z.four, z.stack))});
        sp.prompt = t.name(h) + " · " + stack + " · " + t.name(o) + " opens, you 3-bet to " +
                    three + "bb, " + t.name(o) + " 4-bets to " + four + "bb — jam, call, or fold?";
        sp.choices = raise_call_fold("5-bet jam");
        sp.size_bb = z.four;
        sp.in_position = t.after_postflop(h, o);
        break;
    }
    case PreflopSituation::Facing5Bet: {
        // The hero is the earlier seat and may not be the big blind, but the jamming seat may.
        // Heads-up this leaves one pair: button against big blind.
        const auto [a, b] =
            uniform_choice(rng, t.pairs([&t](std::uint64_t first, std::uint64_t second) {
                return first != second && first != t.bb && t.acts_before(first, second);
            }));
        sp.hero = a;
        sp.hero_bet = std::min(z.four, z.stack);
        sp.actors.push_back({"raiser", b, static_cast<double>(z.stack)});
        sp.prompt = t.name(a) + " · " + stack + " · you 4-bet to " + four + "bb, " + t.name(b) +
                    " jams (5-bet) — call the all-in or fold?";
        // No raise is offered because the opponent's bet is already the whole stack.
        sp.choices = {make_drill_choice("call", "Call all-in", 'c'),
                      make_drill_choice("fold", "Fold", 'f')};
        break;
    }
    }
    return sp;
}

std::vector<DrillSeat> seat_rows(PreflopSituation sit, const Table& t, const SituationSpot& sp) {
    // In these spots the action has come back to the hero, so seats behind have acted too and must
    // show as folded, not pending.
    const bool raised_twice = sit == PreflopSituation::Facing3Bet ||
                              sit == PreflopSituation::Facing4Bet ||
                              sit == PreflopSituation::Facing5Bet;
    std::vector<DrillSeat> rows;
    rows.reserve(t.n);
    for (std::uint64_t s = 0; s < t.n; ++s) {
        DrillSeat row{t.name(s), "", 0.0, s == 0};
        const auto actor = std::find_if(sp.actors.begin(), sp.actors.end(),
                                        [s](const SpotActor& a) { return a.seat == s; });
        if (s == sp.hero) {
            row.role = "hero";
            // A hero who has not bet yet still shows a posted blind: 0.5 in the small blind.
            row.bet_bb = std::max(sp.hero_bet, t.blind(s));
        } else if (actor != sp.actors.end()) {
            row.role = std::string(actor->role);
            row.bet_bb = actor->bet_bb;
        } else if (raised_twice || t.acts_before(s, sp.hero)) {
            row.role = "folded";
        } else {
            row.role = "pending";
            row.bet_bb = t.blind(s);
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

} // namespace

// The value is used as an index without a range check, so it must be below kNumPreflopSituations.
std::string_view situation_text(PreflopSituation s) {
    return kSituations[static_cast<std::size_t>(s)].text;
}

std::uint64_t min_seats(PreflopSituation s) {
    return kSituations[static_cast<std::size_t>(s)].min_seats;
}

DrillChoice make_drill_choice(std::string_view category, std::string_view label, char key) {
    return DrillChoice{std::string(category), std::string(label), std::string(1, key)};
}

// Builds a full spot from one random stream. Pressure comes first because it selects the table
// size list and the ICM text; stack depth must precede the open size, and situation_step needs the
// table and all sizes.
DrillSpot drill_spot(Rng& rng, PreflopSituation situation, bool tournament,
                     std::optional<std::uint64_t> seats) {
    // 1. Tournament pressure; short fixed tables are either early or at the final table.
    Pressure pressure = Pressure::None;
    if (tournament) {
        const double u = uniform_f64(rng);
        // Tests the requested size, before it is clamped below. Near-money and bubble are dropped
        // for short tables and their share goes to the final table, which rises from 2% to 12%.
        if (seats && *seats < 6) {
            pressure = u < 0.88 ? Pressure::None : Pressure::FinalTable;
        } else {
            pressure = u < 0.88   ? Pressure::None
                       : u < 0.94 ? Pressure::NearMoney
                       : u < 0.98 ? Pressure::Bubble
                                  : Pressure::FinalTable;
        }
    }

    // 2. Table size.
    const std::uint64_t min = min_seats(situation);
    std::uint64_t n;
    if (seats) {
        // The minimum is applied last so that it wins: 2 seats requested for a squeeze become 4,
        // and 12 become 10.
        n = std::max(std::min<std::uint64_t>(*seats, 10), min);
    } else {
        std::span<const SeatWeight> list = kCashSizes;
        if (tournament) {
            switch (pressure) {
            case Pressure::None: list = kTourneySizes; break;
            case Pressure::NearMoney:
            case Pressure::Bubble: list = kNearMoneySizes; break;
            case Pressure::FinalTable: list = kFinalTableSizes; break;
            }
        }
        n = pick_table_size(rng, list, min);
    }

    // 3. ICM context.
    std::string icm;
    switch (pressure) {
    case Pressure::None: break;
    case Pressure::NearMoney: {
        // About two tables remain. For n = 9, an extra 2 and a drop of 4 give 20 left and 16 paid.
        const std::uint64_t left = 2 * n + uniform_int(rng, 0, 4);
        const std::uint64_t drop = uniform_int(rng, 3, 5);
        // The test comes before the subtraction so that the unsigned result cannot wrap, and at
        // least 2 are paid.
        const std::uint64_t paid = left >= drop + 2 ? left - drop : 2;
        icm = "nearing the money — " + std::to_string(left) + " left, " + std::to_string(paid) +
              " paid";
        break;
    }
    case Pressure::Bubble: {
        // One more elimination reaches the money: 9 seats give 18 or 19 left, with 17 or 18 paid.
        const std::uint64_t left = 2 * n + uniform_int(rng, 0, 1);
        icm =
            "THE BUBBLE — " + std::to_string(left) + " left, " + std::to_string(left - 1) + " paid";
        break;
    }
    case Pressure::FinalTable: icm = "final-table pay jump — " + std::to_string(n) + " left"; break;
    }

    // 4. Stack depth.
    const double u = uniform_f64(rng);
    Sizes z{};
    if (tournament) {
        z.stack = u < 0.35 ? 60 : u < 0.7 ? 35 : 15;
    } else {
        z.stack = u < 0.7 ? 100 : u < 0.9 ? 40 : 20;
    }

    // 5. Open size: shallow stacks open smaller.
    static constexpr double kOpens[] = {2.0, 2.5, 2.5, 3.0};
    // 2.5 is listed twice, so it has half of the chance. The draw is made even when a shallow
    // stack overrides it, which leaves the later draws in place.
    const double entry = kOpens[uniform_int(rng, 0, 3)];
    // Stacks of 15 and 20 open to 2.0; 35 opens to 2.0 or at most 2.2; 40 and above use the drawn
    // entry.
    z.open = z.stack <= 24 ? 2.0 : z.stack <= 39 ? std::min(entry, 2.2) : entry;

    // 6. Re-raise sizes, both always drawn.
    static constexpr std::uint32_t kThree[] = {8, 9, 10};
    static constexpr std::uint32_t kFour[] = {20, 22, 24};
    // The bound must match the array length. Both sizes are drawn even where the situation uses
    // neither, so situation_step starts at the same point in the stream.
    z.three = kThree[uniform_below(rng, 3)];
    z.four = kFour[uniform_below(rng, 3)];

    // 7. The situation's own draws and texts, 8. the seat rows.
    const Table table(n);
    SituationSpot sp = situation_step(rng, situation, table, z);

    DrillSpot spot;
    spot.situation = situation;
    spot.num_seats = n;
    spot.stack_bb = z.stack;
    spot.position = table.name(sp.hero);
    spot.seats = seat_rows(situation, table, sp);
    // prompt and choices are moved out of sp here; the lines below read only its plain values.
    spot.prompt = std::move(sp.prompt);
    spot.choices = std::move(sp.choices);
    spot.icm_context = std::move(icm);
    spot.bubble_factor = pressure_factor(pressure);
    // Seats from the hero round to the big blind, whatever their roles. With 6 seats and the big
    // blind at 2, the button gives 8 % 6 = 2, seat 3 gives 5 and the big blind 0. Adding bb before
    // the modulo handles seats past the blind.
    spot.players_behind = (n - sp.hero + table.bb) % n;
    spot.open_bb = z.open;
    spot.size_bb = sp.size_bb;
    spot.callers = sp.callers;
    spot.limpers = sp.limpers;
    spot.in_position = sp.in_position;
    spot.callers_in = sp.callers_in;
    return spot;
}

} // namespace poker
