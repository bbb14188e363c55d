// Advice rows, the pots nobody has raised, and the action categories.
#include "poker/preflop/advice.hpp"

#include "advice_internal.hpp"
#include "poker/engine/format.hpp"
#include "poker/preflop/charts.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace poker {

namespace {

// Turns a hand class and a table spot into labelled frequencies with a short explanation, for pots
// without a raise and for a button closing against one open. Each builder reads a chart, shapes
// the result into shares and ends in make_advice. Except for the unopened builder, the rows pass
// through finish_rows, which sorts, marks and trims them. The last part goes the other way and
// sums rows into four categories by their labels, so the wording of a label decides how it is
// counted. Nothing here keeps state between calls.
constexpr double kRowCut = 0.001;

// Has to run before the sort: a NaN breaks the strict weak ordering std::stable_sort relies on,
// and the cut test would drop the row without a trace.
void require_comparable(const std::vector<PreflopActionRow>& rows) {
    for (const auto& r : rows)
        if (std::isnan(r.freq)) throw std::invalid_argument("advice row frequency is not a number");
}

// Stable sort by frequency, first row primary, then drop the rows at or below the cut.
std::vector<PreflopActionRow> finish_rows(std::vector<PreflopActionRow> rows) {
    require_comparable(rows);
    std::stable_sort(
        rows.begin(), rows.end(),
        [](const PreflopActionRow& a, const PreflopActionRow& b) { return a.freq > b.freq; });
    // Rows that come in through resort_action_rows still carry the flag of an earlier pass.
    for (auto& r : rows) r.primary = false;
    // Marked before the cut, so a list with no row above 0.001 comes back empty, without a primary
    // row.
    if (!rows.empty()) rows.front().primary = true;
    std::erase_if(rows, [](const PreflopActionRow& r) { return !(r.freq > kRowCut); });
    return rows;
}

PreflopAdvice make_advice(HandClass c, std::string_view position, std::string situation,
                          std::vector<PreflopActionRow> rows, std::string note) {
    return PreflopAdvice{hand_class_name(c), std::string(position), std::move(situation),
                         std::move(rows), std::move(note)};
}

} // namespace

std::vector<PreflopActionRow>
sorted_action_rows(std::initializer_list<std::pair<std::string_view, double>> pairs) {
    std::vector<PreflopActionRow> rows;
    rows.reserve(pairs.size());
    for (const auto& [label, freq] : pairs) rows.push_back({std::string(label), freq, false});
    return finish_rows(std::move(rows));
}

std::vector<PreflopActionRow>
action_rows_by_freq(std::vector<std::pair<std::string, double>> pairs) {
    std::vector<PreflopActionRow> rows;
    rows.reserve(pairs.size());
    for (auto& [label, freq] : pairs) rows.push_back({std::move(label), freq, false});
    return finish_rows(std::move(rows));
}

// For rows whose frequencies were changed after they were built, as the straddle adjustments do;
// order and primary flag are worked out anew.
std::vector<PreflopActionRow> resort_action_rows(std::vector<PreflopActionRow> rows) {
    return finish_rows(std::move(rows));
}

// ---- Unopened, limped and blind spots --------------------------------------------------------

PreflopAdvice advise_unopened(HandClass c, std::string_view position, std::uint32_t players_behind,
                              double open_size_bb) {
    const double f = open_chart_freq(c, players_behind);
    const std::string pos(position);

    // These rows bypass finish_rows to keep their order, so the flag is set here: at f = 0.5 both
    // rows stay and only Raise is primary.
    std::vector<PreflopActionRow> rows{
        {"Raise " + format_fixed(open_size_bb, 1) + "bb", f, f >= 0.5}, {"Fold", 1.0 - f, f < 0.5}};
    std::erase_if(rows, [](const PreflopActionRow& r) { return !(r.freq > kRowCut); });

    std::string note;
    if (f >= 0.999) {
        note = "Standard open from " + pos + ".";
    } else if (f <= kRowCut) {
        note = "Below the " + pos + " opening range — fold.";
    } else {
        // The fold figure is taken from the rounded raise figure, so the two printed percentages
        // add up to 100.
        const double r = std::round(f * 100.0);
        note = "Borderline at " + pos + ": raise " + format_fixed(r, 0) + "% / fold " +
               format_fixed(100.0 - r, 0) + "%.";
    }
    return make_advice(c, position, "Unopened (RFI)", std::move(rows), std::move(note));
}

PreflopAdvice advise_iso(HandClass c, std::string_view position, std::uint32_t players_behind,
                         std::uint32_t limpers) {
    // Limps are isolated from the column the seat would open from.
    const double m = opener_column(players_behind);
    // Limpers beyond the first. The cast comes before the subtraction because 0 - 1 would wrap in
    // unsigned arithmetic.
    const double extra = std::max(static_cast<double>(limpers) - 1.0, 0.0);

    // Each extra limper moves the lookup 0.45 columns tighter: with three limpers, extra is 2 and
    // the position is m - 1.6. It may fall below 0, which iso_raise_freq accepts.
    const double iso = iso_raise_freq(c, m - 0.7 - 0.45 * extra);
    const double wide = iso_raise_freq(c, m + 0.3);
    // Over-limps come from hands that raise at the looser position but not fully at the tighter
    // one. With iso 0.4 and wide 0.8 the over-limp is 0.55 × 0.4 = 0.22, leaving 0.38 to fold.
    const double overlimp = std::min(1.0, 0.55 * std::max(wide - iso, 0.0));
    const double fold = std::clamp(1.0 - iso - overlimp, 0.0, 1.0);
    // Three big blinds plus one per limper, so two limpers give 5bb.
    const std::string size = format_fixed(static_cast<double>(limpers) + 3.0, 0);

    auto rows = action_rows_by_freq(
        {{"Iso-raise " + size + "bb", iso}, {"Over-limp", overlimp}, {"Fold", fold}});

    std::string situation = limpers >= 2 ? "Facing " + std::to_string(limpers) + " limpers"
                                         : std::string("Facing a limp");
    std::string note;
    if (iso >= 0.5) {
        note = "Iso-raise for value to isolate the limp and play in position; size up (~" + size +
               "bb) to charge the dead money.";
    } else if (iso + overlimp <= 0.02) {
        note = "Below the iso range with limpers in — fold; don't bloat a multiway pot out of "
               "position.";
    } else {
        note = "Marginal: iso your value, over-limp suited speculatives that flop big cheaply "
               "multiway, fold the rest.";
    }
    return make_advice(c, position, std::move(situation), std::move(rows), std::move(note));
}

PreflopAdvice advise_bb_option(HandClass c, std::uint32_t limpers) {
    const double extra = std::max(static_cast<double>(limpers) - 1.0, 0.0);
    // One limper, or none, reads the chart at 2.1; three limpers read it at 1.1. What is not
    // raised is checked, so this spot has no Fold row.
    const double raise = iso_raise_freq(c, 2.1 - 0.5 * extra);
    const std::string size = format_fixed(static_cast<double>(limpers) + 4.0, 0);

    auto rows = action_rows_by_freq(
        {{"Raise " + size + "bb", raise}, {"Check", std::clamp(1.0 - raise, 0.0, 1.0)}});

    std::string note;
    if (limpers == 0) {
        note = "Checked to you in the BB — take the free flop, or raise your strong hands for "
               "value.";
    } else if (raise >= 0.5) {
        note = "Punish the limp(ers): raise (~" + size +
               "bb) for value and initiative; you close the action OOP, so keep it "
               "value-weighted.";
    } else {
        note = "Mostly check and take the free flop; raise only your value hands that want a "
               "bigger pot OOP.";
    }
    return make_advice(c, "BB", limpers > 0 ? "BB option vs limpers" : "BB option", std::move(rows),
                       std::move(note));
}

namespace {

// Flat share the button wants when closing against one open; `chart` is the chart's call.
double closing_flat_share(HandClass c, double chart) {
    // The gap is the plain rank difference, so neighbours have gap 1. Ranks run up to 14 for the
    // ace, and high must not be below low.
    const int hi = c.high, lo = c.low, gap = hi - lo;
    // Nines and lower pairs take a fixed share; higher pairs keep the chart's call, as offsuit
    // hands do below.
    if (is_pair(c)) return hi <= 9 ? 0.82 : chart;
    if (!c.suited) return chart;

    // Broadway-ish suited hands flat when both cards are high enough.
    auto rule_s = [&] { return (hi < 11 || lo < 8) ? chart : 0.72; };
    // Aces are split by kicker: below 6 the chart stands, 6 to 9 give 0.68, and a ten or better
    // falls through to rule_s and gives 0.72.
    auto rule_r = [&] {
        if (hi != 14) return rule_s();
        if (lo < 6) return chart;
        if (lo <= 9) return 0.68;
        return rule_s();
    };
    if (gap == 1) {
        if (hi < 5) return chart;
        // Only connectors up to jack high get 0.78. KQs goes on through rule_r to rule_s and gets
        // 0.72.
        if (hi <= 11) return 0.78;
        return rule_r();
    }
    if (gap == 2) {
        if (hi < 5) return chart;
        // The same pattern with a limit of queen high: QTs gets 0.62, while KJs ends at 0.72.
        if (hi <= 12) return 0.62;
        return rule_r();
    }
    return rule_r();
}

} // namespace

PreflopAdvice advise_closing_button(HandClass c, std::string_view position) {
    const auto [t, chart_call] = facing_open_freqs(c, true);
    const double g = closing_flat_share(c, chart_call);
    // The flat share can lift the chart's call but not lower it, and the 3-bet share has priority.
    // With t = 0.3, a chart call of 0.2 and g = 0.78, the call is capped at 0.7 and nothing folds.
    const double call = std::min(std::max(g, chart_call), 1.0 - t);
    const double fold = std::clamp(1.0 - t - call, 0.0, 1.0);

    auto rows = sorted_action_rows({{"3-bet", t}, {"Call", call}, {"Fold", fold}});
    return make_advice(c, position, "Facing a raise", std::move(rows),
                       "Closing in position on the button — flat speculative hands WIDE (suited "
                       "connectors/gappers, small pairs, suited aces) to realize equity with "
                       "position; 3-bet your value + bluffs.");
}

// ---- Action categories -----------------------------------------------------------------------

namespace {

// Lower case for matching. Only ASCII letters and the two code points whose lower case holds
// ASCII letters (KELVIN SIGN -> "k", LATIN CAPITAL I WITH DOT ABOVE -> "i" + U+0307) can
// change a match; every other character is copied as it is.
std::string lower_for_matching(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        const unsigned char ch = static_cast<unsigned char>(s[i]);
        if (ch >= 'A' && ch <= 'Z') {
            out.push_back(static_cast<char>(ch - 'A' + 'a'));
        } else if (s.substr(i, 3) == "\xE2\x84\xAA") {
            out.push_back('k');
            // Skips the remaining two bytes of the three-byte sequence; the loop's own step covers
            // the first.
            i += 2;
        } else if (s.substr(i, 2) == "\xC4\xB0") {
            out += "i\xCC\x87";
            i += 1;
        } else {
            out.push_back(static_cast<char>(ch));
        }
    }
    return out;
}

} // namespace

// The order of the tests matters: raise words are looked for first and anywhere in the label, so
// "3-bet jam" and "Iso-raise 5bb" are raises. The returned views point at string literals, so they
// outlive the local lower-case copy.
std::string_view action_category(std::string_view label) {
    const std::string l = lower_for_matching(label);
    const std::string_view v = l;
    for (std::string_view word : {"raise", "bet", "squeeze", "jam", "iso"})
        if (v.find(word) != std::string_view::npos) return "raise";
    // "call" has to open the label, while "limp" may stand anywhere, which is how "Over-limp" gets
    // here.
    if (v.starts_with("call") || v.find("limp") != std::string_view::npos) return "call";
    if (v == "check") return "check";
    // Labels that match no test also count as folding.
    return "fold";
}

std::array<CategoryFreq, 4> category_frequencies(const PreflopAdvice& advice) {
    std::array<CategoryFreq, 4> out{{{"fold", 0.0}, {"check", 0.0}, {"call", 0.0}, {"raise", 0.0}}};
    for (const auto& row : advice.actions) {
        const std::string_view cat = action_category(row.label);
        for (auto& slot : out)
            if (slot.category == cat) slot.freq += row.freq;
    }
    // A sum above 1 is scaled back to 1. Otherwise the shortfall, such as rows dropped at the cut,
    // goes to fold: raise 0.7 and call 0.25 give fold 0.05, and an advice without rows gives fold
    // 1.
    double sum = 0.0;
    for (const auto& slot : out) sum += slot.freq;
    if (sum > 1.0) {
        for (auto& slot : out) slot.freq /= sum;
    } else {
        // Relies on fold being the first slot of the array.
        out[0].freq += 1.0 - sum;
    }
    return out;
}

} // namespace poker
