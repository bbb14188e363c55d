#include <algorithm>
#include <array>
#include <bit>
#include <stdexcept>
#include <string>
#include <vector>

#include "equity_internal.hpp"
#include "poker/engine/equity.hpp"

namespace poker {

using namespace equity_detail;

namespace {

// Suits of the high and the low card of combo k (Clubs 0, Diamonds 1, Hearts 2, Spades 3).
using SuitPair = std::array<std::uint8_t, 2>;
constexpr std::array<SuitPair, 6> kPairSuits = {{{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}}};
constexpr std::array<SuitPair, 12> kOffsuitSuits = {{{0, 1},
                                                     {0, 2},
                                                     {0, 3},
                                                     {1, 0},
                                                     {1, 2},
                                                     {1, 3},
                                                     {2, 0},
                                                     {2, 1},
                                                     {2, 3},
                                                     {3, 0},
                                                     {3, 1},
                                                     {3, 2}}};

// A class's combos as card sets, in combo order.
struct ClassCombos {
    std::array<CardBits, 12> hands{};
    std::uint32_t count = 0; // 6 pair, 4 suited, 12 offsuit

    explicit ClassCombos(HandClass c) {
        auto card = [](int suit, int rank) { return CardBits{1} << (16 * suit + rank); };
        if (c.high == c.low) {
            for (const SuitPair& s : kPairSuits)
                hands[count++] = card(s[0], c.high) | card(s[1], c.low);
        } else if (c.suited) {
            for (int s = 0; s < 4; ++s) hands[count++] = card(s, c.high) | card(s, c.low);
        } else {
            for (const SuitPair& s : kOffsuitSuits)
                hands[count++] = card(s[0], c.high) | card(s[1], c.low);
        }
    }
};

constexpr int kComboDraws = 12;

// The number of entries of an ascending list strictly below x (std::lower_bound's index), by
// a binary search without the unpredictable branch per step.
std::size_t count_below(const double* sorted, std::size_t len, double x) {
    if (len == 0) return 0;
    const double* base = sorted;
    while (len > 1) {
        const std::size_t half = len / 2;
        base += base[half - 1] < x ? half : 0;
        len -= half;
    }
    return static_cast<std::size_t>(base - sorted) + (*base < x);
}

// One opponent's sampler ready for dealing: the combos of every class, and a guide that
// narrows the binary search over the cumulative weights to the few entries of one bucket.
// Bucket of a value v: floor(v × scale), with scale = buckets / total. Rounded multiplication
// is monotonic, so an entry in a lower bucket than x is below x, and one in a higher bucket
// is above it: the entries strictly below x are those of lower buckets plus those found by
// searching x's own bucket, which gives exactly the full search's count.
class Dealer {
  public:
    explicit Dealer(const ClassSampler& sampler)
        : cumulative_(sampler.cumulative.data()), total_(sampler.total),
          random_(sampler.classes.empty() || !(sampler.total > 0)) {
        if (random_) return;
        combos_.reserve(sampler.classes.size());
        for (HandClass c : sampler.classes) combos_.emplace_back(c);
        const std::size_t buckets = 2 * sampler.classes.size();
        scale_ = static_cast<double>(buckets) / total_;
        first_.assign(buckets + 1, 0);
        // first_[b]: the number of entries in buckets below b.
        for (double c : sampler.cumulative) ++first_[bucket(c) + 1];
        for (std::size_t b = 1; b <= buckets; ++b) first_[b] += first_[b - 1];
    }

    // A hand for one opponent, or 0 when the trial ran out of cards.
    CardBits deal(CardBits live, CardBits used, Rng& rng) const {
        if (random_) return random_hand(live & ~used, rng);
        const double x = total_ * uniform_f64(rng);
        const std::size_t b = bucket(x);
        const std::uint32_t lo = first_[b], hi = first_[b + 1];
        const std::size_t index = std::min<std::size_t>(
            lo + count_below(cumulative_ + lo, hi - lo, x), combos_.size() - 1);
        const ClassCombos& combos = combos_[index];
        for (int draw = 0; draw < kComboDraws; ++draw) {
            const CardBits hand = combos.hands[uniform_below_u64(rng, combos.count)];
            if (!(hand & used)) return hand;
        }
        for (std::uint32_t k = 0; k < combos.count; ++k)
            if (!(combos.hands[k] & used)) return combos.hands[k];
        return random_hand(live & ~used, rng);
    }

  private:
    // Two random cards from those still free; 0 when fewer than two are left.
    static CardBits random_hand(CardBits free, Rng& rng) {
        if (std::popcount(free) < 2) return 0;
        return draw_cards(free, 2, rng);
    }

    // The last bucket also takes everything above it (x may equal total, and so may entries
    // past a rounding); NaN goes to bucket 0, where the search finds nothing below it.
    std::size_t bucket(double v) const {
        const double scaled = v * scale_;
        const auto last = static_cast<double>(first_.size() - 2);
        if (!(scaled >= 0)) return 0;
        return scaled >= last ? first_.size() - 2 : static_cast<std::size_t>(scaled);
    }

    const double* cumulative_;
    double total_;
    bool random_;
    double scale_ = 0;
    std::vector<ClassCombos> combos_;
    std::vector<std::uint32_t> first_; // buckets + 1 entries
};

bool valid_class(HandClass c) {
    return c.low >= 2 && c.high <= 14 && c.low <= c.high;
}

} // namespace

std::vector<ClassSampler> build_class_samplers(std::span<const ClassRange> ranges) {
    std::vector<ClassSampler> samplers;
    samplers.reserve(ranges.size());
    for (const ClassRange& range : ranges) {
        ClassSampler& sampler = samplers.emplace_back();
        for (const auto& [hand_class, weight] : range) {
            if (!(weight > 0)) continue;
            if (!valid_class(hand_class))
                throw std::invalid_argument("hand class with ranks " +
                                            std::to_string(hand_class.high) + "/" +
                                            std::to_string(hand_class.low) + " in a range");
            sampler.total += weight;
            sampler.classes.push_back(hand_class);
            sampler.cumulative.push_back(sampler.total);
        }
    }
    return samplers;
}

double equity_vs_ranges(const HoleCards& hole, std::span<const Card> board,
                        std::span<const ClassRange> ranges, std::uint32_t trials, Rng& rng) {
    if (ranges.empty()) return 1.0;
    const std::vector<ClassSampler> samplers = build_class_samplers(ranges);
    std::vector<Dealer> dealers;
    dealers.reserve(samplers.size());
    for (const ClassSampler& sampler : samplers) dealers.emplace_back(sampler);
    const CardBits known_board = bits_of(board);
    const CardBits hero = card_bits(hole[0]) | card_bits(hole[1]);
    const CardBits dead = known_board | hero;
    const CardBits live = kAllCardBits & ~dead;
    const std::uint32_t missing = missing_board_cards(board.size());
    std::vector<CardBits> hands(samplers.size());

    double sum = 0;
    std::uint32_t counted = 0;
    for (std::uint32_t t = 0; t < trials; ++t) {
        CardBits used = dead;
        bool dealt = true;
        for (std::size_t i = 0; i < dealers.size() && dealt; ++i) {
            hands[i] = dealers[i].deal(live, used, rng);
            dealt = hands[i] != 0;
            used |= hands[i];
        }
        if (!dealt) continue;
        CardBits full_board = known_board;
        if (missing > 0) {
            const CardBits free = live & ~used;
            if (static_cast<std::uint32_t>(std::popcount(free)) < missing) continue;
            full_board |= draw_cards(free, missing, rng);
        }
        sum += share_on(full_board, hero, hands);
        ++counted;
    }
    if (counted == 0) return 0.5;
    return std::clamp(sum / counted, 0.0, 1.0);
}

} // namespace poker
