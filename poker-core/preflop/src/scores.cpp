#include "poker/preflop/scores.hpp"

#include <algorithm>
#include <array>

namespace poker {

namespace {

// Built on first use: the scores may be asked for during another file's static initialisation.
const std::vector<HandClass>& hand_classes() {
    static const std::vector<HandClass> classes = all_hand_classes();
    return classes;
}

// Share of all combos in classes whose score is strictly above `score`.
template <class Score>
double share_above(double score, Score score_of) {
    std::uint32_t combos = 0;
    for (HandClass c : hand_classes())
        if (score_of(c) > score) combos += class_combos(c);
    return static_cast<double>(combos) / kTotalCombos;
}

} // namespace

double hand_score(HandClass c) {
    if (is_pair(c)) return (c.high - 2) * 6.0 + 40.0;
    double score = 2.0 * c.high + c.low;
    if (c.suited) score += 6.0;
    switch (c.high - c.low) {
    case 1: score += 4.0; break;
    case 2: score += 2.0; break;
    case 3: score += 1.0; break;
    default: break;
    }
    if (c.low >= 10) score += 3.0;
    return score;
}

double hand_score_pct(HandClass c) {
    const auto pct_of = [](HandClass x) {
        return share_above(hand_score(x), [](HandClass o) { return hand_score(o); });
    };
    // The range model asks this of every class for every range: a table built once replaces
    // the 169-class sum per call.
    static const std::array<double, kNumHandClasses> kPct = [&] {
        std::array<double, kNumHandClasses> t{};
        for (HandClass x : hand_classes()) t[hand_class_index(x)] = pct_of(x);
        return t;
    }();
    const bool valid = c.high >= 2 && c.high <= 14 && c.low >= 2 && c.low <= c.high;
    return valid ? kPct[hand_class_index(c)] : pct_of(c);
}

std::vector<HandClass> hand_score_order() {
    std::vector<HandClass> order = all_hand_classes();
    std::stable_sort(order.begin(), order.end(),
                     [](HandClass a, HandClass b) { return hand_score(a) > hand_score(b); });
    return order;
}

double push_fold_score(HandClass c) {
    const double hi = c.high;
    const double lo = c.low;
    if (is_pair(c)) return 4.0 * hi + 100.0;
    double score = 2.0 * lo + 2.5 * hi;
    if (c.suited) score += 10.0;
    switch (c.high - c.low) {
    case 1: score += c.suited ? 10.0 : 8.0; break;
    case 2: score += 4.0; break;
    case 3: score += 1.0; break;
    default: break;
    }
    const bool ace = c.high == 14;
    if (c.suited && ace) score += 12.0;
    if (!c.suited && ace) score += 6.0;
    if (!c.suited && !ace && c.low >= 10) score -= 5.0;
    return score;
}

double push_fold_score(Card a, Card b) {
    return push_fold_score(hand_class_of(a, b));
}

double push_fold_hand_pct(Card a, Card b) {
    return share_above(push_fold_score(a, b), [](HandClass o) { return push_fold_score(o); });
}

} // namespace poker
