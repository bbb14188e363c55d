// Advice for pots somebody has raised: a single open, a 3-bet, a 4-bet and a 5-bet jam.
#include "poker/preflop/advice.hpp"
#include "poker/preflop/charts.hpp"

#include <algorithm>
#include <string>

namespace poker {

namespace {

// The clamp keeps a tiny negative remainder from floating-point rounding out of the rows. Example:
// raise 0.58 and call 0.30 leave a fold share of 0.12.
double fold_share(double raise, double call) {
    return std::clamp(1.0 - raise - call, 0.0, 1.0);
}

// Common end of the raise, call and fold advisers below. Callers supply only the raise and call
// shares; folding is always the remainder, so a chart entry of (0, 0) becomes a pure fold.
PreflopAdvice raise_call_fold(HandClass c, std::string_view position, std::string situation,
                              std::string_view raise_label, RaiseCall f, std::string note) {
    auto rows = sorted_action_rows(
        {{raise_label, f.raise}, {"Call", f.call}, {"Fold", fold_share(f.raise, f.call)}});
    return PreflopAdvice{hand_class_name(c), std::string(position), std::move(situation),
                         std::move(rows), std::move(note)};
}

// Compares by text, so each name must be spelled exactly as hand_class_name writes it; a
// misspelled one would simply never match.
bool is_one_of(HandClass c, std::initializer_list<std::string_view> names) {
    const std::string name = hand_class_name(c);
    return std::find(names.begin(), names.end(), name) != names.end();
}

// (5-bet jam, call) against a 4-bet.
RaiseCall facing_4bet_freqs(HandClass c, bool in_position) {
    if (is_one_of(c, {"AA", "KK", "AKs"})) return {0.90, 0.10};
    // Out of position QQ jams more and calls less, and the two shares leave 0.12 to fold. In
    // position 0.45 and 0.55 add up to 1, so it never folds.
    if (is_one_of(c, {"QQ"})) return in_position ? RaiseCall{0.45, 0.55} : RaiseCall{0.58, 0.30};
    if (is_one_of(c, {"AKo"})) return in_position ? RaiseCall{0.10, 0.55} : RaiseCall{0.12, 0.38};
    if (is_one_of(c, {"JJ"})) return in_position ? RaiseCall{0.05, 0.45} : RaiseCall{0.03, 0.25};
    if (is_one_of(c, {"TT"})) return in_position ? RaiseCall{0.0, 0.25} : RaiseCall{0.0, 0.10};
    // Classes not named above neither jam nor call, which raise_call_fold turns into a fold share
    // of 1.
    return {0.0, 0.0};
}

// Share of the time the class calls all-in; classes outside the list return 0 and always fold.
// Position plays no part here.
double call_5bet_jam_freq(HandClass c) {
    static constexpr std::pair<std::string_view, double> kCalls[] = {
        {"AA", 1.0}, {"KK", 0.97}, {"QQ", 0.50}, {"JJ", 0.12}, {"AKs", 0.62}, {"AKo", 0.38}};
    const std::string name = hand_class_name(c);
    for (const auto& [cls, f] : kCalls)
        if (cls == name) return f;
    return 0.0;
}

} // namespace

PreflopAdvice advise_facing_raise(HandClass c, std::string_view position, bool in_position) {
    return raise_call_fold(c, position, "Facing a raise", "3-bet",
                           facing_open_freqs(c, in_position),
                           "3-bet your value (incl. AKo) + suited-wheel bluffs; flat pairs/suited "
                           "Broadways IP; fold the rest.");
}

// Position is fixed to "BB". The open size and the multiway flag move only the call share inside
// bb_defense_freq; the 3-bet share stays the same at every price.
PreflopAdvice advise_bb_defense(HandClass c, double open_size_bb, bool multiway) {
    return raise_call_fold(c, "BB", "Facing a raise", "3-bet",
                           bb_defense_freq(c, open_size_bb, multiway),
                           "BB defense: you close the action with a price — defend WIDE (suited, "
                           "pairs, aces, offsuit connectors), 3-bet your value + bluffs; fold only "
                           "true junk.");
}

PreflopAdvice advise_squeeze(HandClass c, std::string_view position, bool in_position,
                             std::uint32_t callers) {
    // Starts from the single-open chart and shrinks only the call. Example: JJ in position has
    // (0.55, 0.40); with one caller the call becomes 0.35 * 0.40 = 0.14 and the fold 0.31, with
    // two callers the call is 0.07. The max with 1 avoids dividing by zero when callers is 0.
    RaiseCall f = facing_open_freqs(c, in_position);
    // Flatting behind several players realises little; the squeeze share stays the chart's.
    f.call = (in_position ? 0.35 : 0.12) /
             static_cast<double>(std::max<std::uint32_t>(callers, 1)) * f.call;
    std::string situation = "Squeeze spot (raise + " + std::to_string(callers) +
                            (callers == 1 ? " caller)" : " callers)");
    return raise_call_fold(c, position, std::move(situation), "Squeeze 3-bet", f,
                           "Multiway: flatting collapses — squeeze your value + suited-wheel "
                           "bluffs (incl. AKo), or fold.");
}

PreflopAdvice advise_vs_3bet(HandClass c, std::string_view position, bool in_position) {
    return raise_call_fold(c, position, "Facing a 3-bet", "4-bet",
                           facing_3bet_freqs(c, in_position),
                           "3-bet pot: 4-bet your value (QQ+/AK), call the strong tier, fold the "
                           "rest.");
}

// Position changes both the shares and the note, so the two texts must be kept in step with the
// table in facing_4bet_freqs.
PreflopAdvice advise_vs_4bet(HandClass c, std::string_view position, bool in_position) {
    return raise_call_fold(
        c, position, "Facing a 4-bet", "5-bet jam", facing_4bet_freqs(c, in_position),
        in_position ? "4-bet pot: only the very top — jam AA/KK/AKs, call QQ/AK, fold the rest."
                    : "4-bet pot OOP: tighter — jam your value (flat less out of position), fold "
                      "the marginal tier.");
}

PreflopAdvice advise_vs_5bet_jam(HandClass c, std::string_view position) {
    const double call = call_5bet_jam_freq(c);
    // Only two rows, since nothing is left to raise against an all-in; that is why this does not
    // go through raise_call_fold. KK gives call 0.97 and fold 0.03.
    auto rows =
        sorted_action_rows({{"Call all-in", call}, {"Fold", std::clamp(1.0 - call, 0.0, 1.0)}});
    return PreflopAdvice{hand_class_name(c), std::string(position), "Facing a 5-bet",
                         std::move(rows),
                         "5-bet jam in your face: no more raising — call only AA/KK/QQ/AK, fold "
                         "everything else."};
}

} // namespace poker
