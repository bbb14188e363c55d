/*
 * Sets up lab hands from card texts and plays them on from short scripts. lab_hand parses the
 * cards and starts the session; limped_flop and three_bet_turn go through heads_up_50bb to reach
 * it and then let play apply their actions. Refusals become exceptions, so a caller that gets a
 * session back has the spot it asked for.
 */
#include "testutil/lab_hands.hpp"

#include <sstream>
#include <stdexcept>
#include <string>
#include <variant>

#include "poker/cash/session.hpp"
#include "testutil/cards.hpp"

namespace testutil {

poker::Session lab_hand(const poker::TableConfig& config, std::size_t hero, std::size_t button,
                        std::span<const poker::Chips> stacks, std::string_view holes,
                        std::string_view board, std::uint64_t seed) {
    poker::LabDeal deal;
    deal.holes.assign(stacks.size(), std::nullopt);
    std::istringstream in{std::string(holes)};
    std::string pair;
    // Stops at whichever ends first, seats or text: seats without an entry stay nullopt, and
    // surplus entries are not read.
    for (std::size_t i = 0; i < stacks.size() && in >> pair; ++i)
        if (pair != "-") deal.holes[i] = parse_hole(pair);
    deal.board = parse_cards(board);
    poker::SessionOrError made =
        poker::start_lab_hand(config, hero, button, stacks, deal, poker::Rng::from_u64(seed));
    if (auto* text = std::get_if<std::string>(&made)) throw std::invalid_argument(*text);
    return std::get<poker::Session>(std::move(made));
}

namespace {

poker::Session heads_up_50bb(std::string_view hero, std::string_view board) {
    poker::TableConfig c;
    c.num_seats = 2;
    c.small_blind = 1;
    c.big_blind = 2;
    c.starting_stack = 100;
    const poker::Chips stacks[] = {100, 100};
    // Entries go by seat, so the button in seat 0 gets QsJs and the hero in seat 1 the given hand.
    return lab_hand(c, 1, 0, stacks, "QsJs " + std::string(hero), board);
}

} // namespace

poker::Session limped_flop(std::string_view hero) {
    poker::Session s = heads_up_50bb(hero, "Kd8s3c7h2d");
    play(s, "c k");
    return s;
}

poker::Session three_bet_turn(std::string_view hero) {
    poker::Session s = heads_up_50bb(hero, "Kd8s3c7h2d");
    // The call closes the preflop betting and the two checks close the flop.
    play(s, "r6 r20 c k k");
    return s;
}

// Steps before a refused one stay applied to the session.
void play(poker::Session& session, std::string_view script) {
    std::istringstream in{std::string(script)};
    std::string step;
    while (in >> step) {
        // to_act is dereferenced further down, so it must hold a seat here.
        if (!session.game.to_act) throw std::invalid_argument("nobody to act before " + step);
        // "b40" gives 40, a lone letter 0. Letters where the number belongs make stoull throw
        // std::invalid_argument as well.
        const poker::Chips to = step.size() > 1 ? std::stoull(step.substr(1)) : 0;
        poker::Action action;
        switch (step[0]) {
        case 'c': action = poker::Action::call(); break;
        case 'k': action = poker::Action::check(); break;
        case 'f': action = poker::Action::fold(); break;
        case 'b': action = poker::Action::bet(to); break;
        case 'r': action = poker::Action::raise(to); break;
        default: throw std::invalid_argument("unreadable step " + step);
        }
        if (const auto refused = poker::seat_action(session, *session.game.to_act, action))
            throw std::invalid_argument(step + ": " +
                                        std::string(poker::action_error_name(*refused)));
    }
}

} // namespace testutil
