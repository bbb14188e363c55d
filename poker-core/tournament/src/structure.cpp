/*
 * Turns a field size into prize shares, best place first, and holds the fixed blind schedule, from
 * which a field's level index picks the blinds and ante in force.
 */
#include "poker/tournament/field.hpp"

#include "field_internal.hpp"

#include <algorithm>
#include <cmath>

namespace poker {

std::vector<double> payout_weights(std::size_t field_size) {
    const double field = static_cast<double>(field_size);
    // About 15% of the field is paid, so 20 players give 3 places. The floor of two is applied
    // last, so even a field of 0 or 1 gets two shares.
    std::size_t places = detail::saturating_chips(std::round(0.15 * field));
    places = std::min<std::size_t>(places, field_size < 3 ? 2 : field_size);
    places = std::max<std::size_t>(places, 2);

    std::vector<double> shares(places);
    double total = 0.0;
    for (std::size_t k = 0; k < places; ++k) {
        // clang-format off
        const double raw = k == 0 ? 3.0
                         : k == 1 ? 1.9
                         : k == 2 ? 1.25
                         : std::pow(0.82, static_cast<double>(k - 2)); // place k + 1 >= 4
        // clang-format on
        shares[k] = raw;
        total += raw;
    }
    // Dividing by the sum makes the shares add up to 1, up to rounding: three places weigh 3, 1.9
    // and 1.25 of 6.15, about 0.488, 0.309 and 0.203.
    for (double& s : shares) s /= total;
    return shares;
}

const std::array<BlindLevel, kBlindLevels>& blind_structure() {
    // From level 2 on the ante is one big blind, paid by the big blind.
    // clang-format off
    static constexpr std::array<BlindLevel, kBlindLevels> kLevels = {{
        {   50,   100,     0,  1}, {   75,   150,   150,  2}, {  100,   200,   200,  3},
        {  150,   300,   300,  4}, {  200,   400,   400,  5}, {  300,   600,   600,  6},
        {  400,   800,   800,  7}, {  500,  1000,  1000,  8}, {  700,  1400,  1400,  9},
        { 1000,  2000,  2000, 10}, { 1500,  3000,  3000, 11}, { 2000,  4000,  4000, 12},
        { 3000,  6000,  6000, 13}, { 4000,  8000,  8000, 14}, { 5000, 10000, 10000, 15},
        { 7000, 14000, 14000, 16}, {10000, 20000, 20000, 17}, {15000, 30000, 30000, 18},
        {20000, 40000, 40000, 19}, {30000, 60000, 60000, 20},
    }};
    // clang-format on
    return kLevels;
}

BlindLevel current_blind_level(const FieldState& field) {
    const auto& levels = blind_structure();
    // The index counts from zero; past the end of the table it is held at the last entry, so the
    // blinds stop rising.
    return levels[std::min<std::uint64_t>(field.level_index, kBlindLevels - 1)];
}

} // namespace poker
