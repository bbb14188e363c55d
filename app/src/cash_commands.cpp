// The cash-session commands over the session slot.
#include <utility>

#include "app/archive.hpp"
#include "commands.hpp"
#include "kept_command.hpp"
#include "poker/cash/ranges.hpp"
#include "poker/cash/session.hpp"
#include "poker/cash/stats.hpp"
#include "poker/cash/view.hpp"
#include "records/game_view.hpp"
#include "records/replies.hpp"
#include "reply_json.hpp"
#include "slot_command.hpp"
#include "start_checks.hpp"

namespace app {

namespace {

template <class Work, class Write>
void session_command(Call& call, Work&& work, Write&& write) {
    slot_command(*call.request.responder, call.request.state.session_slot, kNoSession,
                 std::forward<Work>(work), std::forward<Write>(write));
}

// A command that can finish a hand: its record is kept.
template <class Work, class Write>
void playing_command(Call& call, Work&& work, Write&& write) {
    keeping_command(
        call, call.request.state.session_slot, kNoSession, KeptKind::Session,
        [](const poker::Session& s) { return s.stats.hands_played; }, poker::session_summary,
        std::forward<Work>(work), std::forward<Write>(write));
}

} // namespace

void start_session(Call& call) {
    const auto& config = call.args.at<poker::TableConfig>(0);
    const auto hero_seat = call.args.at<std::uint64_t>(1);
    const auto difficulty = call.args.at<poker::Difficulty>(2);
    Responder& responder = *call.request.responder;
    // 1. The set-up: the service's refusals first, then the chip ceiling.
    auto refused = poker::cash_setup_error(config, hero_seat);
    if (!refused) refused = chip_amount_error(config);
    const auto rng = start_generator(responder, std::move(refused));
    if (!rng) return;
    // 2. The new session and its view, with no lock held; a failure here leaves the live
    //    session and the history as they were.
    poker::Session session = poker::new_session(config, hero_seat, difficulty, *rng);
    poker::GameView view = poker::build_game_view(session);
    // 3. Only now the live one is stored, then swapped out; one that cannot be stored stays.
    if (SaveError error = archive_active_session(call.request.state, call.request.handle)) {
        responder.err(std::move(*error));
        return;
    }
    swap_into(call.request.state.session_slot, std::move(session));
    responder.ok(records::game_view_to_json(std::move(view)));
}

void get_view(Call& call) {
    session_command(call, poker::build_game_view,
                    view_writer(call, KeptKind::Session, records::game_view_to_json));
}

void hero_action(Call& call) {
    const auto action = call.args.at<poker::Action>(0);
    // Read before the slot lock is taken: no lock is held inside another.
    const auto kept = call.request.state.session_answers->newest();
    playing_command(
        call,
        [&](poker::Session& s) -> Outcome<poker::GameView> {
            const auto solved = answer_for(kept, s);
            if (auto refused = poker::coach_hero_action(s, action, solved ? &*solved : nullptr))
                return refusal(*refused, s.game, action, s.hero_seat, s.hero_seat);
            return poker::build_game_view(s);
        },
        records::game_view_to_json);
}

void step_bot(Call& call) {
    playing_command(
        call,
        [](poker::Session& s) {
            const bool acted = poker::bot_step(s);
            return records::StepReply<poker::GameView>{acted, poker::build_game_view(s)};
        },
        records::step_reply_to_json);
}

void next_hand(Call& call) {
    advance_solve_epoch(call.request.state);
    playing_command(
        call,
        [](poker::Session& s) {
            poker::next_session_hand(s);
            return poker::build_game_view(s);
        },
        records::game_view_to_json);
}

void submit_read(Call& call) {
    const auto seat = call.args.at<std::uint64_t>(0);
    const auto guess = call.args.at<poker::Style>(1);
    session_command(
        call, [&](poker::Session& s) { return poker::check_read(s, seat, guess); },
        records::read_result_to_json);
}

void submit_read_coarse(Call& call) {
    const auto seat = call.args.at<std::uint64_t>(0);
    const auto guess = call.args.at<poker::CoarseStyle>(1);
    session_command(
        call, [&](poker::Session& s) { return poker::check_coarse_read(s, seat, guess); },
        records::read_result_to_json);
}

void hand_history(Call& call) {
    session_command(
        call, [](poker::Session& s) { return s.hand_records; }, hand_records_json);
}

// Stores the live session, empties the slot and answers the stored list. A session that cannot
// be stored stays in the slot, and the answer is why.
void end_session(Call& call) {
    advance_solve_epoch(call.request.state);
    if (SaveError error = archive_active_session(call.request.state, call.request.handle)) {
        call.request.responder->err(std::move(*error));
        return;
    }
    {
        auto guard = call.request.state.session_slot.lock();
        guard->reset();
    }
    session_history(call);
}

void range_snapshot(Call& call) {
    session_command(call, poker::estimate_ranges, range_entries_json);
}

} // namespace app
