#pragma once
// The bodies of the synchronous commands, one per row of the command table.
#include "app/dispatch.hpp"

namespace app {

// cash session
void start_session(Call& call);
void get_view(Call& call);
void hero_action(Call& call);
void step_bot(Call& call);
void next_hand(Call& call);
void submit_read(Call& call);
void submit_read_coarse(Call& call);
void hand_history(Call& call);
void range_snapshot(Call& call);
void end_session(Call& call);

// situation lab
void start_lab(Call& call);
void lab_view(Call& call);
void lab_action(Call& call);
void lab_range_snapshot(Call& call);
void end_lab(Call& call);

// preflop drill
void drill_next(Call& call);
void drill_answer(Call& call);
void drill_stats(Call& call);
void drill_reset(Call& call);

// tournament
void start_tournament(Call& call);
void tournament_view(Call& call);
void tournament_action(Call& call);
void tournament_step_bot(Call& call);
void tournament_next_hand(Call& call);
void tournament_submit_read(Call& call);
void tournament_submit_read_coarse(Call& call);
void end_tournament(Call& call);

// history
void session_history(Call& call);
void lifetime_overflow(Call& call);
void rename_session(Call& call);
void set_session_notes(Call& call);
void delete_session(Call& call);
void clear_history(Call& call);
void tournament_history(Call& call);
void tournament_lifetime_overflow(Call& call);
void rename_tournament(Call& call);
void set_tournament_notes(Call& call);
void delete_tournament(Call& call);
void clear_tournament_history(Call& call);

// the games a start stored from a program that had ended (kept_games.hpp), answered once
void recovered_games(Call& call);

} // namespace app
