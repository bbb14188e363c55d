// Post-processing of an advice for raise sizes, stack depth, tournament pressure and straddles.
#include "poker/preflop/advice.hpp"

#include "advice_internal.hpp"
#include "poker/engine/format.hpp"

#include <algorithm>
#include <cmath>

namespace poker {

namespace {

// Rewrites a finished advice by moving frequency between its fold, call and raise rows, so what
// one loses another gains. The opening words of the situation and the exact row labels select the
// rewrite, which makes both texts keys as well as display strings. The size note has to come
// before the stack-depth rewrite, because that one may replace the raise label with a jam and drop
// the note holding the size. Rows are sorted and marked again after their frequencies change.
bool begins(std::string_view text, std::string_view prefix) {
    return text.starts_with(prefix);
}

// An exact match; the size note and the straddle cut treat rows that fail it as raises.
bool is_call_or_fold(std::string_view label) {
    return label == "Call" || label == "Fold";
}

int rank_of_char(char ch) {
    switch (ch) {
    case 'A': return 14;
    case 'K': return 13;
    case 'Q': return 12;
    case 'J': return 11;
    case 'T': return 10;
    default: return (ch >= '0' && ch <= '9') ? ch - '0' : 0;
    }
}

} // namespace

PreflopAdvice add_size_note(PreflopAdvice advice, double x, bool in_position, std::uint32_t callers,
                            double stack_bb) {
    const double e = std::max(x, 2.0);
    // From 60 bb down to 25 bb the multiplier falls linearly towards the short-stack size.
    const double t = std::clamp((60.0 - stack_bb) / 35.0, 0.0, 1.0);
    // In position the multiplier goes from 3.0 to 2.3, out of position from 4.0 to 2.8. At 42.5 bb
    // t is 0.5, which gives 2.65 and 3.4.
    const double k = in_position ? 3.0 - (3.0 - 2.3) * t : 4.0 - (4.0 - 2.8) * t;
    const double base = e * k;

    const std::string_view s = advice.situation;
    double h;
    if (begins(s, "Facing a 3-bet")) {
        // Neither position nor stack counts here: a 3-bet to 9 gives 19.8, rounded to 20bb.
        h = std::round(std::max(x, 5.0) * 2.2);
    } else if (begins(s, "Squeeze")) {
        // Each caller adds one more bet. Facing 3bb with two callers, deep and out of position,
        // the size is 12 + 2 × 3 = 18bb.
        h = std::round(std::max(std::round(base), 2.0 * x) + static_cast<double>(callers) * e);
    } else if (begins(s, "Facing a raise")) {
        h = std::max(std::round(base), 2.0 * x);
    } else {
        return advice;
    }

    const std::string size = format_fixed(h, 0);
    for (auto& row : advice.actions)
        if (!is_call_or_fold(row.label) && row.label.find("to ") == std::string::npos)
            row.label += " to " + size + "bb";
    advice.note += " Size ~" + size + "bb.";
    return advice;
}

PreflopAdvice advise_short_stack(PreflopAdvice advice, double stack_bb, double bubble_factor,
                                 bool antes, bool steal_position, bool hero_is_bb) {
    const double s = stack_bb, m = bubble_factor;
    // A view into advice.situation, which is extended further down; it must not be read after that
    // append.
    const std::string_view sit = advice.situation;
    const bool unopened = begins(sit, "Unopened");
    const bool facing = begins(sit, "Facing") || begins(sit, "Squeeze");
    const bool reshove =
        s < 25.0 && !hero_is_bb && (begins(sit, "Facing a raise") || begins(sit, "Squeeze"));

    // Rows dropped at the cut are absent and count as 0. Any label other than Fold or Call is
    // taken as the raise, and its wording is kept for the rebuilt row.
    double F = 0.0, C = 0.0, R = 0.0;
    std::string raise_label = "Raise";
    for (const auto& row : advice.actions) {
        if (row.label == "Fold") {
            F = row.freq;
        } else if (row.label == "Call") {
            C = row.freq;
        } else {
            R = row.freq;
            raise_label = row.label;
        }
    }

    if (reshove) {
        raise_label = "3-bet jam";
        // Calls are split between jam and fold by how often the hand already raises. R = 0.3, C =
        // 0.5, F = 0.2 gives q = 0.6, so R becomes 0.6 and F 0.4.
        const double q = std::clamp(2.0 * R, 0.0, 1.0);
        R += q * C;
        F += (1.0 - q) * C;
        C = 0.0;
    }

    // Thin speculative hands lose value shallow; high unpaired cards gain as blockers.
    auto hand_shape = [&] {
        if (!(s >= 22.0 && s < 45.0)) return;
        // The weight grows from 0 at 45 bb to 1 at 25 bb and below; at 35 bb it is 0.5.
        const double w = std::clamp((45.0 - s) / 20.0, 0.0, 1.0);
        const std::string& hand = advice.hand;
        if (hand.size() < 2) return;
        const int a = rank_of_char(hand[0]), b = rank_of_char(hand[1]);
        const bool suited = hand.size() >= 3 && hand[2] == 's';
        // F must be raised first, while C and R still hold their old values.
        auto shrink = [&](double q) {
            F += q * (C + R);
            C -= q * C;
            R -= q * R;
        };
        if (hand.size() == 2) {
            if (a >= 2 && a <= 4) shrink(0.3 * w);
        } else if (suited && a < 10 && a - b <= 2) {
            shrink(0.25 * w);
        } else if (a >= 10 && b >= 10 && s >= 25.0 && R > 0.02 && R < 0.95) {
            // Limited by both shares, so neither a small fold nor a small raise share moves far.
            // At 35 bb with F = R = 0.4 the shift is min(0.05, 0.08) = 0.05.
            const double d = std::min(0.25 * F * w, 0.4 * R * w);
            F -= d;
            R += d;
        }
    };

    bool open_notes = false;
    if (facing && !hero_is_bb) {
        if (s >= 25.0 && s < 40.0 && C > 0.001) {
            // The parts 0.15, 0.45 and 0.4 add up to the old call share, and C is scaled last
            // because the other two lines read it.
            F += 0.15 * C;
            R += 0.45 * C;
            C *= 0.4;
        }
        hand_shape();
    } else if (unopened) {
        if (!steal_position && s < 22.0 && R > 0.02 && R < 0.95) {
            // At 11 bb a quarter of the raise share turns into folds; the limit of 0.4 is reached
            // at 4.4 bb.
            const double d = std::clamp((22.0 - s) / 22.0 * 0.5, 0.0, 0.4) * R;
            R -= d;
            F += d;
        }
        if (antes && steal_position && R > 0.001 && R < 0.999) {
            // A fold share of 0.5 gives up 0.09; the limit of 0.12 holds from about 0.67 upwards.
            const double d = std::min(0.18 * F, 0.12);
            F -= d;
            R += d;
        }
        if (!hero_is_bb) hand_shape();
        open_notes = true;
    }

    if (facing && m > 1.05) {
        // A bubble factor of 1.4 gives p = 0.2: raises lose 20% and calls 12%, all to fold. The
        // limit is reached at 1.7. The big blind is included.
        const double p = std::clamp((m - 1.0) * 0.5, 0.0, 0.35);
        F += 0.6 * p * C + p * R;
        C -= 0.6 * p * C;
        R -= p * R;
    }

    const char* regime = s >= 40.0 ? "Deep" : s >= 25.0 ? "Standard" : "Reshove";
    advice.situation += std::string(" · ") + regime + " " + format_fixed(s, 0) + "bb";

    // A reshove replaces the builder's note, including any size in it.
    std::string note =
        reshove ? "Reshove depth — flatting is unprofitable; 3-bet jam or fold." : advice.note;
    // At most one remark is added, and tournament pressure takes precedence over stack depth.
    if (facing && m > 1.5) {
        note += " Heavy ICM (bubble factor " + format_fixed(m, 1) + ") — tighten stack-offs hard.";
    } else if (facing && m > 1.12) {
        note += " ICM pressure (bubble factor " + format_fixed(m, 1) + ") — tighten stack-offs.";
    } else if (facing && hero_is_bb && s < 25.0) {
        note += " You close with the BB discount — keep defending wide even this short.";
    } else if (facing && !hero_is_bb && s >= 25.0 && s < 40.0) {
        note += " Mid-stack — prefer 3-bet or fold; flatting is largely dominated here.";
    } else if (open_notes && s < 22.0 && !steal_position) {
        note += " Shallow — open tighter; you can't profitably open-fold to reshoves.";
    } else if (open_notes && antes && steal_position) {
        note += " Antes sweeten the steal — open a touch wider.";
    }
    advice.note = std::move(note);

    advice.actions = action_rows_by_freq({{raise_label, R}, {"Call", C}, {"Fold", F}});
    return advice;
}

PreflopAdvice straddle_open_adjust(PreflopAdvice advice, const PreflopAdvice& wider_seat,
                                   bool steal_position) {
    if (!steal_position || !begins(advice.situation, "Unopened")) return advice;

    auto raise_share = [](const PreflopAdvice& a) {
        double sum = 0.0;
        for (const auto& row : a.actions)
            if (!is_call_or_fold(row.label)) sum += row.freq;
        return sum;
    };
    const double c = raise_share(advice), d = raise_share(wider_seat);
    // The lower bound on c also keeps the division below away from zero, and the small margin
    // ignores rounding differences.
    if (!(c > 0.02 && d < c - 1e-9)) return advice;

    // Meet the tighter seat part of the way: the straddler is one more live player behind.
    const double target = d + 0.4 * (c - d);
    // A relative cut, so several raise rows shrink in proportion. With c = 1 and d = 0.5 the
    // target is 0.7 and 0.3 moves to fold.
    const double cut = (c - target) / c;
    double removed = 0.0;
    for (auto& row : advice.actions) {
        if (is_call_or_fold(row.label)) continue;
        const double loss = row.freq * cut;
        row.freq -= loss;
        removed += loss;
    }
    auto fold = std::find_if(advice.actions.begin(), advice.actions.end(),
                             [](const PreflopActionRow& r) { return r.label == "Fold"; });
    if (fold != advice.actions.end()) {
        fold->freq += removed;
    } else {
        // A pure raise has no Fold row, since it was dropped at the cut.
        advice.actions.push_back({"Fold", removed, false});
    }

    advice.actions = resort_action_rows(std::move(advice.actions));
    advice.note += " Straddle on — one more live player behind: the bottom of your open range "
                   "folds.";
    return advice;
}

PreflopAdvice straddler_defense_adjust(PreflopAdvice advice) {
    if (!begins(advice.situation, "Facing a raise")) return advice;

    double F = 0.0, C = 0.0;
    for (const auto& row : advice.actions) {
        if (row.label == "Fold") F += row.freq;
        if (row.label == "Call") C += row.freq;
    }
    if (!(F > 0.001 && C > 0.02)) return advice;

    // Capped at the fold share, so no more is moved than is there. C = 0.4 and F = 0.5 shift
    // 0.104, giving call 0.504 and fold 0.396.
    const double m = std::min(0.26 * C, F);
    for (auto& row : advice.actions) {
        if (row.label == "Call") row.freq += m;
        if (row.label == "Fold") row.freq = std::max(row.freq - m, 0.0);
    }
    advice.actions = resort_action_rows(std::move(advice.actions));
    advice.note += " You straddled — the dead blinds sweeten your closing price: defend wider.";
    return advice;
}

} // namespace poker
