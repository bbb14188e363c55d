#include "action_refusal.hpp"

#include <optional>

namespace app {

namespace {

using poker::ActionError;
using poker::Chips;

std::string chips(Chips amount) {
    return std::to_string(amount);
}

std::string seat_name(std::size_t seat) {
    return "Seat " + std::to_string(seat + 1);
}

std::string possessive(std::size_t seat, std::size_t hero_seat) {
    return seat == hero_seat ? "your" : seat_name(seat) + "'s";
}

std::string subject(std::size_t seat, std::size_t hero_seat) {
    return seat == hero_seat ? "you" : seat_name(seat);
}

std::string whose_turn(const poker::Game& game, std::size_t hero_seat) {
    if (!game.to_act) return "the hand is over";
    if (*game.to_act == hero_seat) return "you are to act";
    return seat_name(*game.to_act) + " is to act";
}

// The smallest bet or raise the seat to act may make; all in when that is the only one left.
std::string smallest(const poker::LegalActions& legal, bool bet) {
    if (legal.min_raise_to >= legal.max_raise_to)
        return bet ? "the only bet left is all in, " + chips(legal.max_raise_to)
                   : "the only raise left is all in, to " + chips(legal.max_raise_to);
    return bet ? "the smallest bet is " + chips(legal.min_raise_to)
               : "the smallest raise is to " + chips(legal.min_raise_to);
}

// The seat's chips reach no further than the call: no raise is possible, and all in is a call of
// what is left.
std::string call_is_all_in(const poker::Game& game, std::size_t actor, std::size_t hero_seat) {
    const poker::Seat& seat = game.seats.at(actor);
    const Chips owed = game.current_bet - seat.committed_street;
    const bool one = seat.stack == 1;
    const std::string left =
        possessive(actor, hero_seat) + " " + chips(seat.stack) + (one ? " chip" : " chips");
    const std::string reach = seat.stack < owed
                                  ? (one ? " does not cover the " : " do not cover the ")
                                  : (one ? " only covers the " : " only cover the ");
    return "no raise is possible: " + left + reach + chips(owed) +
           " to call, so all in is a call of " + chips(seat.stack);
}

} // namespace

std::string action_refusal_text(ActionError error, const poker::Game& game, poker::Action action,
                                std::size_t seat, std::size_t hero_seat) {
    if (error == ActionError::NotYourTurn)
        return "it is not " + possessive(seat, hero_seat) + " turn: " + whose_turn(game, hero_seat);
    // Every other refusal is the hand engine's, for the seat to act.
    const std::optional<poker::LegalActions> legal = poker::legal_actions(game);
    if (error == ActionError::HandComplete || !legal) return "the hand is over";
    const std::size_t actor = legal->seat;
    const bool facing = legal->can_call;
    // Nothing bet yet on this street: a bet, whichever kind was sent.
    const bool bet = game.current_bet == 0;
    const std::string asked =
        bet ? "a bet of " + chips(action.to) : "a raise to " + chips(action.to);
    // Whatever the size asked, a seat that cannot put in more than the call can only call.
    const bool only_call = facing && legal->max_raise_to <= game.current_bet;
    if (only_call && (error == ActionError::RaiseTooLarge || error == ActionError::NotARaise))
        return call_is_all_in(game, actor, hero_seat);
    switch (error) {
    case ActionError::CannotCheck:
        return subject(actor, hero_seat) +
               " cannot check facing a bet: " + chips(legal->call_amount) + " to call";
    case ActionError::CannotCall: return "there is no bet to call: check instead";
    case ActionError::RaiseTooSmall: return asked + " is too small: " + smallest(*legal, bet);
    case ActionError::RaiseTooLarge:
        return asked + " is more than " + possessive(actor, hero_seat) + " chips: all in is " +
               (bet ? "a bet of " : "a raise to ") + chips(legal->max_raise_to);
    case ActionError::NotARaise:
        if (bet) return "a bet of 0 is no bet: " + smallest(*legal, bet);
        return asked + " does not go above the current bet of " + chips(game.current_bet) + ": " +
               smallest(*legal, bet);
    case ActionError::BettingNotReopened: {
        const std::string left = facing ? "call or fold" : "check";
        if (game.seats.at(actor).acted)
            return "the betting is not reopened: the all-in after " + possessive(actor, hero_seat) +
                   " last action was less than a full raise, so " + left;
        return "nobody can answer a raise: every other player in the hand is all in, so " + left;
    }
    case ActionError::NotYourTurn:
    case ActionError::HandComplete: break;
    }
    return "the hand is over";
}

} // namespace app
