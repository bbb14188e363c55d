#pragma once
// The newest solver answer of a slot's hand, kept with the request it was solved from, so the
// coach can grade the hero's decision by what the solver card showed for it.
//
// A solve job keeps its answer here once it has answered, after it has let go of the solve lock
// and before its reply goes out; a command reads it before it takes its slot lock. The store's
// mutex is never held while another lock is taken.
#include <cstdint>
#include <mutex>
#include <optional>
#include <variant>

#include "gto/service.hpp"
#include "poker/cash/records.hpp"
#include "poker/cash/session.hpp"

namespace app {

struct KeptAnswer {
    std::uint64_t id = 0; // the request's epoch value
    std::variant<gto::SpotRequest, gto::LineRequest> request;
    poker::SolverAnswer answer;
};

class SolveAnswers {
  public:
    // Keeps `kept` unless the answer of a newer request is held already.
    void keep(KeptAnswer kept);
    std::optional<KeptAnswer> newest() const;

  private:
    mutable std::mutex mutex_;
    std::optional<KeptAnswer> kept_;
};

// The decision a request is built at: the hand number, street and action count now.
poker::SolverAnswer decision_of(const poker::Session& session);

// The kept answer's record when it answers the session's decision as it stands: the same
// request is built from it again and the hand, street and action count are the same. None for
// a stale answer (another hand, session or lab hand, or a later action).
std::optional<poker::SolverAnswer> answer_for(const std::optional<KeptAnswer>& kept,
                                              const poker::Session& session);

} // namespace app
