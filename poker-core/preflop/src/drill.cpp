// Drill questions: situation choice with the user's bias, hand choice, answer key, grading and
// statistics.
#include "poker/preflop/drill.hpp"

#include "poker/engine/format.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <stdexcept>

namespace poker {

namespace {

using S = PreflopSituation;

// Indexed by the numeric value of the situation, so the order must follow the enum. The weights
// are relative and need not add up to anything.
constexpr double kSituationWeight[kNumPreflopSituations] = {1.5, 1.0, 1.0, 3.0, 3.0,
                                                            2.0, 2.0, 1.0, 0.6};
constexpr S kMixedList[] = {S::FacingRaise, S::BbDefense, S::Squeeze, S::Facing3Bet, S::Facing4Bet};
constexpr S kFullList[] = {S::Unopened, S::FacingLimp, S::BbOption,   S::FacingRaise, S::BbDefense,
                           S::Squeeze,  S::Facing3Bet, S::Facing4Bet, S::Facing5Bet};

// Drops situations that need more seats than the table has; without a seat count the list passes
// unfiltered.
std::vector<S> playable(std::span<const S> list, std::optional<std::uint64_t> seats) {
    std::vector<S> out;
    for (S s : list)
        if (!seats || *seats >= min_seats(s)) out.push_back(s);
    return out;
}

S pick_situation(Rng& rng, bool mixed, std::optional<std::uint64_t> seats,
                 std::span<const FreqBucket> bias) {
    std::vector<S> kept = playable(mixed ? std::span<const S>(kMixedList) : kFullList, seats);
    // A small table can rule out every raised-pot spot, so the full list is tried next. At least
    // one situation must survive, since the final return needs an element.
    if (kept.empty()) kept = playable(kFullList, seats);

    std::vector<double> weights;
    double total = 0.0;
    for (S s : kept) {
        weights.push_back(kSituationWeight[static_cast<std::size_t>(s)] * bias_boost(s, bias));
        total += weights.back();
    }
    // Draws a point on the line of summed weights and walks along it. With weights 1, 1 and 3 a
    // draw of 0.5 gives 2.5, which becomes 1.5, then 0.5, then negative at the third entry, so
    // that one is picked.
    double r = uniform_f64(rng) * total;
    for (std::size_t i = 0; i < kept.size(); ++i) {
        r -= weights[i];
        if (r <= 0.0) return kept[i];
    }
    // Reached only if rounding leaves r slightly above zero after the last subtraction.
    return kept.back();
}

// Measures how mixed an answer is: a pure answer gives 0, a split of 0.55 and 0.45 gives 0.45.
double second_largest_category(const PreflopAdvice& advice) {
    std::array<double, 4> f{};
    const auto cats = category_frequencies(advice);
    for (std::size_t i = 0; i < 4; ++i) f[i] = cats[i].freq;
    std::sort(f.begin(), f.end(), std::greater<>());
    return f[1];
}

std::array<Card, 2> deal_class(Rng& rng, HandClass c) {
    static constexpr std::pair<int, int> kPairSuits[] = {{0, 1}, {0, 2}, {0, 3},
                                                         {1, 2}, {1, 3}, {2, 3}};
    // Offsuit hands need both orders of two suits, because the ranks differ and swapping suits
    // makes another hand. Pairs need only one order, hence six entries there against twelve here.
    static constexpr std::pair<int, int> kOffsuitSuits[] = {{0, 1}, {0, 2}, {0, 3}, {1, 0},
                                                            {1, 2}, {1, 3}, {2, 0}, {2, 1},
                                                            {2, 3}, {3, 0}, {3, 1}, {3, 2}};
    // Each suit combination of the class is equally likely. The high card always comes first in
    // the result.
    const std::uint32_t k = uniform_below(rng, class_combos(c));
    std::pair<int, int> suits;
    if (is_pair(c)) {
        suits = kPairSuits[k % 6];
    } else if (c.suited) {
        suits = {static_cast<int>(k % 4), static_cast<int>(k % 4)};
    } else {
        suits = kOffsuitSuits[k % 12];
    }
    return {Card{static_cast<Rank>(c.high), static_cast<Suit>(suits.first)},
            Card{static_cast<Rank>(c.low), static_cast<Suit>(suits.second)}};
}

double pct(std::uint64_t part, std::uint64_t whole_count) {
    return whole_count == 0 ? 0.0
                            : static_cast<double>(part) / static_cast<double>(whole_count) * 100.0;
}

} // namespace

DrillState new_drill_state() {
    return DrillState(Rng::from_entropy());
}

// The same seed followed by the same calls and arguments repeats the same questions, which the
// entropy version does not offer.
DrillState new_drill_state(std::uint64_t seed) {
    return DrillState(Rng::from_u64(seed));
}

// Raises the weight of situations where the user strays from the expected frequency. The largest
// deviation in standard deviations is added to 1 and capped at 4. Example: actual 30, expected 20
// and variance 25 give 10 / 5 = 2, so the boost is 3. Playing too often and too rarely count
// alike.
double bias_boost(PreflopSituation situation, std::span<const FreqBucket> bias) {
    const std::string_view text = situation_text(situation);
    double z = 0.0;
    for (const auto& row : bias) {
        // Rows without samples or with almost no variance would divide by about zero. Writing the
        // test as a negated comparison also drops a NaN variance.
        if (row.situation != text || row.n == 0 || !(row.var > 1e-9)) continue;
        const double ratio =
            std::abs(static_cast<double>(row.actual) - row.expected) / std::sqrt(row.var);
        if (std::isnan(ratio)) continue;
        z = std::max(z, ratio);
    }
    return std::clamp(1.0 + z, 1.0, 4.0);
}

// Builds the answer in stages: base advice for the situation, then a size note where a raise size
// matters, then the short-stack adjustment. The order matters because each stage takes the
// previous result and returns a changed one.
PreflopAdvice drill_advice(HandClass c, const DrillSpot& spot, DrillFormat format) {
    const std::string& pos = spot.position;
    const auto behind = static_cast<std::uint32_t>(spot.players_behind);
    const auto callers = static_cast<std::uint32_t>(spot.callers);
    const double stack = spot.stack_bb;

    PreflopAdvice a;
    switch (spot.situation) {
    case S::Unopened: a = advise_unopened(c, pos, behind, spot.open_bb); break;
    // Limped pots and the big blind option return at once, so neither the size note nor the
    // short-stack step touches them.
    case S::FacingLimp: return advise_iso(c, pos, behind, static_cast<std::uint32_t>(spot.limpers));
    case S::BbOption: return advise_bb_option(c, static_cast<std::uint32_t>(spot.limpers));
    case S::FacingRaise:
        // The button with no callers in between gets its own advice; any other seat, or a button
        // behind a caller, uses the general answer to a raise.
        a = pos == "BTN" && !spot.callers_in ? advise_closing_button(c, pos)
                                             : advise_facing_raise(c, pos, spot.in_position);
        a = add_size_note(std::move(a), spot.size_bb, spot.in_position, callers, stack);
        break;
    case S::BbDefense:
        a = advise_bb_defense(c, spot.open_bb, spot.callers_in);
        a = add_size_note(std::move(a), spot.size_bb, false, callers, stack);
        break;
    case S::Squeeze:
        a = advise_squeeze(c, pos, spot.in_position, callers);
        a = add_size_note(std::move(a), spot.size_bb, spot.in_position, callers, stack);
        break;
    case S::Facing3Bet:
        a = advise_vs_3bet(c, pos, spot.in_position);
        a = add_size_note(std::move(a), spot.size_bb, spot.in_position, callers, stack);
        break;
    case S::Facing4Bet: a = advise_vs_4bet(c, pos, spot.in_position); break;
    case S::Facing5Bet: a = advise_vs_5bet_jam(c, pos); break;
    }

    const bool steal = pos == "CO" || pos == "SB" || pos == "BTN";
    const bool hero_is_bb = spot.situation == S::BbDefense;
    // Tournament spots pass through the short-stack step at every depth, with their own bubble
    // factor. Other formats do so only below 40 big blinds, with a neutral factor of 1.0.
    if (format == DrillFormat::Tourney) {
        a = advise_short_stack(std::move(a), stack, spot.bubble_factor, true, steal, hero_is_bb);
    } else if (stack < 40.0) {
        a = advise_short_stack(std::move(a), stack, 1.0, false, steal, hero_is_bb);
    }
    return a;
}

// Random draws happen in a fixed order: mixed or not, situation, spot, shuffle, suits. Moving one
// changes the questions a given seed produces.
DrillQuestion next_drill_question(DrillState& state, std::span<const FreqBucket> bias,
                                  DrillFormat format, std::optional<std::uint64_t> seats) {
    state.format = format;
    // Cleared first so that a seat count from an earlier question cannot linger. The clamped value
    // is stored because grade_drill_answer may need it to draw a question itself; 1 becomes 2 and
    // 14 becomes 10.
    state.seats.reset();
    if (seats) state.seats = std::clamp<std::uint64_t>(*seats, 2, 10);

    // Mixed questions come from the raised-pot spots and use hands whose answer is a mix.
    const bool mixed = uniform_f64(state.rng) < 0.68;
    const S situation = pick_situation(state.rng, mixed, state.seats, bias);
    const DrillSpot spot =
        drill_spot(state.rng, situation, format == DrillFormat::Tourney, state.seats);

    std::vector<HandClass> classes = all_hand_classes();
    if (classes.empty()) throw std::logic_error("169 classes are non-empty");
    // Shuffling and then taking the first fit makes every fitting class equally likely, without
    // computing advice for all of them first.
    shuffle(state.rng, std::span<HandClass>(classes));

    std::optional<std::pair<HandClass, PreflopAdvice>> chosen;
    for (HandClass c : classes) {
        PreflopAdvice a = drill_advice(c, spot, format);
        // A mixed question needs a second action of at least 0.12, a plain one needs it below
        // that. A split of 0.55 and 0.45 suits the first, 0.92 and 0.08 the second.
        if ((second_largest_category(a) >= 0.12) == mixed) {
            chosen.emplace(c, std::move(a));
            break;
        }
    }
    // If no class fits this spot, the first shuffled one is used, so a question always comes out
    // even when its answer is not of the wanted kind.
    if (!chosen) chosen.emplace(classes.front(), drill_advice(classes.front(), spot, format));
    auto& [hand, advice] = *chosen;

    DrillQuestion q;
    q.cards = deal_class(state.rng, hand);
    q.hand = hand_class_name(hand);
    q.position = spot.position;
    q.situation = std::string(situation_text(situation));
    if (format == DrillFormat::Tourney) {
        q.scenario = spot.icm_context.empty() ? "MTT · antes in play · " + spot.prompt
                                              : "MTT · " + spot.icm_context + " · " + spot.prompt;
    } else {
        q.scenario = spot.prompt;
    }
    q.num_seats = spot.num_seats;
    q.stack_bb = spot.stack_bb;
    q.actions = spot.choices;
    q.seats = spot.seats;
    q.bubble_factor = spot.bubble_factor;
    q.icm_context = spot.icm_context;

    // Replaces a question that was never answered, without counting it. The advice is moved out
    // here, so nothing may read it afterwards.
    state.pending = PendingDrill{std::move(advice), q.situation};
    return q;
}

DrillResult grade_drill_answer(DrillState& state, std::string_view category,
                               std::span<const FreqBucket> bias) {
    // Without a pending question the answer is graded against a fresh one the user never saw.
    if (!state.pending) next_drill_question(state, bias, state.format, state.seats);
    if (!state.pending) throw std::logic_error("pending set above");
    // Taking the question out before grading means it can count only once; a second call draws a
    // new one.
    PendingDrill pending = std::move(*state.pending);
    state.pending.reset();
    const auto& rows = pending.advice.actions;

    // Compares categories, not labels, so differently worded raises can match the same answer. If
    // several rows share the category, the first one is graded.
    const auto match = std::find_if(rows.begin(), rows.end(), [&](const PreflopActionRow& r) {
        return action_category(r.label) == category;
    });
    // Stays empty when the advice has no row for the chosen category; the grader is told
    // separately whether that choice was a fold.
    std::optional<std::size_t> match_index;
    if (match != rows.end()) match_index = static_cast<std::size_t>(match - rows.begin());
    Grade grade = grade_against_rows(rows, match_index, category == "fold");
    const Verdict verdict = grade.verdict;

    ++state.total;
    SituationCounts& entry = state.by_situation[pending.situation];
    ++entry.total;
    switch (verdict) {
    case Verdict::Optimal:
        ++state.optimal;
        ++state.streak;
        ++entry.correct;
        ++entry.optimal;
        break;
    // Counts as correct and extends the streak like an optimal answer, but does not raise the
    // optimal count. Only a mistake ends the streak.
    case Verdict::InRange:
        ++state.in_range;
        ++state.streak;
        ++entry.correct;
        break;
    case Verdict::Mistake:
        ++state.mistakes;
        state.streak = 0;
        break;
    }
    state.best_streak = std::max(state.best_streak, state.streak);

    DrillResult result;
    result.verdict = verdict;
    result.chosen = std::string(category);
    result.correct = verdict != Verdict::Mistake;
    // The note must be copied before the next line moves the advice it belongs to.
    result.note = pending.advice.note;
    result.advice = std::move(pending.advice);
    result.message = std::move(grade.message);
    // Taken after all counters are updated, so the returned figures include this answer.
    result.stats = drill_stats_view(state);
    return result;
}

// Returns a separate copy, so later answers do not change it. Accuracy counts optimal and in-range
// answers: 3 optimal and 2 in range out of 8 give 62.5 percent accuracy and 37.5 percent optimal.
DrillStats drill_stats_view(const DrillState& state) {
    DrillStats st;
    st.total = state.total;
    st.optimal = state.optimal;
    st.in_range = state.in_range;
    st.mistakes = state.mistakes;
    st.accuracy_pct = pct(state.optimal + state.in_range, state.total);
    st.optimal_pct = pct(state.optimal, state.total);
    st.streak = state.streak;
    st.best_streak = state.best_streak;
    for (const auto& [situation, c] : state.by_situation)
        st.per_situation.push_back({situation, c.total, c.correct, c.optimal,
                                    pct(c.correct, c.total), pct(c.optimal, c.total)});
    return st;
}

// Also drops the open question, so an answer to it can no longer enter the new statistics. The
// random generator, format and seat count carry on unchanged.
void drill_reset_stats(DrillState& state) {
    state.total = state.optimal = state.in_range = state.mistakes = 0;
    state.streak = state.best_streak = 0;
    state.by_situation.clear();
    state.pending.reset();
}

} // namespace poker
