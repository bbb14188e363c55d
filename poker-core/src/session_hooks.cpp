// The interim bodies of the hooks every accepted action runs; the coach's grading and the hand
// records replace them.
#include "poker/session.hpp"

namespace poker {

std::optional<ActionError> coach_hero_action(Session& session, Action action) {
    if (!session.game.to_act || *session.game.to_act != session.hero_seat)
        return ActionError::NotYourTurn;
    if (const auto refused = apply_action(session.game, action)) return refused;
    after_accepted_action(session);
    return std::nullopt;
}

void take_allin_snapshot(Session&) {}

void record_finished_hand(Session& session) {
    if (session.hand_recorded || session.game.street != Street::Complete) return;
    session.hand_recorded = true;
}

} // namespace poker
