#pragma once
// The evaluator's forms without the BMI2 variant (which is chosen at run time where the
// processor has it), so tests cover both on any machine.
#include <span>

#include "poker/engine/eval.hpp"

namespace poker::detail {

Evaluation evaluate_cards_baseline(std::span<const Card> cards);
Evaluation evaluate_bits_baseline(CardBits cards);

} // namespace poker::detail
