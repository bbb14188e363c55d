// The interim bodies of the hooks every accepted action runs; the coach's grading and the hand
// records replace them.
#include "poker/session.hpp"
#include "poker/session_coach.hpp"

#include <utility>

namespace poker {

std::optional<ActionError> coach_hero_action(Session& session, Action action) {
    if (!session.game.to_act || *session.game.to_act != session.hero_seat)
        return ActionError::NotYourTurn;
    if (const auto refused = apply_action(session.game, action)) return refused;
    after_accepted_action(session);
    return std::nullopt;
}

void record_finished_hand(Session& session) {
    if (session.hand_recorded || session.game.street != Street::Complete) return;
    if (const auto snapshot = std::exchange(session.allin_snapshot, std::nullopt)) {
        const auto& seats = session.game.seats;
        const Chips stack = session.hero_seat < seats.size() ? seats[session.hero_seat].stack : 0;
        book_allin_sample(session.allin, *snapshot, stack, session.rng);
    }
    session.hand_recorded = true;
}

} // namespace poker
