/*
 * Lays weights over the classes in score order: full, then a linear fade, then zeros.
 */
#include "testutil/ranges.hpp"

#include <vector>

#include "poker/preflop/scores.hpp"

namespace testutil {

poker::ClassRange score_range(std::size_t strong, std::size_t fading) {
    poker::ClassRange range;
    const std::vector<poker::HandClass> order = poker::hand_score_order();
    for (std::size_t i = 0; i < order.size(); ++i) {
        // With fading = 3 the band gets 0.75, 0.5 and 0.25, so the fade itself never reaches 1 or
        // 0.
        double weight = 0;
        if (i < strong)
            weight = 1.0;
        else if (i < strong + fading)
            weight = 1.0 - double(i - strong + 1) / double(fading + 1);
        range.emplace_back(order[i], weight);
    }
    return range;
}

} // namespace testutil
