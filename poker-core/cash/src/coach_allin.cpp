// The hero's all-in spot: taken once the betting is over, booked when the hand is recorded.
#include "poker/cash/coach.hpp"
#include "poker/cash/session.hpp"
#include "poker/engine/equity.hpp"

#include "coach_internal.hpp"

#include <algorithm>
#include <cstddef>

namespace poker {

namespace {

constexpr std::uint32_t kAllInRounds = 3000;

// Board cards already out when an action on `street` was taken.
std::size_t board_cards_at(Street street) {
    switch (street) {
    case Street::Preflop: return 0;
    case Street::Flop: return 3;
    case Street::Turn: return 4;
    default: return 5;
    }
}

} // namespace

std::vector<HoleCards> opponent_holes(const Game& game, std::size_t hero_seat) {
    std::vector<HoleCards> holes;
    for (const Seat& seat : game.seats)
        if (seat.seat != hero_seat && in_hand(seat) && seat.hole) holes.push_back(*seat.hole);
    return holes;
}

std::optional<AllInSnapshot> take_allin_snapshot(const Game& game, std::size_t hero_seat) {
    if (game.street != Street::Complete || hero_seat >= game.seats.size()) return std::nullopt;
    const Seat& hero = game.seats[hero_seat];
    if (hero.status != SeatStatus::AllIn || !hero.hole) return std::nullopt;
    const auto active = std::count_if(game.seats.begin(), game.seats.end(),
                                      [](const Seat& s) { return s.status == SeatStatus::Active; });
    // Two live seats at Complete means a showdown; one means the hand was won uncontested.
    if (active > 1 || live_seats(game).size() < 2) return std::nullopt;

    AllInSnapshot snapshot;
    snapshot.villain_holes = opponent_holes(game, hero_seat);
    if (snapshot.villain_holes.empty()) return std::nullopt;

    // Each other seat contests up to the hero's commitment; the hero's own chips only up to the
    // deepest other commitment, the rest was never matched.
    const Chips mine = hero.committed_total;
    Chips contested = 0;
    Chips deepest_other = 0;
    for (const Seat& seat : game.seats) {
        if (seat.seat == hero_seat) continue;
        contested += std::min(seat.committed_total, mine);
        deepest_other = std::max(deepest_other, seat.committed_total);
    }
    const Chips matched = std::min(mine, deepest_other);
    snapshot.at_stake = contested + matched;
    snapshot.uncalled = mine - matched;

    const Street last = game.history.empty() ? Street::Preflop : game.history.back().stage;
    const std::size_t shown = std::min(board_cards_at(last), game.board.size());
    snapshot.board.assign(game.board.begin(),
                          game.board.begin() + static_cast<std::ptrdiff_t>(shown));
    snapshot.hero_hole = *hero.hole;
    return snapshot;
}

void book_allin_sample(AllInEv& allin, const AllInSnapshot& snapshot, Chips hero_final_stack,
                       Rng& rng) {
    const double equity = equity_vs_known_hands(snapshot.hero_hole, snapshot.villain_holes,
                                                snapshot.board, kAllInRounds, rng);
    allin.count += 1;
    allin.expected_chips +=
        equity * static_cast<double>(snapshot.at_stake) + static_cast<double>(snapshot.uncalled);
    allin.actual_chips += static_cast<double>(hero_final_stack);
}

void take_allin_snapshot(Session& session) {
    if (session.allin_snapshot) return;
    session.allin_snapshot = take_allin_snapshot(session.game, session.hero_seat);
}

} // namespace poker
