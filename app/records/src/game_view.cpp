/*
 * Writes the state of a running hand and the record of a finished one as JSON. write_game_view and
 * write_hand_record are the two roots: each opens one object and fills it through smaller writers
 * for seats, pots, actions and cards, all appending to the same string. Functions whose names end
 * in _field take the open ObjectWriter and add their own key, while the others write only a value
 * after a key the caller has asked for. Keeping the two sorts apart is what keeps keys and values
 * paired.
 */
#include "records/game_view.hpp"

#include <cstdint>

#include "records/advice_records.hpp"
#include "records/drill_records.hpp"
#include "records/live_stats.hpp"
#include "seat_view_fields.hpp"

namespace records {

namespace {

// Int is deduced from a span, and deduction doesn't look through a conversion from vector, so
// callers have to name the span type. It serves seat indexes as well as chip amounts, both widened
// by write_u64.
template <class Int>
void write_u64_list(std::span<const Int> values, std::string& out) {
    write_list(out, values, [](Int v, std::string& o) { write_u64(o, v); });
}

// No template, so a vector of cards converts to the span by itself. The lambda swaps the
// arguments, since write_list passes the value first and write_card wants the string first.
void write_cards(std::span<const poker::Card> cards, std::string& out) {
    write_list(out, cards, [](poker::Card c, std::string& o) { write_card(o, c); });
}

// Turns the parameters of write_optional_string round so that it can be handed to write_list.
void write_optional_text(const std::optional<std::string>& text, std::string& out) {
    write_optional_string(out, text);
}

} // namespace

void write_legal_actions(const poker::LegalActions& legal, std::string& out) {
    ObjectWriter o(out);
    write_u64(o.key("seat"), legal.seat);
    write_bool(o.key("can_fold"), legal.can_fold);
    write_bool(o.key("can_check"), legal.can_check);
    write_bool(o.key("can_call"), legal.can_call);
    write_u64(o.key("call_amount"), legal.call_amount);
    write_bool(o.key("can_raise"), legal.can_raise);
    write_u64(o.key("min_raise_to"), legal.min_raise_to);
    write_u64(o.key("max_raise_to"), legal.max_raise_to);
    o.close();
}

// The key is written in either case, with null when there are no legal actions, so readers can
// count on "legal" being there.
void write_legal_field(ObjectWriter& o, const std::optional<poker::LegalActions>& legal) {
    // The reference is the buffer right after the key; exactly one of the two branches below
    // appends the value.
    std::string& out = o.key("legal");
    if (legal)
        write_legal_actions(*legal, out);
    else
        write_null(out);
}

void write_recommended_action_field(ObjectWriter& o, const std::optional<poker::Action>& action) {
    std::string& out = o.key("recommended_action");
    if (action)
        write_action(out, *action);
    else
        write_null(out);
}

// Both lists hold seat indexes, and both are written even when empty.
void write_pot(const poker::Pot& pot, std::string& out) {
    ObjectWriter o(out);
    write_u64(o.key("amount"), pot.amount);
    write_u64_list(std::span<const std::size_t>(pot.eligible), o.key("eligible"));
    write_u64_list(std::span<const std::size_t>(pot.winners), o.key("winners"));
    o.close();
}

void write_action_record(const poker::ActionRecord& record, std::string& out) {
    ObjectWriter o(out);
    write_u64(o.key("seat"), record.seat);
    write_street(o.key("stage"), record.stage);
    write_action(o.key("action"), record.action);
    write_u64(o.key("pot_after"), record.pot_after);
    o.close();
}

void write_seat_view(const poker::SeatView& seat, std::string& out) {
    ObjectWriter o(out);
    write_u64(o.key("seat"), seat.seat);
    write_u64(o.key("stack"), seat.stack);
    // Adds its keys to the object that is still open here, so the helper must not close it, and
    // its keys must not repeat "seat", "stack" or the one write_observed_field adds.
    write_seat_view_fields(o, seat);
    write_observed_field(o, seat.observed);
    o.close();
}

// The order of the calls is the order of the keys in the text. Calls given o itself add the key on
// their own; wrapping one of them in o.key would leave two keys in a row.
void write_game_view(const poker::GameView& view, std::string& out) {
    ObjectWriter o(out);
    write_list(o.key("seats"), std::span<const poker::SeatView>(view.seats), write_seat_view);
    write_cards(view.board, o.key("board"));
    write_street(o.key("stage"), view.stage);
    write_u64(o.key("current_bet"), view.current_bet);
    write_u64(o.key("min_raise"), view.min_raise);
    write_u64(o.key("big_blind"), view.big_blind);
    write_u64(o.key("total_pot"), view.total_pot);
    // to_act may be empty and has its own writer for that, whereas hero_seat and button always
    // hold a number.
    write_optional_u64(o.key("to_act"), view.to_act);
    write_u64(o.key("hero_seat"), view.hero_seat);
    write_u64(o.key("button"), view.button);
    write_u64(o.key("hand_number"), view.hand_number);
    write_legal_field(o, view.legal);
    write_recommended_action_field(o, view.recommended_action);
    write_list(o.key("pots"), std::span<const poker::Pot>(view.pots), write_pot);
    write_bool(o.key("hero_to_act"), view.hero_to_act);
    write_bool(o.key("hand_complete"), view.hand_complete);
    write_optional_preflop_advice(view.coach, o.key("coach"));
    write_feedback_field(o, view.feedback);
    write_i64(o.key("session_pnl"), view.session_pnl);
    write_live_stats(view.stats, o.key("stats"));
    write_defence_field(o, view.defence);
    write_defence_exploit_field(o, view.defence_exploit);
    write_betting_field(o, view.betting);
    write_betting_exploit_field(o, view.betting_exploit);
    write_preflop_exploit_field(o, view.preflop_exploit);
    write_preflop_steal_field(o, view.preflop_steal);
    write_u64(o.key("postflop_opponents"), view.postflop_opponents);
    write_optional_text(view.hero_hand, o.key("hero_hand"));
    o.close();
}

std::string game_view_to_json(poker::GameView view) {
    std::string out = new_reply_buffer();
    write_game_view(view, out);
    return out;
}

// One self-contained object per hand: the table settings come first, then the lists by seat, then
// the board and the actions. The blinds, ante and rake are repeated in each record, so a hand can
// be read without the table's configuration.
void write_hand_record(const poker::HandRecord& record, std::string& out) {
    ObjectWriter o(out);
    write_u64(o.key("hand_number"), record.hand_number);
    write_u64(o.key("button"), record.button);
    write_u64(o.key("hero_seat"), record.hero_seat);
    write_u64(o.key("small_blind"), record.small_blind);
    write_u64(o.key("big_blind"), record.big_blind);
    write_u64(o.key("ante"), record.ante);
    write_bool(o.key("straddle"), record.straddle);
    write_u64(o.key("rake_bps"), record.rake_bps);
    write_u64(o.key("rake_cap"), record.rake_cap);
    write_u64_list(std::span<const poker::Chips>(record.stacks), o.key("stacks"));
    write_list(
        o.key("holes"), std::span<const std::optional<poker::HoleCards>>(record.holes),
        [](const std::optional<poker::HoleCards>& hole, std::string& h) { write_hole(h, hole); });
    {
        // vector<bool> has no span
        std::string& shown = o.key("shown");
        // vector<bool> packs its elements into bits and has no array of bool to point a span at,
        // so the brackets and commas are written by hand. The comma goes before each element but
        // the first: {true, false} gives [true,false], and an empty vector gives [].
        shown += '[';
        for (std::size_t i = 0; i < record.shown.size(); ++i) {
            if (i != 0) shown += ',';
            write_bool(shown, record.shown[i]);
        }
        shown += ']';
    }
    write_cards(record.board, o.key("board"));
    write_list(o.key("actions"), std::span<const poker::ActionRecord>(record.actions),
               write_action_record);
    // Signed, unlike the stacks: a seat's net can be below zero.
    write_list(o.key("net"), std::span<const std::int64_t>(record.net),
               [](std::int64_t v, std::string& n) { write_i64(n, v); });
    write_decisions_field(o, record.decisions);
    // A seat without a style still takes up an element, so positions in the list stay lined up
    // with the seats.
    write_list(o.key("styles"), std::span<const std::optional<std::string>>(record.styles),
               write_optional_text);
    o.close();
}

// Takes a span, so the records stay with the caller and a part of a larger list can be written as
// well.
void write_hand_record_list(std::span<const poker::HandRecord> records, std::string& out) {
    write_list(out, records, write_hand_record);
}

} // namespace records
