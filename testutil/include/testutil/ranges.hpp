#pragma once
// Weighted class ranges shaped like the ones the villain model narrows to.
#include <cstddef>

#include "poker/engine/equity.hpp"

namespace testutil {

// The strongest classes at full weight, the next band fading out, the rest listed at 0 (the
// model keeps all 169).
poker::ClassRange score_range(std::size_t strong, std::size_t fading);

} // namespace testutil
