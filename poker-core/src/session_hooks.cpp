// The interim body of the hero's action; the coach's grading replaces it.
#include "poker/session.hpp"

namespace poker {

std::optional<ActionError> coach_hero_action(Session& session, Action action) {
    if (!session.game.to_act || *session.game.to_act != session.hero_seat)
        return ActionError::NotYourTurn;
    if (const auto refused = apply_action(session.game, action)) return refused;
    after_accepted_action(session);
    return std::nullopt;
}

} // namespace poker
