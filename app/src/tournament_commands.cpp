// The tournament commands over the tournament slot: the twins of the cash commands, with the
// hero at seat 0 and the tournament's own view.
#include <utility>

#include "app/archive.hpp"
#include "commands.hpp"
#include "kept_command.hpp"
#include "poker/tournament/tourney.hpp"
#include "records/replies.hpp"
#include "records/tournament_view.hpp"
#include "slot_command.hpp"
#include "start_checks.hpp"

namespace app {

namespace {

template <class Work, class Write>
void tournament_command(Call& call, Work&& work, Write&& write) {
    slot_command(*call.request.responder, call.request.state.tournament_slot, kNoTournament,
                 std::forward<Work>(work), std::forward<Write>(write));
}

// Moves when a hand finishes (its chips and graded decisions are in the record an end would
// store now) and again when it is settled at the next hand (the count, the stacks, a bust).
std::uint64_t record_progress(const poker::Tourney& t) {
    return std::uint64_t{t.hands_played} + poker::tourney_hands_finished(t);
}

// A command that can finish or settle a hand: its record is kept.
template <class Work, class Write>
void playing_command(Call& call, Work&& work, Write&& write) {
    keeping_command(call, call.request.state.tournament_slot, kNoTournament, KeptKind::Tourney,
                    record_progress, poker::build_tournament_summary, std::forward<Work>(work),
                    std::forward<Write>(write));
}

} // namespace

void start_tournament(Call& call) {
    const auto& config = call.args.at<poker::TournamentConfig>(0);
    const auto difficulty = call.args.at<poker::Difficulty>(1);
    Responder& responder = *call.request.responder;
    // 1. The service's refusal of the configuration, then the chip ceiling.
    std::optional<std::string> refused;
    if (const auto text = poker::tournament_config_error(config)) refused = std::string(*text);
    if (!refused) refused = chip_amount_error(config);
    const auto rng = start_generator(responder, std::move(refused));
    if (!rng) return;
    // 2. The new tournament and its view, with no lock held.
    poker::Tourney tourney = poker::tourney_new(config, difficulty, *rng);
    poker::TournamentView view = poker::build_tournament_view(tourney);
    // 3. Only now the live one is stored, then swapped out; one that cannot be stored stays.
    if (SaveError error = archive_active_tournament(call.request.state, call.request.handle)) {
        responder.err(std::move(*error));
        return;
    }
    swap_into(call.request.state.tournament_slot, std::move(tourney));
    responder.ok(records::tournament_view_to_json(view));
}

void tournament_view(Call& call) {
    tournament_command(call, poker::build_tournament_view,
                       view_writer(call, KeptKind::Tourney, records::tournament_view_to_json));
}

void tournament_action(Call& call) {
    const auto action = call.args.at<poker::Action>(0);
    playing_command(
        call,
        [&](poker::Tourney& t) -> Outcome<poker::TournamentView> {
            // The hero is seat 0 of the tournament's table.
            if (auto refused = poker::tourney_hero_action(t, action))
                return refusal(*refused, t.game, action, 0, 0);
            return poker::build_tournament_view(t);
        },
        records::tournament_view_to_json);
}

void tournament_step_bot(Call& call) {
    playing_command(
        call,
        [](poker::Tourney& t) {
            const bool acted = poker::tourney_step_bot(t);
            return records::StepReply<poker::TournamentView>{acted,
                                                             poker::build_tournament_view(t)};
        },
        records::tourney_step_reply_to_json);
}

void tournament_next_hand(Call& call) {
    advance_solve_epoch(call.request.state);
    playing_command(
        call,
        [](poker::Tourney& t) {
            poker::tourney_next_hand(t);
            return poker::build_tournament_view(t);
        },
        records::tournament_view_to_json);
}

void tournament_submit_read(Call& call) {
    const auto seat = call.args.at<std::uint64_t>(0);
    const auto guess = call.args.at<poker::Style>(1);
    tournament_command(
        call, [&](poker::Tourney& t) { return poker::tourney_submit_read(t, seat, guess); },
        records::read_result_to_json);
}

void tournament_submit_read_coarse(Call& call) {
    const auto seat = call.args.at<std::uint64_t>(0);
    const auto guess = call.args.at<poker::CoarseStyle>(1);
    tournament_command(
        call, [&](poker::Tourney& t) { return poker::tourney_submit_read_coarse(t, seat, guess); },
        records::read_result_to_json);
}

// Stores the live tournament, empties the slot and answers the stored list; the solve epoch
// stays. A tournament that cannot be stored stays in the slot, and the answer is why.
void end_tournament(Call& call) {
    if (SaveError error = archive_active_tournament(call.request.state, call.request.handle)) {
        call.request.responder->err(std::move(*error));
        return;
    }
    {
        auto guard = call.request.state.tournament_slot.lock();
        guard->reset();
    }
    tournament_history(call);
}

} // namespace app
