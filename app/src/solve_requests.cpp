#include "app/solve_requests.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "poker/preflop/advice.hpp"

namespace app {

using poker::Chips;
using poker::Game;
using poker::Session;
using poker::Street;

namespace {

constexpr Chips kMaxField = static_cast<Chips>(std::numeric_limits<std::int32_t>::max());
constexpr double kMaxStackToPot = 4.5;

// What both builders share once checks 1 to 6 held.
struct HeadsUp {
    std::size_t n = 0;
    std::size_t hero = 0;
    std::size_t oop = 0;
    std::size_t ip = 0;
    std::vector<std::size_t> open;
    std::string hero_hand;
};

bool contains(std::span<const std::size_t> seats, std::size_t seat) {
    return std::find(seats.begin(), seats.end(), seat) != seats.end();
}

// Checks 2 to 6, then steps H and P (check 1, the street, is the caller's).
std::optional<HeadsUp> heads_up(const Session& session) {
    const Game& game = session.game;
    HeadsUp h;
    h.n = game.seats.size();
    h.hero = session.hero_seat;
    if (game.to_act != h.hero) return std::nullopt;
    if (h.hero >= h.n) return std::nullopt;
    const poker::Seat& hero = game.seats[h.hero];
    if (hero.committed_street != 0) return std::nullopt;
    h.open = collect_open_seats(game);
    if (h.open.size() != 2 || !contains(h.open, h.hero)) return std::nullopt;
    if (!hero.hole) return std::nullopt;
    // Step H: the hole cards in the engine's order.
    cards_text(h.hero_hand, *hero.hole);
    // Step P: the first seat after the button is out of position.
    const std::optional<std::size_t> oop = first_live_seat_after(game, h.open);
    if (!oop) return std::nullopt;
    h.oop = *oop;
    h.ip = h.open[0] == h.oop ? h.open[1] : h.open[0];
    return h;
}

// Step R: {oop range, ip range} from the preflop aggressor.
std::pair<std::string, std::string> range_texts(const Session& session, const HeadsUp& h) {
    const std::optional<std::size_t> a = session.preflop_aggressor;
    if (!a) return {poker::default_range_text(), poker::default_range_text()};
    const auto n = static_cast<std::uint32_t>(h.n);
    const auto offset =
        static_cast<std::uint32_t>((*a % h.n + h.n - session.game.button % h.n) % h.n);
    if (*a == h.oop) return {poker::opener_range_text(offset, n), poker::caller_range_text(true)};
    if (*a == h.ip) return {poker::caller_range_text(false), poker::opener_range_text(offset, n)};
    // The aggressor folded: the out-of-position seat opens as if two seats before the button.
    return {poker::opener_range_text(n - 2, n), poker::caller_range_text(true)};
}

// A pot or stack in a signed 32-bit field: 0 raised to 1, none beyond the field.
std::optional<std::int32_t> field_value(Chips chips) {
    if (chips > kMaxField) return std::nullopt;
    return static_cast<std::int32_t>(std::max<Chips>(chips, 1));
}

// The smallest bet the table takes, which the solve's tree bets no less than.
std::int32_t table_min_bet(const Game& game) {
    return static_cast<std::int32_t>(std::clamp<Chips>(game.config.big_blind, 1, kMaxField));
}

double rake_rate(const Session& session) {
    return static_cast<double>(session.config.rake_bps) / 10000.0;
}

} // namespace

std::string card_text(poker::Card card) {
    return poker::card_chars(card);
}

void cards_text(std::string& out, std::span<const poker::Card> cards) {
    for (const poker::Card c : cards) out += card_text(c);
}

std::string board_text(std::span<const poker::Card> cards) {
    std::string out;
    out.reserve(2 * cards.size());
    cards_text(out, cards);
    return out;
}

std::vector<std::size_t> collect_open_seats(const Game& game) {
    std::vector<std::size_t> open;
    for (std::size_t i = 0; i < game.seats.size(); ++i)
        if (poker::in_hand(game.seats[i])) open.push_back(i);
    return open;
}

std::optional<std::size_t> first_live_seat_after(const Game& game,
                                                 std::span<const std::size_t> open_seats) {
    const std::size_t n = game.seats.size();
    if (n == 0) return std::nullopt;
    const std::size_t button = game.button % n;
    for (std::size_t k = 1; k <= n; ++k) {
        const std::size_t seat = (button + k) % n;
        if (contains(open_seats, seat)) return seat;
    }
    return std::nullopt;
}

std::optional<Chips> min_effective_stack(const Game& game, std::span<const std::size_t> open_seats,
                                         std::span<const Chips> addend) {
    std::optional<Chips> least;
    for (const std::size_t seat : open_seats) {
        const Chips at_start = game.seats[seat].stack + addend[seat];
        if (!least || at_start < *least) least = at_start;
    }
    return least;
}

std::optional<std::vector<gto::LineAction>>
to_line_actions(std::span<const poker::BetSample> samples,
                std::span<const std::size_t> open_seats) {
    using Kind = poker::BetSampleKind;
    std::vector<gto::LineAction> line;
    line.reserve(samples.size());
    for (const poker::BetSample& s : samples) {
        const bool open = contains(open_seats, s.seat);
        switch (s.kind) {
        case Kind::Fold: continue;
        case Kind::Check:
            if (open) line.push_back(gto::LineAction::check());
            continue;
        case Kind::Bet:
        case Kind::Raise:
        case Kind::Call: break;
        }
        // Chips from a seat that has left since: the pot cannot be rebuilt heads-up.
        if (!open) return std::nullopt;
        if (s.kind == Kind::Bet)
            line.push_back(gto::LineAction::bet(s.ratio));
        else if (s.kind == Kind::Raise)
            line.push_back(gto::LineAction::raise(s.raise_ratio));
        else
            line.push_back(gto::LineAction::call());
    }
    return line;
}

std::optional<gto::SpotRequest> build_spot_request(const Session& session) {
    const Game& game = session.game;
    // Check 1, then 2 to 6 with steps H and P.
    if (game.street != Street::Flop && game.street != Street::Turn && game.street != Street::River)
        return std::nullopt;
    std::optional<HeadsUp> h = heads_up(session);
    if (!h) return std::nullopt;

    gto::SpotRequest r;
    // S1: the hand and the whole board.
    r.hero_hand = std::move(h->hero_hand);
    r.board = board_text(game.board);
    // S2: the pot before this street's chips.
    Chips street_chips = 0;
    std::vector<Chips> committed(h->n);
    for (std::size_t i = 0; i < h->n; ++i) {
        committed[i] = game.seats[i].committed_street;
        street_chips += committed[i];
    }
    const Chips total = poker::total_pot(game);
    const std::optional<std::int32_t> pot =
        field_value(total > street_chips ? total - street_chips : 0);
    // S3: the smaller stack at the street's start.
    const std::optional<Chips> least = min_effective_stack(game, h->open, committed);
    const std::optional<std::int32_t> stack = field_value(least.value_or(0));
    if (!pot || !stack) return std::nullopt;
    r.starting_pot = *pot;
    r.effective_stack = *stack;
    // S4: the hero has nothing in, so the current bet is the whole bet faced.
    if (game.current_bet > 0)
        r.facing_bet = static_cast<double>(game.current_bet) / static_cast<double>(r.starting_pot);
    // S5
    std::tie(r.oop_range, r.ip_range) = range_texts(session, *h);
    r.rake_rate = rake_rate(session);
    r.rake_cap = static_cast<double>(session.config.rake_cap);
    r.hero_is_oop = h->oop == h->hero;
    r.min_bet = table_min_bet(game);
    return r;
}

std::optional<gto::LineRequest> build_line_request(const Session& session) {
    const Game& game = session.game;
    if (game.street != Street::Turn && game.street != Street::River) return std::nullopt;
    std::optional<HeadsUp> h = heads_up(session);
    if (!h) return std::nullopt;

    gto::LineRequest r;
    // L0: the hand, flop, turn and river.
    r.hero_hand = std::move(h->hero_hand);
    if (game.board.size() < 4) return std::nullopt;
    const std::span<const poker::Card> board = game.board;
    r.flop = board_text(board.first(3));
    r.turn = card_text(board[3]);
    if (board.size() >= 5) r.river = card_text(board[4]);
    // L1: the pot after the last preflop action, else the pot now.
    Chips flop_pot = poker::total_pot(game);
    for (auto it = game.history.rbegin(); it != game.history.rend(); ++it) {
        if (it->stage == Street::Preflop) {
            flop_pot = it->pot_after;
            break;
        }
    }
    const std::optional<std::int32_t> f = field_value(flop_pot);
    if (!f) return std::nullopt;
    // L2: each seat's chips since the flop, from the pot's growth action by action.
    std::vector<Chips> since_flop(h->n);
    Chips running = static_cast<Chips>(*f);
    for (const poker::ActionRecord& a : game.history) {
        if (a.stage == Street::Preflop) continue;
        if (a.pot_after > running && a.seat < h->n) since_flop[a.seat] += a.pot_after - running;
        running = a.pot_after;
    }
    // L3, L4: the smaller stack at the flop, at most 4.5 flop pots.
    const std::optional<Chips> least = min_effective_stack(game, h->open, since_flop);
    const std::optional<std::int32_t> e = field_value(least.value_or(0));
    if (!e) return std::nullopt;
    if (static_cast<double>(*e) / static_cast<double>(*f) > kMaxStackToPot) return std::nullopt;
    r.flop_pot = *f;
    r.effective_stack = *e;
    // L5: the two players' actions only.
    std::optional<std::vector<gto::LineAction>> line = to_line_actions(game.bet_samples, h->open);
    if (!line) return std::nullopt;
    r.line = std::move(*line);
    // L6
    std::tie(r.oop_range, r.ip_range) = range_texts(session, *h);
    r.rake_rate = rake_rate(session);
    r.rake_cap = static_cast<double>(session.config.rake_cap);
    r.hero_is_oop = h->oop == h->hero;
    r.min_bet = table_min_bet(game);
    return r;
}

} // namespace app
