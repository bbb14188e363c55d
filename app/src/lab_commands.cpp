// The situation-lab commands: one user-made hand in the lab slot, every seat played by hand,
// never archived and never touching the solve epoch.
#include <utility>
#include <variant>

#include "commands.hpp"
#include "poker/cash/ranges.hpp"
#include "poker/cash/session.hpp"
#include "poker/cash/view.hpp"
#include "records/game_view.hpp"
#include "reply_json.hpp"
#include "slot_command.hpp"
#include "start_checks.hpp"

namespace app {

namespace {

template <class Work, class Write>
void lab_command(Call& call, Work&& work, Write&& write) {
    slot_command(*call.request.responder, call.request.state.lab_slot, kNoLab,
                 std::forward<Work>(work), std::forward<Write>(write));
}

} // namespace

void start_lab(Call& call) {
    const auto& config = call.args.at<poker::TableConfig>(0);
    const auto hero_seat = call.args.at<std::uint64_t>(1);
    const auto button = call.args.at<std::uint64_t>(2);
    const auto& stacks = call.args.at<std::vector<poker::Chips>>(3);
    const auto& deal = call.args.at<poker::LabDeal>(4);
    Responder& responder = *call.request.responder;
    // 1. The seven set-up checks in their order, then the chip ceiling; the slot is not touched.
    auto refused = poker::lab_setup_error(config, hero_seat, button, stacks, deal);
    if (!refused) refused = chip_amount_error(config, stacks);
    const auto rng = start_generator(responder, std::move(refused));
    if (!rng) return;
    // 2. The hand and its view, with no lock held.
    auto built = poker::start_lab_hand(config, hero_seat, button, stacks, deal, *rng);
    if (auto* text = std::get_if<std::string>(&built)) {
        responder.err(std::move(*text));
        return;
    }
    auto& hand = std::get<poker::Session>(built);
    poker::GameView view = poker::build_game_view(hand);
    // 3. The swap.
    swap_into(call.request.state.lab_slot, std::move(hand));
    responder.ok(records::game_view_to_json(std::move(view)));
}

void lab_view(Call& call) {
    lab_command(call, poker::build_game_view, records::game_view_to_json);
}

void lab_action(Call& call) {
    const auto seat = call.args.at<std::uint64_t>(0);
    const auto action = call.args.at<poker::Action>(1);
    // Read before the slot lock is taken: no lock is held inside another.
    const auto kept = call.request.state.lab_answers->newest();
    lab_command(
        call,
        [&](poker::Session& s) -> Outcome<poker::GameView> {
            const auto solved = answer_for(kept, s);
            if (auto refused = poker::seat_action(s, seat, action, solved ? &*solved : nullptr))
                return refusal(*refused, s.game, action, seat, s.hero_seat);
            return poker::build_game_view(s);
        },
        records::game_view_to_json);
}

void lab_range_snapshot(Call& call) {
    lab_command(call, poker::estimate_ranges, range_entries_json);
}

void end_lab(Call& call) {
    { // dropped under the lock; an empty slot is no error
        auto guard = call.request.state.lab_slot.lock();
        guard->reset();
    }
    call.request.responder->ok("null");
}

} // namespace app
