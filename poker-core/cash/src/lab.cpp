/*
 * Sets up a single practice hand in which some hole and board cards are fixed and the rest are
 * random. lab_setup_error checks the request, and start_lab_hand then builds a stacked deck that
 * makes the engine's normal deal produce the fixed cards. The session's own random generator first
 * shuffles the unfixed cards and then draws the bot lineup, so an equal generator and equal inputs
 * give the same hand. Both start_lab_hand overloads return either the error text or a ready
 * session.
 */
#include "poker/cash/bots.hpp"
#include "poker/cash/session.hpp"

#include <bitset>
#include <string>

namespace poker {

namespace {

constexpr std::size_t kBoardCards = 5;

// Seats that take part in the deal: those with chips.
bool dealt(std::span<const Chips> stacks, std::size_t seat) {
    return stacks[seat] > 0;
}

} // namespace

std::optional<std::string> lab_setup_error(const TableConfig& config, std::size_t hero_seat,
                                           std::size_t button, std::span<const Chips> stacks,
                                           const LabDeal& deal) {
    const std::size_t n = config.num_seats;
    // The order of the checks matters: the seat count and list sizes are confirmed before stacks
    // is indexed, and hero_seat is range-checked before its stack is read. An empty result means
    // the setup is valid.
    if (n < 2 || n > 10) return "lab supports 2–10 seats (got " + std::to_string(n) + ")";
    if (stacks.size() != n || deal.holes.size() != n)
        return "stacks (" + std::to_string(stacks.size()) + ") and holes (" +
               std::to_string(deal.holes.size()) + ") must both have " + std::to_string(n) +
               " entries";
    if (hero_seat >= n || button >= n) return "hero seat / button out of range";
    if (deal.board.size() > kBoardCards) return "board can fix at most 5 cards";
    if (stacks[hero_seat] == 0) return "the hero needs chips";
    std::size_t with_chips = 0;
    for (std::size_t s = 0; s < n; ++s) with_chips += dealt(stacks, s) ? 1 : 0;
    if (with_chips < 2) return "at least two seats need chips";

    std::bitset<52> seen;
    // Marks the card as a side effect, so each card must pass through exactly once; hole cards and
    // board share one set, which also catches a board card repeated in a hand.
    const auto repeated = [&](Card c) {
        const auto i = static_cast<std::size_t>(card_index(c));
        if (seen.test(i)) return true;
        seen.set(i);
        return false;
    };
    for (const auto& hole : deal.holes)
        if (hole)
            for (const Card c : *hole)
                if (repeated(c)) return "card " + fmt_card_debug(c) + " is used twice in the deal";
    for (const Card c : deal.board)
        if (repeated(c)) return "card " + fmt_card_debug(c) + " is used twice in the deal";
    return std::nullopt;
}

SessionOrError start_lab_hand(const TableConfig& config, std::size_t hero_seat, std::size_t button,
                              std::span<const Chips> stacks, const LabDeal& deal, const Rng& rng) {
    if (auto error = lab_setup_error(config, hero_seat, button, stacks, deal))
        return std::move(*error);
    const std::size_t n = config.num_seats;

    // 1. The pool: the fresh deck from its last card to its first, the fixed cards left out,
    //    shuffled as a new hand's deck is.
    std::bitset<52> fixed;
    // Cards fixed for a seat without chips are withheld too. That seat is skipped in the deal list
    // below, so its cards appear nowhere in the deck.
    for (const auto& hole : deal.holes)
        if (hole)
            for (const Card c : *hole) fixed.set(static_cast<std::size_t>(card_index(c)));
    for (const Card c : deal.board) fixed.set(static_cast<std::size_t>(card_index(c)));
    const Deck fresh = new_deck();
    Deck pool;
    pool.reserve(fresh.size());
    for (auto it = fresh.rbegin(); it != fresh.rend(); ++it)
        if (!fixed.test(static_cast<std::size_t>(card_index(*it)))) pool.push_back(*it);
    // The shuffle must use the session's generator, not a separate copy, so that the lineup draw
    // continues from where the shuffle stopped.
    Session s(rng);
    shuffle(s.rng, std::span<Card>(pool));

    // 2. The deal list in dealing order: the seats with chips, then five board cards.
    const auto take = [&pool] {
        // The pool cannot run out: ten seats and a full board need 25 cards at most, fixed and
        // drawn together, out of 52.
        const Card c = pool.back();
        pool.pop_back();
        return c;
    };
    std::vector<Card> dealing;
    dealing.reserve(2 * n + kBoardCards);
    // Runs from seat 0 upwards with both cards of a seat together. The fixed cards reach the right
    // seats only if new_game deals in this same order.
    for (std::size_t seat = 0; seat < n; ++seat) {
        if (!dealt(stacks, seat)) continue;
        if (const auto& hole = deal.holes[seat]) {
            dealing.insert(dealing.end(), hole->begin(), hole->end());
        } else {
            const Card first = take();
            dealing.push_back(first);
            dealing.push_back(take());
        }
    }
    dealing.insert(dealing.end(), deal.board.begin(), deal.board.end());
    // A partly fixed board keeps its cards first: with a fixed flop, only the turn and river are
    // drawn from the pool.
    for (std::size_t i = deal.board.size(); i < kBoardCards; ++i) dealing.push_back(take());

    // 3. The engine deals from the end of the deck: the rest of the pool, then the deal list
    //    reversed.
    Deck deck = std::move(pool);
    // A deal list of a, b, c leaves the deck ending in c, b, a, so a comes off the back first. The
    // rest of the pool lies underneath.
    deck.insert(deck.end(), dealing.rbegin(), dealing.rend());
    // The starting stacks are passed to new_game and then kept as hand_start_stacks, so they may
    // be moved only after the game is built.
    std::vector<Chips> start(stacks.begin(), stacks.end());
    s.game = new_game(config, button, start, std::move(deck));

    // 4. The lineup draws after the shuffle.
    s.profiles = generate_lineup(n, Difficulty::Medium, s.rng);
    // No bot has a read on record yet, and the observed counts start empty, one entry per seat.
    s.read_levels.assign(n, ReadLevel::None);
    s.observed.assign(n, ObservedStats{});
    s.hand_start_stacks = std::move(start);
    s.config = config;
    s.hero_seat = hero_seat;
    s.button = button;
    s.hand_number = 1;
    s.hero_buyin = stacks[hero_seat];
    s.hero_hand_start_stack = stacks[hero_seat];
    s.short_stack_advice = true;
    s.difficulty = Difficulty::Medium;
    return s;
}

SessionOrError start_lab_hand(const TableConfig& config, std::size_t hero_seat, std::size_t button,
                              std::span<const Chips> stacks, const LabDeal& deal) {
    // Checked here as well so that a bad setup is turned down before any system entropy is drawn.
    if (auto error = lab_setup_error(config, hero_seat, button, stacks, deal))
        return std::move(*error);
    return start_lab_hand(config, hero_seat, button, stacks, deal, Rng::from_entropy());
}

} // namespace poker
