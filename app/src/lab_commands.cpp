// The situation-lab commands: one user-made hand in the lab slot, every seat played by hand,
// never archived and never touching the solve epoch.
#include "commands.hpp"
#include "poker/session_ranges.hpp"
#include "reply_json.hpp"
#include "slot_command.hpp"

namespace app {

void lab_range_snapshot(Call& call) {
    slot_command(*call.request.responder, call.request.state.lab_slot, kNoLab,
                 poker::estimate_ranges, range_entries_json);
}

void end_lab(Call& call) {
    { // dropped under the lock; an empty slot is no error
        auto guard = call.request.state.lab_slot.lock();
        guard->reset();
    }
    call.request.responder->ok("null");
}

} // namespace app
