// Booking a finished hand: the hero's result, the all-in sample, the hand record and what every
// seat was seen to do.
#include "poker/cash/coach.hpp"
#include "poker/cash/session.hpp"
#include "poker/cash/stats.hpp"
#include "poker/engine/hand_class.hpp"

#include "coach_internal.hpp"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>

namespace poker {

namespace {

// Both limits are applied by erasing from the front, so the oldest entries go first.
constexpr std::size_t kKeptHandRecords = 500;
constexpr std::size_t kKeptShownHands = 5;

std::string_view preflop_tag_label(PreflopTag tag) {
    switch (tag) {
    case preflop_tag::Limp: return "limped";
    case preflop_tag::Raise1: return "opened";
    case preflop_tag::Raise2: return "3-bet";
    case preflop_tag::Raise3: return "4-bet+";
    case preflop_tag::CallRaise: return "cold-called";
    case preflop_tag::BlindCall: return "defended BB";
    case preflop_tag::Check: return "checked BB";
    default: return "played";
    }
}

// A seat beyond the tag list reads as None, which keeps callers from indexing past its end.
PreflopTag tag_of(const Game& game, std::size_t seat) {
    return seat < game.preflop_tags.size() ? game.preflop_tags[seat] : preflop_tag::None;
}

// Copies the finished hand out of the session. The lists filled in the loop get one entry per
// seat, in the order of g.seats, so one index means the same seat in each. It must run after the
// pot is paid out, because net is taken from the final stacks.
HandRecord build_hand_record(const Session& session, bool showdown) {
    const Game& g = session.game;
    HandRecord r;
    r.hand_number = session.hand_number;
    r.button = g.button;
    r.hero_seat = session.hero_seat;
    r.small_blind = g.config.small_blind;
    r.big_blind = g.config.big_blind;
    r.ante = g.config.ante;
    r.straddle = g.config.straddle;
    r.rake_bps = g.config.rake_bps;
    r.rake_cap = g.config.rake_cap;
    r.stacks = session.hand_start_stacks;
    r.board = g.board;
    r.actions = g.history;
    for (std::size_t i = 0; i < g.seats.size(); ++i) {
        const Seat& seat = g.seats[i];
        const bool hero = seat.seat == session.hero_seat;
        r.holes.push_back(seat.hole);
        // The hero's cards count as shown in each record, an opponent's only if still in the hand
        // at a showdown. holes keeps the cards either way, so readers must check this flag before
        // displaying them.
        r.shown.push_back(hero || (showdown && in_hand(seat)));
        // A seat without a recorded starting stack falls back to its current one and books a net
        // of 0. r.stacks has to be filled before this loop.
        const Chips start = i < r.stacks.size() ? r.stacks[i] : seat.stack;
        // Both sides are made signed first because a loss is negative: ending with 800 after
        // starting with 1000 gives -200.
        r.net.push_back(static_cast<std::int64_t>(seat.stack) - static_cast<std::int64_t>(start));
        // The empty style for the hero, or for a seat without a profile, keeps the list aligned
        // with the other per-seat lists.
        if (hero || seat.seat >= session.profiles.size())
            r.styles.emplace_back();
        else
            r.styles.emplace_back(style_name(session.profiles[seat.seat].style));
    }
    for (const DecisionRecord& d : session.stats.recent)
        if (d.hand_number == session.hand_number) r.decisions.push_back(d);
    return r;
}

void observe_seat(ObservedStats& o, const Game& game, const Seat& seat, bool showdown, bool hero) {
    o.hands_dealt += 1;
    const PreflopTag tag = tag_of(game, seat.seat);
    // These range tests rely on the numeric order of the preflop_tag constants: a new constant
    // placed inside a range is counted with it. A 3-bet raises vpip, pfr and threebets together.
    if (tag >= preflop_tag::Limp && tag <= preflop_tag::BlindCall) o.vpip += 1;
    if (tag >= preflop_tag::Raise1 && tag <= preflop_tag::Raise3) o.pfr += 1;
    if (tag == preflop_tag::Raise2) o.threebets += 1;
    for (const BetSample& b : game.bet_samples) {
        if (b.seat != seat.seat) continue;
        switch (b.kind) {
        case BetSampleKind::Bet:
        case BetSampleKind::Raise: o.postflop_aggr += 1; break;
        case BetSampleKind::Call: o.postflop_calls += 1; break;
        case BetSampleKind::Fold: o.folds_to_bet += 1; break;
        case BetSampleKind::Check: break;
        }
    }
    if (!showdown || !in_hand(seat)) return;
    o.showdowns += 1;
    // The hero's showdown is counted above, but the hero's hand is not added to the list of shown
    // hands.
    if (hero || !seat.hole) return;
    const HoleCards& h = *seat.hole;
    o.shown_hands.push_back(hand_class_name(hand_class_of(h[0], h[1])) + " · " +
                            std::string(preflop_tag_label(tag)));
    // The check follows each push, so a full list loses just one entry: the sixth hand goes in and
    // the first goes out.
    if (o.shown_hands.size() > kKeptShownHands)
        o.shown_hands.erase(o.shown_hands.begin(),
                            o.shown_hands.end() - static_cast<std::ptrdiff_t>(kKeptShownHands));
}

} // namespace

// Does nothing until the hand is complete, and nothing on a second call for the same hand, so
// results and counts cannot be booked twice. hand_recorded has to be cleared when a new hand
// starts, or that hand will not be booked.
void record_finished_hand(Session& session) {
    if (session.hand_recorded || session.game.street != Street::Complete) return;
    const Game& g = session.game;
    const bool hero_seated = session.hero_seat < g.seats.size();

    // The hero's result.
    if (hero_seated) {
        const auto net = static_cast<std::int64_t>(g.seats[session.hero_seat].stack) -
                         static_cast<std::int64_t>(session.hero_hand_start_stack);
        record_hand_result(session.stats, net, session.villain_style, session.villain_skill,
                           hero_position_name(g, session.hero_seat));
    }

    // The all-in sample.
    if (const auto snapshot = std::exchange(session.allin_snapshot, std::nullopt)) {
        // The exchange has already emptied the session's snapshot, so one all-in yields one
        // sample. An unseated hero is booked with a stack of 0.
        const Chips stack = hero_seated ? g.seats[session.hero_seat].stack : 0;
        book_allin_sample(session.allin, *snapshot, stack, session.rng);
    }

    // The hand record.
    const bool showdown = live_seats(g).size() >= 2;
    // Two or more live seats at the end mean a showdown. A hand won by folds leaves one, and then
    // no opponent's cards are marked as shown.
    session.hand_records.push_back(build_hand_record(session, showdown));
    auto& records = session.hand_records;
    if (records.size() > kKeptHandRecords)
        records.erase(records.begin(),
                      records.end() - static_cast<std::ptrdiff_t>(kKeptHandRecords));

    // What every seat dealt in was seen to do.
    for (const Seat& seat : g.seats) {
        const std::size_t s = seat.seat;
        // A starting stack of 0 means the seat was not dealt in, so its hands_dealt must not grow.
        // The size tests come first because they guard the index.
        if (s >= session.observed.size() || s >= session.hand_start_stacks.size() ||
            session.hand_start_stacks[s] == 0)
            continue;
        observe_seat(session.observed[s], g, seat, showdown, s == session.hero_seat);
    }
    session.hand_recorded = true;
}

} // namespace poker
