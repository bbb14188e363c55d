/*
 * Estimates which hands each seat can hold, as a weight per hand class. preflop_range_weights
 * builds the starting range from the seat's preflop tag, position and opening size, and seat_range
 * then replays that seat's bets and calls in order, each one narrowing the range. With three or
 * more board cards, classes are ranked by their strength on that board, otherwise by the fixed
 * hand-score order. The narrowing functions scale weights down and normalise again instead of
 * removing classes. estimate_ranges and villain_range are the entry points that work on a whole
 * session or a prepared context.
 */
#include "poker/cash/ranges.hpp"

#include <algorithm>
#include <array>
#include <stdexcept>

#include "poker/engine/board.hpp"
#include "poker/preflop/charts.hpp"
#include "poker/preflop/scores.hpp"

namespace poker {

namespace {

inline constexpr std::size_t kMaxBoard = 5;
// Marks a class that has no holding left or no flop to be judged on. It must differ from every
// category evaluate_cards can return, since the sort in apply_bet_sample uses it to tell the two
// groups apart.
inline constexpr std::uint8_t kNoValue = 9;

// Place of each class (by generation index) in hand_score_order().
const std::array<std::uint8_t, kNumHandClasses>& score_ranks() {
    // Built on first use and then shared by all calls. 169 classes fit in a byte.
    static const std::array<std::uint8_t, kNumHandClasses> ranks = [] {
        std::array<std::uint8_t, kNumHandClasses> r{};
        const std::vector<HandClass> order = hand_score_order();
        for (std::size_t i = 0; i < order.size(); ++i)
            r[hand_class_index(order[i])] = static_cast<std::uint8_t>(i);
        return r;
    }();
    return ranks;
}

// A lower rank means a stronger class, so an ascending sort puts the strongest first.
std::uint8_t score_rank(HandClass c) {
    return score_ranks()[hand_class_index(c)];
}

void sort_by_score_order(ClassRange& range) {
    std::stable_sort(range.begin(), range.end(),
                     [](const WeightedClass& a, const WeightedClass& b) {
                         return score_rank(a.first) < score_rank(b.first);
                     });
}

double total_weight(const ClassRange& range) {
    double total = 0.0;
    for (const auto& [c, w] : range) total += w;
    return total;
}

void normalise(ClassRange& range) {
    const double total = total_weight(range);
    // Written as a negated test so that a NaN total is caught along with zero; the range then
    // stays unscaled.
    if (!(total > 0.0)) return;
    for (auto& entry : range) entry.second /= total;
}

// Weights after a preflop-only narrowing: the strongest classes up to keep x W stay, the rest
// are scaled by `factor`.
void narrow_preflop(ClassRange& range, double keep, double factor) {
    const double total = total_weight(range);
    if (range.empty() || !(total > 0.0)) return;
    sort_by_score_order(range);
    const double target = keep * total;
    double sum = 0.0;
    for (auto& entry : range) {
        // The sum is tested before the weight is added, so the class that crosses the target is
        // kept whole. Weights 0.5, 0.3, 0.2 with keep 0.6 leave the first two alone; at factor
        // 0.12 the third drops to 0.024, and the result is about 0.61, 0.36 and 0.03.
        if (sum < target)
            sum += entry.second;
        else
            entry.second *= factor;
    }
    normalise(range);
}

// pos counts seats from the button: 0 is the button, 1 and 2 the blinds. The blinds have few seats
// behind but act early after the flop, so they are ruled out before the test on behind.
bool in_position(std::uint32_t pos, std::uint32_t n, std::uint32_t behind) {
    if (n < 3) return pos == 0;
    if (pos == 1 || pos == 2) return false;
    return behind < 4;
}

std::uint32_t behind_from_pos(std::uint32_t pos, std::uint32_t n) {
    if (n < 3) return pos == 0 ? 1 : 0;
    // Counts the seats from pos up to the big blind at pos 2. With six seats, pos 3 has (2 + 6 -
    // 3) % 6 = 5 behind, pos 5 has 3 and the button 2.
    return static_cast<std::uint32_t>((2 + n - pos % n) % n);
}

// clang-format off
struct FourBetEntry { HandClass c; double freq; };
constexpr std::array<FourBetEntry, 11> kFourBetFreqs = {{
    {{false, 14, 14}, 0.92}, {{false, 13, 13}, 0.92}, {{true, 14, 13}, 0.92},
    {{false, 12, 12}, 0.55}, {{false, 14, 13}, 0.55},
    {{false, 11, 11}, 0.25}, {{true, 14, 12}, 0.25}, {{true, 13, 12}, 0.25},
    {{false, 10, 10}, 0.1},  {{true, 14, 11}, 0.1},  {{true, 14, 10}, 0.1},
}};
// clang-format on

double four_bet_freq(HandClass c) {
    // A class missing from the table has frequency 0 and so drops out of a 4-bettor's range
    // altogether.
    for (const FourBetEntry& e : kFourBetFreqs)
        if (e.c == c) return e.freq;
    return 0.0;
}

// Gives the share of a class's combinations that would have earned this tag. The raise and call
// tags use the same charts that describe sound play, while limps, checks and unknown tags use
// bands of the hand score.
double tag_freq(PreflopTag tag, HandClass c, std::uint32_t behind, bool ip, double open_bb) {
    const double s = hand_score_pct(c);
    switch (tag) {
    case preflop_tag::Limp: return s >= 0.12 && s < 0.52 ? 1.0 : 0.0;
    // The big blind has no seat behind, so the count is raised to 1 before the chart lookup.
    case preflop_tag::Raise1: return open_chart_freq(c, std::max<std::uint32_t>(behind, 1));
    case preflop_tag::Raise2: return facing_open_freqs(c, ip).raise;
    case preflop_tag::Raise3: return four_bet_freq(c);
    case preflop_tag::CallRaise: return facing_open_freqs(c, ip).call;
    case preflop_tag::BlindCall: {
        const RaiseCall f = bb_defense_freq(c, std::max(open_bb, 2.0), false);
        // Both shares are added, so hands the chart would sometimes raise stay in a caller's range
        // in full. The opening size is held to at least 2 for the lookup.
        return f.raise + f.call;
    }
    case preflop_tag::Check: return s < 0.1 ? 0.25 : 1.0;
    default: return s < 0.55 ? 1.0 : 0.25;
    }
}

bool bet_or_raise(BetSampleKind kind) {
    return kind == BetSampleKind::Bet || kind == BetSampleKind::Raise;
}

void narrow_as_bet(ClassRange& range, double ratio, std::span<const Card> board) {
    if (board.size() >= 3)
        apply_bet_sample(range, bet_keep_share(ratio), 0.12, 0.55, board);
    else
        range_after_bet(range, ratio);
}

void narrow_as_call(ClassRange& range, double ratio, std::span<const Card> board) {
    if (board.size() >= 3)
        apply_bet_sample(range, call_keep_share(ratio), 0.3, 0.65, board);
    else
        range_after_call(range, ratio);
}

// The board cards a sample of `street` saw: three on the flop, four on the turn, five on the
// river, never more than the board holds.
std::span<const Card> board_at(const Game& game, Street street) {
    // Relies on the numbering of Street, where the flop is 1: 1 + 2 gives three cards. A value of
    // 0 gives at most two, which sends the sample to the preflop narrowing. Later cards are cut
    // off so that an old bet is not judged by them.
    const std::size_t cards =
        std::min(game.board.size(), static_cast<std::size_t>(street) + std::size_t{2});
    return std::span<const Card>(game.board).first(cards);
}

// Holdings of a class in their fixed order: suited the four suits; offsuit and pairs the
// (high suit, low suit) pairs below.
// clang-format off
constexpr std::array<std::array<std::uint8_t, 2>, 12> kOffsuitSuits = {{
    {0, 1}, {0, 2}, {0, 3}, {1, 0}, {1, 2}, {1, 3}, {2, 0}, {2, 1}, {2, 3}, {3, 0}, {3, 1}, {3, 2},
}};
constexpr std::array<std::array<std::uint8_t, 2>, 6> kPairSuits = {{
    {0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3},
}};
constexpr std::array<std::array<std::uint8_t, 2>, 4> kSuitedSuits = {{
    {0, 0}, {1, 1}, {2, 2}, {3, 3},
}};
// clang-format on

std::span<const std::array<std::uint8_t, 2>> holding_suits(HandClass c) {
    // The order inside these tables affects results, because bot_draw_strength stops after the
    // first two holdings that the board leaves possible. Pairs are tested first, as their suited
    // flag is false.
    if (is_pair(c)) return kPairSuits;
    if (c.suited) return kSuitedSuits;
    return kOffsuitSuits;
}

// Working copy of one class for the sort in apply_bet_sample. It carries class and weight along,
// because the range is overwritten in sorted order afterwards.
struct DrawRecord {
    HandValue value;
    std::uint8_t category;
    std::uint8_t rank; // place in the hand-score order
    std::uint32_t outs;
    double weight;
    HandClass c;
};

} // namespace

// Larger bets keep a smaller top share: a ratio of 0.5 gives 0.64, 1 gives 0.43, and 2 or more
// gives 0.01, lifted to 0.12.
double bet_keep_share(double ratio) {
    return std::clamp(0.85 - 0.42 * std::clamp(ratio, 0.0, 2.0), 0.12, 0.85);
}

// Falls more gently than for a bet: 0.5 gives 0.8, 1 gives 0.65, and 2 or more gives 0.35.
double call_keep_share(double ratio) {
    return std::clamp(0.95 - 0.3 * std::clamp(ratio, 0.0, 2.0), 0.35, 0.95);
}

// Returns weights that sum to 1. The entries are in generation order, or in hand-score order after
// a trim, so callers must not rely on a fixed position for a class.
ClassRange preflop_range_weights(PreflopTag tag, std::uint32_t pos, std::uint32_t num_seats,
                                 double open_bb, double depth_bb, bool trim) {
    const std::uint32_t behind = behind_from_pos(pos, num_seats);
    const bool ip = in_position(pos, num_seats, behind);

    // Step 1: combinations times the tag's frequency, zero weights left out.
    ClassRange range;
    range.reserve(kNumHandClasses);
    for (HandClass c : all_hand_classes()) {
        const double w = class_combos(c) * tag_freq(tag, c, behind, ip, open_bb);
        if (w > 0.0) range.emplace_back(c, w);
    }

    // Step 2: a short stack keeps its strongest classes up to a share of the weight.
    const double total = total_weight(range);
    if (trim && depth_bb < 20.0 && total > 0.0) {
        sort_by_score_order(range);
        // A depth of 10 keeps half of the weight and a depth of 4 would keep 0.2 but is held at
        // 0.3. The target is above zero here, so at least one class survives the cut.
        const double target = std::clamp(depth_bb / 20.0, 0.3, 1.0) * total;
        double sum = 0.0;
        std::size_t kept = 0;
        while (kept < range.size() && sum < target) sum += range[kept++].second;
        range.resize(kept);
    }

    // Step 3: nothing left means every class at its combinations.
    if (range.empty())
        for (HandClass c : all_hand_classes()) range.emplace_back(c, class_combos(c));
    normalise(range);
    return range;
}

void range_after_bet(ClassRange& range, double ratio) {
    narrow_preflop(range, bet_keep_share(ratio), 0.12);
}

void range_after_call(ClassRange& range, double ratio) {
    narrow_preflop(range, call_keep_share(ratio), 0.3);
}

// Rates a class on the board from at most two of its concrete holdings. Empty when there is no
// flop yet or when the board blocks each holding, as with a pair when three cards of its rank are
// out.
std::optional<DrawStrength> bot_draw_strength(HandClass c, std::span<const Card> board) {
    if (board.size() < 3) return std::nullopt;
    const std::size_t nb = std::min(board.size(), kMaxBoard);
    std::array<Card, 2 + kMaxBoard> cards{};
    std::copy_n(board.begin(), nb, cards.begin() + 2);
    // The span looks into the same array, so writing a holding into the first two slots below
    // changes what is evaluated; the board part is copied only once.
    const std::span<const Card> all(cards.data(), 2 + nb);

    std::optional<DrawStrength> best;
    int evaluated = 0;
    for (const auto& suits : holding_suits(c)) {
        const Card a{static_cast<Rank>(c.high), static_cast<Suit>(suits[0])};
        const Card b{static_cast<Rank>(c.low), static_cast<Suit>(suits[1])};
        const auto on_board = [&](Card x) {
            return std::find(board.begin(), board.end(), x) != board.end();
        };
        // Blocked holdings do not count towards the two. If the board has the ace in the first
        // suit, a suited ace is judged in the next two suits.
        if (on_board(a) || on_board(b)) continue;
        cards[0] = a;
        cards[1] = b;
        const Evaluation e = evaluate_cards(all);
        const std::uint32_t outs = count_outs(all).total();
        if (!best) {
            best = DrawStrength{e.value, e.category, outs};
        } else {
            if (e.value > best->value || (e.value == best->value && e.category > best->category)) {
                best->value = e.value;
                best->category = e.category;
            }
            // The best value and the most outs are kept separately, so they may come from
            // different holdings of the class.
            best->outs = std::max(best->outs, outs);
        }
        if (++evaluated == 2) break;
    }
    return best;
}

// Reweights the range after one postflop action: the strongest classes up to keep of the weight
// stay, and the others are multiplied by draw or base. The range comes back sorted by strength on
// this board.
void apply_bet_sample(ClassRange& range, double keep, double base, double draw,
                      std::span<const Card> board) {
    const double total = total_weight(range);
    if (!(total > 0.0)) return;

    // Step 1: one record per class, on the stack (a range holds at most the 169 classes).
    std::array<DrawRecord, kNumHandClasses> records{};
    const std::size_t count = std::min(range.size(), kNumHandClasses);
    for (std::size_t i = 0; i < count; ++i) {
        const HandClass c = range[i].first;
        DrawRecord& r = records[i];
        r = DrawRecord{0, kNoValue, score_rank(c), 0, range[i].second, c};
        if (const auto s = bot_draw_strength(c, board)) {
            r.value = s->value;
            r.category = s->category;
            r.outs = s->outs;
        }
    }

    // Step 2: made hands strongest first, blocked classes last in hand-score order.
    std::stable_sort(records.begin(), records.begin() + static_cast<std::ptrdiff_t>(count),
                     [](const DrawRecord& a, const DrawRecord& b) {
                         // Classes with a value must come before blocked ones: a blocked class has
                         // value 0 and no outs, so it belongs in the reduced tail unless the kept
                         // share reaches that far.
                         const bool av = a.category != kNoValue;
                         const bool bv = b.category != kNoValue;
                         if (av != bv) return av;
                         if (av) {
                             if (a.value != b.value) return a.value > b.value;
                             return a.category > b.category;
                         }
                         return a.rank < b.rank;
                     });

    // Step 3: keep-walk, then the range in sorted order.
    const double target = keep * total;
    double sum = 0.0;
    for (std::size_t i = 0; i < count; ++i) {
        DrawRecord& r = records[i];
        if (sum < target)
            sum += r.weight;
        else
            r.weight *= r.outs >= 8 ? draw : base;
        // All records were copied before this loop, so overwriting the range in place loses
        // nothing. A weight of 0.02 beyond the target becomes 0.011 with 8 or more outs and 0.0024
        // without, using the factors for a bet.
        range[i] = {r.c, r.weight};
    }
    normalise(range);
}

// unit must be above zero, as range_context ensures. open_units is the opening raise in the same
// unit and matters only for the big blind's calling range.
ClassRange seat_range(const Game& game, std::size_t seat, std::size_t num_seats, double unit,
                      double open_units, bool trim) {
    // Guards the modulo operations below against a zero divisor.
    if (num_seats == 0) throw std::invalid_argument("range of a table without seats");
    const auto n = static_cast<std::uint32_t>(num_seats);
    const auto pos =
        static_cast<std::uint32_t>((seat + num_seats - game.button % num_seats) % num_seats);
    const PreflopTag tag =
        seat < game.preflop_tags.size() ? game.preflop_tags[seat] : preflop_tag::None;
    double depth = 0.0;
    if (seat < game.seats.size())
        depth =
            static_cast<double>(game.seats[seat].stack + game.seats[seat].committed_total) / unit;
    ClassRange range = preflop_range_weights(tag, pos, n, open_units, depth, trim);
    // The samples must be replayed in the order they happened, because each pass sorts and
    // normalises the weights left by the previous one. Checks and folds leave the range unchanged.
    for (const BetSample& sample : game.bet_samples) {
        if (sample.seat != seat) continue;
        const std::span<const Card> board = board_at(game, sample.street);
        if (bet_or_raise(sample.kind))
            narrow_as_bet(range, sample.ratio, board);
        else if (sample.kind == BetSampleKind::Call)
            narrow_as_call(range, sample.ratio, board);
    }
    return range;
}

RangeContext range_context(const Game& game, std::size_t hero_seat,
                           std::optional<PendingBet> pending) {
    // With a big blind of 100 and a straddle the unit is 200, so an opening raise to 500 counts as
    // 2.5. The same 2.5 stands in when no opening size is recorded.
    double unit = static_cast<double>(game.config.big_blind) * (game.straddle_posted ? 2.0 : 1.0);
    unit = std::max(unit, 1.0);
    const double open = game.open_size == 0 ? 2.5 : static_cast<double>(game.open_size) / unit;
    return RangeContext{game, hero_seat, game.seats.size(), unit, open, pending, false};
}

std::vector<RangeEntry> estimate_ranges(const Session& session) {
    const Game& game = session.game;
    const RangeContext ctx = range_context(game, session.hero_seat);
    std::vector<RangeEntry> out;
    // The hero's seat is included and flagged, with a range estimated from actions alone; the
    // hero's real cards are not used.
    for (const Seat& s : game.seats) {
        if (!in_hand(s)) continue;
        const ClassRange range =
            seat_range(game, s.seat, ctx.num_seats, ctx.unit, ctx.open_units, false);
        double heaviest = 0.0;
        for (const auto& entry : range) heaviest = std::max(heaviest, entry.second);
        // Scales the heaviest class to 1, so weights of 0.02 and 0.01 become 1 and 0.5. The tiny
        // floor keeps the division defined if all weights are zero.
        const double scale = std::max(heaviest, 1e-12);
        RangeEntry entry{s.seat, s.seat == session.hero_seat, {}};
        entry.range.reserve(range.size());
        for (const auto& [c, w] : range) entry.range.emplace_back(hand_class_name(c), w / scale);
        out.push_back(std::move(entry));
    }
    return out;
}

// Empty for the hero, a seat out of range, and a seat that has folded or sits out. Otherwise the
// range covers the recorded actions plus a pending bet that has not been sampled yet.
std::optional<ClassRange> villain_range(std::size_t seat, const RangeContext& context) {
    const Game& game = context.game;
    if (seat == context.hero_seat || seat >= game.seats.size()) return std::nullopt;
    const SeatStatus status = game.seats[seat].status;
    if (status == SeatStatus::Folded || status == SeatStatus::SittingOut) return std::nullopt;
    ClassRange range =
        seat_range(game, seat, context.num_seats, context.unit, context.open_units, context.trim);
    if (context.pending && context.pending->seat == seat) {
        // If this seat's bet on the current street is already among the samples, seat_range has
        // applied it, and narrowing again would count the same bet twice.
        const bool already_bet =
            std::any_of(game.bet_samples.begin(), game.bet_samples.end(), [&](const BetSample& b) {
                return b.seat == seat && b.street == game.street && bet_or_raise(b.kind);
            });
        if (!already_bet) narrow_as_bet(range, context.pending->ratio, game.board);
    }
    return range;
}

} // namespace poker
