/*
 * Holds one solver answer and gives it out only while the game still stands where it was solved. A
 * solve job stores it through keep; an action copies it with newest and lets answer_for match it
 * against the session.
 */
#include "app/solve_answers.hpp"

#include <type_traits>

#include "app/solve_requests.hpp"

namespace app {

void SolveAnswers::keep(KeptAnswer kept) {
    std::lock_guard lock(mutex_);
    // Jobs can finish out of order: with id 7 kept, a late 6 is dropped.
    if (kept_ && kept_->id > kept.id) return;
    kept_ = std::move(kept);
}

std::optional<KeptAnswer> SolveAnswers::newest() const {
    std::lock_guard lock(mutex_);
    return kept_;
}

poker::SolverAnswer decision_of(const poker::Session& session) {
    poker::SolverAnswer d;
    d.hand_number = session.hand_number;
    d.street = session.game.street;
    d.actions_before = session.game.history.size();
    return d;
}

std::optional<poker::SolverAnswer> answer_for(const std::optional<KeptAnswer>& kept,
                                              const poker::Session& session) {
    if (!kept) return std::nullopt;
    const poker::SolverAnswer now = decision_of(session);
    const poker::SolverAnswer& a = kept->answer;
    if (a.hand_number != now.hand_number || a.street != now.street ||
        a.actions_before != now.actions_before)
        return std::nullopt;
    // The counters alone could match a different hand, so the request is rebuilt from the session
    // and compared whole.
    const bool same = std::visit(
        [&session](const auto& request) {
            if constexpr (std::is_same_v<std::decay_t<decltype(request)>, gto::SpotRequest>)
                return build_spot_request(session) == request;
            else
                return build_line_request(session) == request;
        },
        kept->request);
    if (!same) return std::nullopt;
    return a;
}

} // namespace app
