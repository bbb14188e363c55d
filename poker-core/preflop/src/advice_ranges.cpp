// Preflop range texts for the postflop solver: "AKs:1.000,44:0.500" weighted forms and the
// plain band of the hand-score order.
#include "poker/preflop/advice.hpp"

#include "poker/engine/format.hpp"
#include "poker/preflop/charts.hpp"
#include "poker/preflop/scores.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace poker {

namespace {

constexpr double kEntryCut = 0.001;

std::optional<std::string> weighted_entry(HandClass c, double freq) {
    if (!(freq > kEntryCut)) return std::nullopt;
    return hand_class_name(c) + ":" + format_fixed(std::min(freq, 1.0), 3);
}

template <class Entry>
std::string join_entries(Entry entry) {
    std::string out;
    for (HandClass c : all_hand_classes()) {
        if (auto e = entry(c)) {
            if (!out.empty()) out += ',';
            out += *e;
        }
    }
    return out;
}

std::uint32_t combo_cutoff(double fraction) {
    if (std::isnan(fraction)) return 0;
    const double v = std::floor(std::max(fraction, 0.0) * kTotalCombos);
    constexpr double kMax = std::numeric_limits<std::uint32_t>::max();
    return v >= kMax ? std::numeric_limits<std::uint32_t>::max() : static_cast<std::uint32_t>(v);
}

} // namespace

std::uint32_t opener_column(std::uint32_t players_behind) {
    static constexpr std::uint32_t kColumn[] = {0, 5, 5, 4, 3, 2, 2, 1};
    return players_behind < 8 ? kColumn[players_behind] : 0;
}

std::optional<std::string> opener_range_entry(HandClass c, std::uint32_t column) {
    return weighted_entry(c, opener_range_freq(c, column));
}

std::optional<std::string> caller_range_entry(HandClass c, bool in_position) {
    return weighted_entry(c, facing_open_freqs(c, in_position).call);
}

std::string opener_range_text(std::uint32_t offset, std::uint32_t num_seats) {
    std::uint32_t behind;
    if (num_seats >= 3) {
        const std::uint64_t n = num_seats;
        const std::uint64_t r = (offset + n - 3) % n; // places after the first seat past the BB
        behind = static_cast<std::uint32_t>(n - 1 - r);
    } else {
        // Heads-up the button posts the small blind and has the big blind behind it, so it
        // opens widest and the big blind tightest, as the players-behind count has it.
        behind = offset % 2 == 0 ? 1 : 0;
    }
    const std::uint32_t column = opener_column(behind);
    return join_entries([column](HandClass c) { return opener_range_entry(c, column); });
}

std::string caller_range_text(bool in_position) {
    return join_entries([in_position](HandClass c) { return caller_range_entry(c, in_position); });
}

std::string band_range_text(double lo, double hi) {
    const std::uint64_t low_cut = combo_cutoff(lo), high_cut = combo_cutoff(hi);
    std::string out;
    std::uint64_t before = 0;
    for (HandClass c : hand_score_order()) {
        if (before >= high_cut) break;
        if (before >= low_cut) {
            if (!out.empty()) out += ',';
            out += hand_class_name(c);
        }
        before += class_combos(c);
    }
    return out;
}

std::string default_range_text() {
    return band_range_text(0.12, 0.52);
}

} // namespace poker
