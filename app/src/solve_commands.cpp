/*
 * Turns the hand in a slot into a solver request, solves it on a pool thread and answers from
 * there. start_solve runs on the dispatcher's thread: it builds under the slot lock, takes an id
 * from the shared epoch and submits the job. run_solve_job then waits for the solve lock, solves
 * unless the epoch has moved past the id, keeps a usable answer and replies. The commands differ
 * only in slot, answer store, empty text and request type.
 */
#include "solve_commands.hpp"

#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "app/solve_requests.hpp"
#include "records/replies.hpp"
#include "slot_command.hpp"
#include "solve_jobs.hpp"

namespace app {

namespace {

constexpr std::string_view kTaskFailed = "solve task failed: ";

std::mutex g_service_mutex;
// Replaced whole, never edited: a job holds the pointer it started with, so a swap can't change
// the limits under it.
std::shared_ptr<const SolveService> g_service = std::make_shared<const SolveService>();

std::shared_ptr<const SolveService> current_service() {
    std::lock_guard lock(g_service_mutex);
    return g_service;
}

template <class SolveRequest, class Solve>
void run_solve_job(SolveJob<SolveRequest>& job, const Solve& solve) {
    Responder& responder = *job.responder;
    try {
        // Asked by the solver's workers at once while it walks.
        const auto stale = [&job] {
            // With id 5, a second request moves the epoch to 6, and job 5 is stale from then on.
            return job.solve_epoch->load(std::memory_order_acquire) != job.id;
        };
        std::optional<gto::Result<std::optional<gto::SolveOutput>>> result;
        {
            // Every job takes the lock, also one that turns out to be stale. A stopped solve
            // answers before its storage goes, the next job takes the lock after.
            std::lock_guard lock(*job.solve_lock);
            if (!stale()) {
                const SolveService& service = *job.service;
                gto::SolveStops stops;
                stops.stale = stale;
                // The clock starts with the lock held, so time spent queueing behind another solve
                // does not count against the limit.
                stops.deadline = std::chrono::steady_clock::now() + service.time_limit;
                stops.cutoff = *stops.deadline + service.cut_margin;
                stops.watch_memory = service.watch_memory;
                stops.estimate_first = service.estimate_first;
                stops.stopped = [&responder] { responder.ok("null"); };
                result.emplace(solve(job.request, kSolveIterations, stops));
            }
        }
        // No result means the job was stale before it began; an ok result with nothing inside
        // means the solve ended without an output.
        if (!result || (result->ok() && !result->value())) {
            responder.ok("null");
        } else if (!result->ok()) {
            responder.err(result->error());
        } else {
            const gto::SolveOutput& out = *result->value();
            // A Not-solved answer is never the coach's: a usable one kept before stays.
            if (job.answers && gto::solve_quality(out) != gto::SolveQuality::NotSolved) {
                KeptAnswer kept{job.id, job.request, job.decision};
                // The unplayed rows after the shown ones: they grade a bet of their own size.
                for (const auto* rows : {&out.actions, &out.unplayed})
                    for (const gto::ActionRow& row : *rows)
                        kept.answer.actions.push_back({row.label, row.freq, row.ev});
                // Stored before the reply goes out, so an action sent on seeing the answer can
                // already find it.
                job.answers->keep(std::move(kept));
            }
            std::string json;
            records::write_solve_output(out, json);
            responder.ok(std::move(json));
        }
    } catch (const std::exception& e) {
        responder.err(std::string(kTaskFailed) + e.what());
    } catch (...) {
        responder.err(std::string(kTaskFailed) + "unknown error");
    }
}

// Steps 1 to 5 of a solve command, on the dispatcher's thread: no command runs between the
// build and the count.
template <class SolveRequest, class Build, class Run>
void start_solve(Call& call, Slot<poker::Session>& slot, std::shared_ptr<SolveAnswers> answers,
                 std::string_view empty_text, const Build& build, Run run) {
    Request& request = call.request;
    std::optional<SolveRequest> built;
    poker::SolverAnswer decision;
    bool empty = false;
    {
        auto guard = slot.lock();
        empty = !guard->has_value();
        if (!empty) {
            // Both are read under one lock hold, so the decision belongs to the very state the
            // request was built from.
            built = build(**guard);
            decision = decision_of(**guard);
        }
    }
    if (empty) {
        request.responder->err(std::string(empty_text));
        return;
    }
    if (!built) {
        request.responder->ok("null");
        return;
    }
    AppState& state = request.state;
    // fetch_add returns the old value: epoch 4 gives id 5. Session and lab share the epoch, so a
    // solve started for one makes the other's running job stale. The early returns above come
    // before the count and disturb no running solve.
    const std::uint64_t id = state.solve_epoch->fetch_add(1, std::memory_order_acq_rel) + 1;
    SolveJob<SolveRequest> job{
        std::move(*built), state.solve_lock,  state.solve_epoch,  id,
        request.responder, current_service(), std::move(answers), std::move(decision)};
    try {
        SolveJobPool::shared().submit([job = std::move(job), run]() mutable { run(job); });
    } catch (const std::exception& e) {
        // The job has been moved from, so the reply goes through the request's own responder; the
        // epoch stays advanced.
        request.responder->err(std::string(kTaskFailed) + e.what());
    }
}

} // namespace

void set_solve_service(SolveService service) {
    auto next = std::make_shared<const SolveService>(std::move(service));
    std::lock_guard lock(g_service_mutex);
    g_service = std::move(next);
}

void run_spot_solve_job(SolveJob<gto::SpotRequest>& job) {
    run_solve_job(job, job.service->spot);
}

void run_line_solve_job(SolveJob<gto::LineRequest>& job) {
    run_solve_job(job, job.service->line);
}

void solve_postflop(Call& call) {
    AppState& state = call.request.state;
    start_solve<gto::SpotRequest>(call, state.session_slot, state.session_answers, kNoSession,
                                  build_spot_request, run_spot_solve_job);
}

void solve_postflop_line(Call& call) {
    AppState& state = call.request.state;
    start_solve<gto::LineRequest>(call, state.session_slot, state.session_answers, kNoSession,
                                  build_line_request, run_line_solve_job);
}

void solve_lab_postflop(Call& call) {
    AppState& state = call.request.state;
    // lab_action reads its answer from lab_answers, so the job must keep it there.
    start_solve<gto::SpotRequest>(call, state.lab_slot, state.lab_answers, kNoLab,
                                  build_spot_request, run_spot_solve_job);
}

} // namespace app
