// The cash-session commands over the session slot.
#include "commands.hpp"
#include "poker/session.hpp"
#include "poker/session_ranges.hpp"
#include "reply_json.hpp"
#include "slot_command.hpp"

namespace app {

void submit_read(Call& call) {
    const auto seat = call.args.at<std::uint64_t>(0);
    const auto guess = call.args.at<poker::Style>(1);
    slot_command(
        *call.request.responder, call.request.state.session_slot, kNoSession,
        [&](poker::Session& s) { return poker::check_read(s, seat, guess); },
        records::read_result_to_json);
}

void submit_read_coarse(Call& call) {
    const auto seat = call.args.at<std::uint64_t>(0);
    const auto guess = call.args.at<poker::CoarseStyle>(1);
    slot_command(
        *call.request.responder, call.request.state.session_slot, kNoSession,
        [&](poker::Session& s) { return poker::check_coarse_read(s, seat, guess); },
        records::read_result_to_json);
}

void hand_history(Call& call) {
    slot_command(
        *call.request.responder, call.request.state.session_slot, kNoSession,
        [](poker::Session& s) { return s.hand_records; }, hand_records_json);
}

void range_snapshot(Call& call) {
    slot_command(*call.request.responder, call.request.state.session_slot, kNoSession,
                 poker::estimate_ranges, range_entries_json);
}

} // namespace app
