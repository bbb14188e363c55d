#pragma once
// The three solve commands and their background jobs.
//
// A command builds its request under the slot lock, counts it (id = the epoch after its
// increment) and hands a job to the job pool; the dispatcher's call then returns and the job
// answers later from its own thread. A job takes the solve lock (one solve at a time), answers
// null without solving when the epoch has moved past its id (a newer request, or a new hand),
// and otherwise solves with at most 1000 iterations while it holds the lock. A solve whose
// request goes stale meanwhile stops inside its walk, within the river lines it is in, and
// answers null at once; its game is dropped after that answer, before the lock is released: a
// flop solve runs for minutes, and the spot the player is looking at must not wait behind one
// he has left. A solve answers within kLiveSolveTimeLimit of taking the lock (a walk running
// past it by kLiveSolveCutMargin is cut, and the answer has no iteration finished); one that
// runs short of memory stops, releases its storage and answers gto::kMemoryStopText. An answer
// that is Solved or Close is kept for the coach (with its request and the decision it was built
// at) after the lock is released and before it is sent; a Not-solved one never is.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "app/dispatch.hpp"
#include "app/solve_answers.hpp"
#include "app/solve_service.hpp"
#include "gto/service.hpp"

namespace app {

template <class SolveRequest>
struct SolveJob {
    SolveRequest request;
    std::shared_ptr<std::mutex> solve_lock;
    std::shared_ptr<std::atomic<std::uint64_t>> solve_epoch;
    std::uint64_t id = 0;
    ResponderPtr responder;
    std::shared_ptr<const SolveService> service;
    // Where the answer is kept, and the decision the request was built at (no rows yet).
    std::shared_ptr<SolveAnswers> answers;
    poker::SolverAnswer decision;
};

// The job steps: lock, epoch check, solve (stopped when the epoch moves on: null answered
// there, before the storage is released), unlock, keep a SolveOutput, answer (the SolveOutput,
// null when skipped, the service's error text unchanged, or "solve task failed: …" when the job
// itself failed).
void run_spot_solve_job(SolveJob<gto::SpotRequest>& job);
void run_line_solve_job(SolveJob<gto::LineRequest>& job);

// The bodies of the command table's three asynchronous rows.
void solve_postflop(Call& call);
void solve_postflop_line(Call& call);
void solve_lab_postflop(Call& call);

} // namespace app
