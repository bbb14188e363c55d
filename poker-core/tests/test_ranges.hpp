#pragma once
// Weighted class ranges shaped like the ones the villain model narrows to.
#include <cstddef>
#include <vector>

#include "poker/equity.hpp"
#include "poker/preflop.hpp"

namespace poker::fixture {

// The strongest classes at full weight, the next band fading out, the rest listed at 0 (the
// model keeps all 169).
inline ClassRange score_range(std::size_t strong, std::size_t fading) {
    ClassRange range;
    const std::vector<HandClass> order = hand_score_order();
    for (std::size_t i = 0; i < order.size(); ++i) {
        double weight = 0;
        if (i < strong)
            weight = 1.0;
        else if (i < strong + fading)
            weight = 1.0 - double(i - strong + 1) / double(fading + 1);
        range.emplace_back(order[i], weight);
    }
    return range;
}

} // namespace poker::fixture
