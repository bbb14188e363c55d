#pragma once
// The hand classes' scores: the hand score and the push/fold score, and the shares above them.
#include "poker/engine/cards.hpp"
#include "poker/engine/hand_class.hpp"

#include <vector>

namespace poker {

double hand_score(HandClass c);
// Share of the 1326 combos in classes with a strictly higher hand score; AA gives 0.
double hand_score_pct(HandClass c);
// All classes by hand score descending, ties in generation order.
std::vector<HandClass> hand_score_order();

// Push/fold score of a class and of two hole cards (either order).
double push_fold_score(HandClass c);
double push_fold_score(Card a, Card b);
// Share of the 1326 combos whose class has a strictly higher push/fold score.
double push_fold_hand_pct(Card a, Card b);

} // namespace poker
