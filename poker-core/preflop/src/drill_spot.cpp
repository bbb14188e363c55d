// Drill spots: table size, pressure, stack depth, bet sizes, the seats that acted before the
// hero, and the question texts. The draw order is part of the drill's repeatability.
#include "poker/preflop/drill.hpp"

#include "poker/engine/format.hpp"
#include "poker/preflop/positions.hpp"

#include <algorithm>
#include <utility>

namespace poker {

namespace {

// Display text and smallest playable table of one situation. kSituations is indexed by the numeric
// value of PreflopSituation, so its rows must stay in enum order, as must kSituationSteps.
struct SituationInfo {
    std::string_view text;
    std::uint64_t min_seats;
};

// The minimums keep the candidate lists of the steps non-empty. A squeeze needs an opener, a
// caller, a hero and the big blind, hence 4. "Facing a raise" stands twice: first for a hero
// outside the blind (3 seats), then for the big blind defending (2 seats).
constexpr SituationInfo kSituations[kNumPreflopSituations] = {
    {"Unopened", 2},       {"Facing a limp", 3},  {"BB option", 3},
    {"Facing a raise", 3}, {"Facing a raise", 2}, {"Squeeze spot", 4},
    {"Facing a 3-bet", 3}, {"Facing a 4-bet", 3}, {"Facing a 5-bet", 2},
};

// A weight counts relative to the sum of the weights still eligible, so a list need not add up to
// 100.
struct SeatWeight {
    std::uint64_t seats;
    double weight;
};

// Example: a squeeze needs 4 seats, so the entries for 2 and 3 drop out, the total is 96, and
// nine-handed comes up with chance 25/96.
constexpr SeatWeight kCashSizes[] = {{2, 2},  {3, 2},  {4, 3},  {5, 6},  {6, 17},
                                     {7, 13}, {8, 17}, {9, 25}, {10, 15}};
constexpr SeatWeight kTourneySizes[] = {{2, 0.5}, {3, 0.5}, {4, 1},  {5, 2},  {6, 4},
                                        {7, 10},  {8, 24},  {9, 36}, {10, 22}};
// Starts at six seats, which matches drill_spot: a fixed table of fewer than six gets neither
// NearMoney nor Bubble.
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

// Both ends are included: lo 3 and hi 5 draw 0..2 and give 3..5. hi must not be below lo, since
// the unsigned difference would wrap.
std::uint64_t uniform_int(Rng& rng, std::uint64_t lo, std::uint64_t hi) {
    return lo + uniform_below(rng, static_cast<std::uint32_t>(hi - lo + 1));
}

// The list must not be empty. The result refers into the list, and callers pass temporaries, so
// they must copy it within the same statement; binding it to a reference would leave it dangling.
template <class T>
const T& uniform_choice(Rng& rng, const std::vector<T>& items) {
    return items[uniform_below(rng, static_cast<std::uint32_t>(items.size()))];
}

// Weighted draw over the sizes from min to 10: keeps the eligible entries, scales one uniform
// number to their total, then walks the list subtracting weights until the number is used up.
std::uint64_t pick_table_size(Rng& rng, std::span<const SeatWeight> list, std::uint64_t min) {
    std::vector<SeatWeight> kept;
    double total = 0.0;
    for (const auto& e : list) {
        if (e.seats < min || e.seats > 10) continue;
        kept.push_back(e);
        total += e.weight;
    }
    // With nothing eligible the size is drawn evenly from min to 10. Past this line kept has at
    // least one entry, which the last return relies on.
    if (!(total > 0.0)) return uniform_int(rng, min, 10);
    double r = uniform_f64(rng) * total;
    for (const auto& e : kept) {
        // Example with kFinalTableSizes: a draw of 0.6 gives r = 60, then 35 after four seats, 5
        // after five and -20 after six, so the table has six seats.
        r -= e.weight;
        if (r <= 0.0) return e.seats;
    }
    // Rounding in the subtractions can leave a tiny positive rest after the last entry; that entry
    // then takes it.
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

    // Place in the betting order before the flop, 0 acting first. Six-handed, seat 3 gets 0, the
    // button 3, the small blind 4 and the big blind 5. Heads-up the seat number is already the
    // order, as the button acts first.
    std::uint64_t preflop_order(std::uint64_t s) const { return n >= 3 ? (s + n - 3) % n : s; }
    // After the flop the seat left of the button acts first and the button last: six-handed, seat
    // 1 gets 0 and seat 0 gets 5. Heads-up this puts the big blind first.
    std::uint64_t postflop_order(std::uint64_t s) const { return (s + n - 1) % n; }
    bool acts_before(std::uint64_t a, std::uint64_t b) const {
        return preflop_order(a) < preflop_order(b);
    }
    // True when the hero acts later than the other seat after the flop, which is what the steps
    // call being in position.
    bool after_postflop(std::uint64_t hero, std::uint64_t other) const {
        return postflop_order(other) < postflop_order(hero);
    }
    // position_name expects the distance to the button, counted the other way round from seat
    // numbers. Six-handed, seat 5 is passed as distance 1 and comes back as "CO".
    std::string name(std::uint64_t s) const {
        return std::string(
            position_name(static_cast<std::uint32_t>((n - s) % n), static_cast<std::uint32_t>(n)));
    }
    double blind(std::uint64_t s) const { return s == bb ? 1.0 : s == sb ? 0.5 : 0.0; }

    // Ascending seat order matters: a drawn index picks from this list, so another order would
    // give other heroes for the same generator state.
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
        // A drawn index selects from this enumeration, so swapping the loops would change the
        // drill dealt for a given generator state.
        for (std::uint64_t a = 0; a < n; ++a)
            for (std::uint64_t b = 0; b < n; ++b)
                if (keep(a, b)) out.emplace_back(a, b);
        return out;
    }
};

struct SpotActor {
    // A view, not a copy: the steps set it from string literals, and seat_rows turns it into an
    // owned string.
    std::string_view role;
    std::uint64_t seat;
    double bet_bb;
};

// What the situation's own step decides.
struct SituationSpot {
    std::uint64_t hero = 0;
    // Stays 0 where the hero has put in nothing beyond a blind; seat_rows raises it to the blind
    // posted.
    double hero_bet = 0.0;
    std::vector<SpotActor> actors;
    std::string prompt;
    std::vector<DrillChoice> choices;
    // The bet the hero has to answer, in big blinds. Stays 0 unless the step sets it, as in
    // unopened and limped pots.
    double size_bb = 0.0;
    std::uint64_t callers = 0;
    std::uint64_t limpers = 0;
    bool in_position = false;
    // Also set in limped pots, where callers is 0 and limpers holds the count.
    bool callers_in = false;
};

// The three answers shared by the raised spots. Only the raise label differs; the category stays
// "raise", so an answer can be matched by category whatever its label says.
std::vector<DrillChoice> raise_call_fold(std::string_view raise_label) {
    return {make_drill_choice("raise", raise_label, 'r'), make_drill_choice("call", "Call", 'c'),
            make_drill_choice("fold", "Fold", 'f')};
}

struct Sizes {
    std::uint32_t stack;
    double open;
    std::uint32_t three, four;
};

// What every situation's step reads: the generator, the table, the drawn sizes and their texts.
struct StepInput {
    // One generator is shared by the whole drill, so the order of draws inside a step affects its
    // result and must be kept.
    Rng& rng;
    const Table& table;
    const Sizes& sizes;
    std::string stack_text; // "100bb"
    std::string open_text;  // "2.5"
    std::string three_text, four_text;

    // (opener, hero) with the hero outside the big blind and at least `gap` places after the
    // opener in preflop order.
    std::vector<std::pair<std::uint64_t, std::uint64_t>>
    opener_and_later_hero(std::uint64_t gap) const {
        // A gap of 1 accepts any later seat; a gap of 2 leaves at least one seat between for a
        // caller. Four-handed with gap 2, only the first seat to act and the small blind qualify.
        // The big blind acts last, so it cannot be the opener either.
        return table.pairs([this, gap](std::uint64_t opener, std::uint64_t hero) {
            return hero != opener && hero != table.bb &&
                   table.preflop_order(hero) >= table.preflop_order(opener) + gap;
        });
    }
};

SituationSpot unopened_step(const StepInput& in) {
    const Table& table = in.table;
    SituationSpot spot;
    // The big blind is left out because a hand folded round to it is already over.
    spot.hero = uniform_choice(in.rng, table.non_bb_seats());
    spot.prompt = std::to_string(table.n) + "-handed · " + in.stack_text +
                  " · folded to you in the " + table.name(spot.hero) + " — open or fold?";
    spot.choices = {make_drill_choice("raise", "Open " + in.open_text + "bb", 'r'),
                    make_drill_choice("fold", "Fold", 'f')};
    spot.in_position = true;
    return spot;
}

SituationSpot facing_limp_step(const StepInput& in) {
    const Table& table = in.table;
    SituationSpot spot;
    std::vector<std::uint64_t> heroes;
    // The first seat to act has nobody ahead who could limp. Three-handed this leaves the small
    // blind as the one possible hero.
    for (auto s : table.non_bb_seats())
        if (table.preflop_order(s) != 0) heroes.push_back(s);
    spot.hero = uniform_choice(in.rng, heroes);
    std::vector<std::uint64_t> earlier_seats;
    for (std::uint64_t s = 0; s < table.n; ++s)
        if (s != spot.hero && s != table.bb && table.acts_before(s, spot.hero))
            earlier_seats.push_back(s);
    table.sort_by_preflop_order(earlier_seats);
    const std::uint64_t available = earlier_seats.size();
    // Between one and three limpers, but no more than the seats ahead of the hero. A six-handed
    // cutoff has two seats ahead, so it draws 1 or 2; the button has three and can draw 3.
    const std::uint64_t limpers =
        uniform_int(in.rng, 1, std::min<std::uint64_t>(std::max<std::uint64_t>(available, 1), 3));
    // Limpers fill the earliest seats first. Seats between the last limper and the hero then come
    // out as folded in seat_rows.
    for (std::uint64_t i = 0; i < limpers && i < available; ++i)
        spot.actors.push_back({"limper", earlier_seats[i], 1.0});
    spot.limpers = limpers;
    spot.prompt = table.name(spot.hero) + " · " + in.stack_text + " · " + std::to_string(limpers) +
                  " limper" + plural(limpers) + " to you — isolate, over-limp, or fold?";
    spot.choices = {make_drill_choice("raise", "Iso-raise", 'r'),
                    make_drill_choice("call", "Over-limp", 'c'),
                    make_drill_choice("fold", "Fold", 'f')};
    spot.in_position = true;
    spot.callers_in = true;
    return spot;
}

SituationSpot bb_option_step(const StepInput& in) {
    const Table& table = in.table;
    SituationSpot spot;
    spot.hero = table.bb;
    spot.hero_bet = 1.0;
    std::vector<std::uint64_t> limper_seats;
    // Seat 1 is the small blind at the three or more seats this situation requires; it is not
    // counted among the limpers.
    for (std::uint64_t s = 0; s < table.n; ++s)
        if (s != 1 && s != table.bb) limper_seats.push_back(s);
    table.sort_by_preflop_order(limper_seats);
    const std::uint64_t available = limper_seats.size();
    // Two seats are excluded, so the range ends at n - 2 or 3, whichever is less. Three-handed it
    // is 1..1 and the button is the limper.
    std::uint64_t limpers =
        uniform_int(in.rng, 1, std::min<std::uint64_t>(std::max<std::uint64_t>(table.n - 2, 1), 3));
    limpers = std::min(limpers, std::max<std::uint64_t>(available, 1));
    for (std::uint64_t i = 0; i < limpers && i < available; ++i)
        spot.actors.push_back({"limper", limper_seats[i], 1.0});
    spot.limpers = limpers;
    spot.prompt = "BB · " + in.stack_text + " · limped pot (" + std::to_string(limpers) +
                  " limper" + plural(limpers) + "), checked to your option — raise or check?";
    spot.choices = {make_drill_choice("raise", "Raise", 'r'),
                    make_drill_choice("check", "Check", 'k')};
    spot.callers_in = true;
    return spot;
}

SituationSpot facing_raise_step(const StepInput& in) {
    const Table& table = in.table;
    SituationSpot spot;
    // auto without a reference copies the pair out of the temporary list before that list is
    // destroyed.
    const auto [opener, hero] = uniform_choice(in.rng, in.opener_and_later_hero(1));
    spot.hero = hero;
    spot.actors.push_back({"raiser", opener, in.sizes.open});
    spot.prompt = table.name(hero) + " · " + in.stack_text + " · " + table.name(opener) +
                  " opens to " + in.open_text + "bb, folded to you — 3-bet, call, or fold?";
    spot.choices = raise_call_fold("3-bet");
    spot.size_bb = in.sizes.open;
    spot.in_position = table.after_postflop(hero, opener);
    return spot;
}

SituationSpot bb_defense_step(const StepInput& in) {
    const Table& table = in.table;
    SituationSpot spot;
    const std::uint64_t opener = uniform_choice(in.rng, table.non_bb_seats());
    std::vector<std::uint64_t> later_seats;
    // Seats that could call the open before the big blind acts. Empty when the small blind opens,
    // or the button heads-up.
    for (std::uint64_t s = 0; s < table.n; ++s)
        if (s != opener && s != table.bb && table.acts_before(opener, s)) later_seats.push_back(s);
    // Drawn before the test below and whether or not a caller is possible, so this draw is made
    // for every opener.
    const double u = uniform_f64(in.rng);
    spot.hero = table.bb;
    spot.hero_bet = 1.0;
    spot.actors.push_back({"raiser", opener, in.sizes.open});
    std::string suffix;
    // Three times in ten one caller joins, if a seat is free for it. The second draw, which picks
    // that seat, happens in this branch alone.
    if (u < 0.3 && !later_seats.empty()) {
        spot.actors.push_back({"caller", uniform_choice(in.rng, later_seats), in.sizes.open});
        spot.callers = 1;
        suffix = ", one caller behind";
    }
    spot.prompt = "BB · " + in.stack_text + " · " + table.name(opener) + " opens to " +
                  in.open_text + "bb" + suffix + ", folded to you — defend (3-bet / call) or fold?";
    spot.choices = raise_call_fold("3-bet");
    spot.size_bb = in.sizes.open;
    spot.callers_in = spot.callers > 0;
    return spot;
}

SituationSpot squeeze_step(const StepInput& in) {
    const Table& table = in.table;
    SituationSpot spot;
    const auto [opener, hero] = uniform_choice(in.rng, in.opener_and_later_hero(2));
    spot.hero = hero;
    std::vector<std::uint64_t> between;
    // The big blind needs no exclusion here: it acts last, so it cannot come before the hero.
    for (std::uint64_t s = 0; s < table.n; ++s)
        if (table.acts_before(opener, s) && table.acts_before(s, hero)) between.push_back(s);
    table.sort_by_preflop_order(between);
    const std::uint64_t available = between.size();
    // The gap of 2 guarantees one seat between. The count is drawn first and then capped: with a
    // single seat between, both 1 and 2 end as one caller.
    const std::uint64_t callers =
        std::min(uniform_int(in.rng, 1, 2), std::max<std::uint64_t>(available, 1));
    spot.actors.push_back({"raiser", opener, in.sizes.open});
    for (std::uint64_t i = 0; i < callers && i < available; ++i)
        spot.actors.push_back({"caller", between[i], in.sizes.open});
    spot.callers = callers;
    spot.prompt = table.name(hero) + " · " + in.stack_text + " · " + table.name(opener) +
                  " opens to " + in.open_text + "bb, " + std::to_string(callers) + " caller" +
                  plural(callers) + " — squeeze, call, or fold?";
    spot.choices = raise_call_fold("Squeeze");
    spot.size_bb = in.sizes.open;
    // Position is judged against the opener alone, not against the callers.
    spot.in_position = table.after_postflop(hero, opener);
    spot.callers_in = true;
    return spot;
}

SituationSpot facing_3bet_step(const StepInput& in) {
    const Table& table = in.table;
    SituationSpot spot;
    spot.hero = uniform_choice(in.rng, table.non_bb_seats());
    std::vector<std::uint64_t> later_seats;
    // Unlike the caller lists, this one includes the big blind, which may 3-bet. Since the hero is
    // not the big blind, at least one later seat exists.
    for (std::uint64_t s = 0; s < table.n; ++s)
        if (table.acts_before(spot.hero, s)) later_seats.push_back(s);
    const std::uint64_t three_bettor = uniform_choice(in.rng, later_seats);
    spot.hero_bet = in.sizes.open;
    spot.actors.push_back({"raiser", three_bettor, static_cast<double>(in.sizes.three)});
    spot.prompt = table.name(spot.hero) + " · " + in.stack_text + " · you open to " + in.open_text +
                  "bb, " + table.name(three_bettor) + " 3-bets to " + in.three_text +
                  "bb — 4-bet, call, or fold?";
    spot.choices = raise_call_fold("4-bet");
    spot.size_bb = in.sizes.three;
    spot.in_position = table.after_postflop(spot.hero, three_bettor);
    return spot;
}

SituationSpot facing_4bet_step(const StepInput& in) {
    const Table& table = in.table;
    const Sizes& sizes = in.sizes;
    SituationSpot spot;
    const auto [opener, hero] = uniform_choice(in.rng, in.opener_and_later_hero(1));
    spot.hero = hero;
    // The prompt names the drawn sizes; the seat rows carry them capped at the stack.
    spot.hero_bet = std::min(sizes.three, sizes.stack);
    // Example: with a 15bb stack and a drawn 4-bet of 22, the row shows 15 while the prompt and
    // size_bb keep 22.
    spot.actors.push_back(
        {"raiser", opener, static_cast<double>(std::min(sizes.four, sizes.stack))});
    spot.prompt = table.name(hero) + " · " + in.stack_text + " · " + table.name(opener) +
                  " opens, you 3-bet to " + in.three_text + "bb, " + table.name(opener) +
                  " 4-bets to " + in.four_text + "bb — jam, call, or fold?";
    spot.choices = raise_call_fold("5-bet jam");
    spot.size_bb = sizes.four;
    spot.in_position = table.after_postflop(hero, opener);
    return spot;
}

SituationSpot facing_5bet_step(const StepInput& in) {
    const Table& table = in.table;
    SituationSpot spot;
    const auto [hero, jammer] =
        uniform_choice(in.rng, table.pairs([&table](std::uint64_t first, std::uint64_t second) {
            // The jammer may be the big blind, so heads-up still has one pair: button as hero, big
            // blind jamming. The hero cannot be the big blind, as somebody must act after it.
            return first != second && first != table.bb && table.acts_before(first, second);
        }));
    spot.hero = hero;
    // The 4-bet is cut to the stack: with 20bb behind, a drawn 24 is shown as 20.
    spot.hero_bet = std::min(in.sizes.four, in.sizes.stack);
    spot.actors.push_back({"raiser", jammer, static_cast<double>(in.sizes.stack)});
    spot.prompt = table.name(hero) + " · " + in.stack_text + " · you 4-bet to " + in.four_text +
                  "bb, " + table.name(jammer) + " jams (5-bet) — call the all-in or fold?";
    spot.choices = {make_drill_choice("call", "Call all-in", 'c'),
                    make_drill_choice("fold", "Fold", 'f')};
    return spot;
}

// One step per situation, in PreflopSituation order.
using SituationStep = SituationSpot (*)(const StepInput&);
// Indexed by the enum value. A list that is too short would still compile and leave null pointers
// at its end, so a new situation needs its entry here and in kSituations.
constexpr SituationStep kSituationSteps[kNumPreflopSituations] = {
    unopened_step, facing_limp_step, bb_option_step,   facing_raise_step, bb_defense_step,
    squeeze_step,  facing_3bet_step, facing_4bet_step, facing_5bet_step,
};

SituationSpot situation_step(Rng& rng, PreflopSituation situation, const Table& table,
                             const Sizes& sizes) {
    // Holds references to the caller's generator, table and sizes, so it must not outlive this
    // call.
    const StepInput in{rng,
                       table,
                       sizes,
                       std::to_string(sizes.stack) + "bb",
                       format_fixed(sizes.open, 1),
                       std::to_string(sizes.three),
                       std::to_string(sizes.four)};
    return kSituationSteps[static_cast<std::size_t>(situation)](in);
}

// Builds the rows from the button clockwise. The tests run in order of priority: hero, then a seat
// that acted, then folded, then still to act.
std::vector<DrillSeat> seat_rows(PreflopSituation situation, const Table& table,
                                 const SituationSpot& spot) {
    // In these spots the betting has come back round to a hero who already raised, so seats
    // without a part in it have folded wherever they sit.
    const bool raised_twice = situation == PreflopSituation::Facing3Bet ||
                              situation == PreflopSituation::Facing4Bet ||
                              situation == PreflopSituation::Facing5Bet;
    std::vector<DrillSeat> rows;
    rows.reserve(table.n);
    for (std::uint64_t s = 0; s < table.n; ++s) {
        DrillSeat row{table.name(s), "", 0.0, s == 0};
        const auto actor = std::find_if(spot.actors.begin(), spot.actors.end(),
                                        [s](const SpotActor& a) { return a.seat == s; });
        if (s == spot.hero) {
            row.role = "hero";
            // A hero in the small blind with no bet of their own still shows the 0.5 posted.
            row.bet_bb = std::max(spot.hero_bet, table.blind(s));
        } else if (actor != spot.actors.end()) {
            row.role = std::string(actor->role);
            row.bet_bb = actor->bet_bb;
        } else if (raised_twice || table.acts_before(s, spot.hero)) {
            row.role = "folded";
        } else {
            // Still to act behind the hero; a blind among these seats shows its posted amount.
            row.role = "pending";
            row.bet_bb = table.blind(s);
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

} // namespace

std::string_view situation_text(PreflopSituation s) {
    return kSituations[static_cast<std::size_t>(s)].text;
}

std::uint64_t min_seats(PreflopSituation s) {
    return kSituations[static_cast<std::size_t>(s)].min_seats;
}

DrillChoice make_drill_choice(std::string_view category, std::string_view label, char key) {
    return DrillChoice{std::string(category), std::string(label), std::string(1, key)};
}

// Draws in a fixed sequence: pressure, table size, ICM numbers, stack, open, re-raise sizes, then
// the situation's own choices. Adding, dropping or moving a draw shifts what the later steps
// receive from the same generator.
DrillSpot drill_spot(Rng& rng, PreflopSituation situation, bool tournament,
                     std::optional<std::uint64_t> seats) {
    // 1. Tournament pressure; short fixed tables are either early or at the final table.
    Pressure pressure = Pressure::None;
    if (tournament) {
        const double u = uniform_f64(rng);
        // The 12% of pressured spots goes wholly to the final table here. A draw of 0.95 gives
        // FinalTable at five fixed seats, but Bubble otherwise.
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
        // Capped at 10 first, then raised to the situation's minimum: 12 becomes 10, and 2 becomes
        // 4 for a squeeze. A fixed size consumes no draw.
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
        // Two tables' worth of players plus up to four: nine-handed gives 18 to 22 left. Separate
        // statements fix the order of this draw and the next.
        const std::uint64_t left = 2 * n + uniform_int(rng, 0, 4);
        const std::uint64_t drop = uniform_int(rng, 3, 5);
        // The test keeps the unsigned subtraction from wrapping and the paid places at two or
        // more.
        const std::uint64_t paid = left >= drop + 2 ? left - drop : 2;
        icm = "nearing the money — " + std::to_string(left) + " left, " + std::to_string(paid) +
              " paid";
        break;
    }
    case Pressure::Bubble: {
        // One place short of the money: nine-handed, for example, 18 left and 17 paid.
        const std::uint64_t left = 2 * n + uniform_int(rng, 0, 1);
        icm =
            "THE BUBBLE — " + std::to_string(left) + " left, " + std::to_string(left - 1) + " paid";
        break;
    }
    case Pressure::FinalTable: icm = "final-table pay jump — " + std::to_string(n) + " left"; break;
    }

    // 4. Stack depth.
    const double u = uniform_f64(rng);
    // One draw covers both formats. At 0.5 a tournament gives 35bb and a cash game 100bb.
    Sizes z{};
    if (tournament) {
        z.stack = u < 0.35 ? 60 : u < 0.7 ? 35 : 15;
    } else {
        z.stack = u < 0.7 ? 100 : u < 0.9 ? 40 : 20;
    }

    // 5. Open size: shallow stacks open smaller.
    static constexpr double kOpens[] = {2.0, 2.5, 2.5, 3.0};
    // 2.5 is listed twice and so is picked half the time. The draw is made even at stacks that
    // ignore it, which keeps the sequence the same.
    const double entry = kOpens[uniform_int(rng, 0, 3)];
    // At 35bb a drawn 3.0 becomes 2.2 while 2.0 stays; at 20bb the size is 2.0 whatever was drawn.
    z.open = z.stack <= 24 ? 2.0 : z.stack <= 39 ? std::min(entry, 2.2) : entry;

    // 6. Re-raise sizes, both always drawn.
    static constexpr std::uint32_t kThree[] = {8, 9, 10};
    static constexpr std::uint32_t kFour[] = {20, 22, 24};
    z.three = kThree[uniform_below(rng, 3)];
    z.four = kFour[uniform_below(rng, 3)];

    // 7. The situation's own draws and texts, 8. the seat rows.
    const Table table(n);
    // By now n is at least the situation's minimum, which the step needs to find a hero and the
    // other seats.
    SituationSpot sp = situation_step(rng, situation, table, z);

    DrillSpot spot;
    spot.situation = situation;
    spot.num_seats = n;
    spot.stack_bb = z.stack;
    spot.position = table.name(sp.hero);
    spot.seats = seat_rows(situation, table, sp);
    spot.prompt = std::move(sp.prompt);
    spot.choices = std::move(sp.choices);
    spot.icm_context = std::move(icm);
    spot.bubble_factor = pressure_factor(pressure);
    // Seats left to act up to and including the big blind. A six-handed cutoff gives (6 - 5 + 2) %
    // 6 = 3, and the big blind itself gives 0. Adding n first avoids unsigned wrap.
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
