// The compiled-in preflop charts. Each chart is one table below, written the way it reads:
// rank-minimum charts as rows of minimum low ranks per column, response tables as lists of
// class texts, first matching row wins.
#include "poker/preflop/charts.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>

namespace poker {

namespace {

// ---- Rank-minimum charts ---------------------------------------------------------------------

enum class Shape : std::uint8_t { Pair, Suited, Offsuit };
constexpr Shape P = Shape::Pair, S = Shape::Suited, O = Shape::Offsuit;
// Ranks count from 2 up to 14, the same scale rank_of_char produces, so the ace is always the high
// card and low ranks can be compared as plain numbers.
constexpr std::uint8_t T = 10, J = 11, Q = 12, K = 13, A = 14;
// Zero can serve as this marker because no real rank is below 2. It must be tested before any
// comparison with a low rank.
constexpr std::uint8_t NO = 0; // the class never plays in this column

// A class of the row's shape and high rank plays when its low rank is at least the column's
// minimum. Pairs: at or above the minimum 1.0, exactly one rank below it 0.5.
struct ChartRow {
    // Shape and high rank together select the row; a class without a row has frequency 0 in that
    // chart.
    Shape shape;
    std::uint8_t high; // unused for the pair row
    std::array<std::uint8_t, 6> min_low;
};

// clang-format off
// Columns c0 (widest) to c5 (tightest).
constexpr ChartRow kOpenChart[] = {
    //        c0  c1  c2  c3  c4  c5
    {P, 0, {  2,  2,  2,  2,  2,  3}},
    {S, A, {  2,  4,  5,  5,  7,  7}},
    {S, K, {  2,  5,  6,  7,  9,  T}},
    {S, Q, {  4,  7,  8,  9,  T,  T}},
    {S, J, {  6,  7,  8,  9,  T,  T}},
    {S, T, {  6,  7,  8,  8,  9,  9}},
    {S, 9, {  5,  6,  7,  7,  8,  8}},
    {S, 8, {  5,  6,  6,  7,  7, NO}},
    {S, 7, {  5,  5,  6,  6, NO, NO}},
    {S, 6, {  4,  5,  5, NO, NO, NO}},
    {S, 5, {  3,  4, NO, NO, NO, NO}},
    {S, 4, {  2, NO, NO, NO, NO, NO}},
    {O, A, {  2,  T,  T,  T,  T,  J}},
    {O, K, {  7,  T,  J,  J,  J,  J}},
    {O, Q, {  9,  T,  J,  J, NO, NO}},
    {O, J, {  9,  T,  T, NO, NO, NO}},
    {O, T, {  8,  9, NO, NO, NO, NO}},
    {O, 9, {  8, NO, NO, NO, NO, NO}},
};

// Columns 0 (tightest) to 5 (widest).
constexpr ChartRow kOpenerChart[] = {
    //         0   1   2   3   4   5
    {P, 0, {  5,  5,  4,  3,  2,  2}},
    {S, A, {  J,  T,  7,  2,  2,  2}},
    {S, K, {  J,  J,  9,  6,  4,  2}},
    {S, Q, {  J,  J,  T,  9,  7,  5}},
    {S, J, {  T,  T,  T,  9,  8,  7}},
    {S, T, { NO,  9,  9,  8,  7,  7}},
    {S, 9, { NO, NO,  8,  8,  7,  6}},
    {S, 8, { NO, NO,  7,  7,  6,  5}},
    {S, 7, { NO, NO, NO,  6,  6,  6}},
    {S, 6, { NO, NO, NO, NO,  5,  5}},
    {S, 5, { NO, NO, NO, NO,  4,  4}},
    {S, 4, { NO, NO, NO, NO, NO,  3}},
    {O, A, {  Q,  Q,  J,  T,  9,  9}},
    {O, K, {  Q,  Q,  J,  T,  T,  9}},
    {O, Q, { NO, NO, NO,  J,  J,  T}},
    {O, J, { NO, NO, NO, NO,  T,  T}},
    {O, T, { NO, NO, NO, NO, NO,  9}},
};
// clang-format on

template <std::size_t N>
double chart_freq(const ChartRow (&chart)[N], HandClass c, std::size_t column) {
    // Pairs are split off first, because a pair has its suited flag false and would otherwise be
    // taken for an offsuit class.
    const Shape shape = is_pair(c) ? Shape::Pair : c.suited ? Shape::Suited : Shape::Offsuit;
    for (const ChartRow& row : chart) {
        if (row.shape != shape || (shape != Shape::Pair && row.high != c.high)) continue;
        const std::uint8_t min = row.min_low[column];
        // Without this test the marker 0 would pass the next comparison for every low rank, and
        // the class would play all the time instead of never.
        if (min == NO) return 0.0;
        if (c.low >= min) return 1.0;
        // Only pairs get the half step. Example: in column 2 of kOpenerChart the pair minimum is
        // 4, so 44 plays at 1.0, 33 at 0.5 and 22 at 0.
        return shape == Shape::Pair && c.low + 1 == min ? 0.5 : 0.0;
    }
    return 0.0;
}

// ---- Class-list response tables -------------------------------------------------------------

struct ListRow {
    // Order within a row does not matter, but each text needs the higher rank first, and "s" or
    // "o" after it unless it is a pair.
    std::string_view classes; // class texts joined by ", "
    // Each pair holds the raise share, then the call share. What is left up to 1 is the fold, so
    // the two must not add up to more than 1.
    RaiseCall out_of_position;
    RaiseCall in_position;
};

// clang-format off
// (3-bet, call) against a single open.
constexpr ListRow kFacingOpen[] = {
    // classes                                   out of position  in position
    {"QQ, KK, AA, AKs, AKo, AQs",                {0.92, 0.08},    {0.92, 0.08}},
    {"TT, JJ",                                   {0.40, 0.45},    {0.55, 0.40}},
    {"KQs, AJs, ATs",                            {0.18, 0.45},    {0.30, 0.55}},
    {"AQo",                                      {0.15, 0.35},    {0.30, 0.45}},
    {"22, 33, 44, 55, 66, 77, 88, 99",           {0.08, 0.45},    {0.10, 0.70}},
    {"A5s, A4s, A3s, A2s",                       {0.30, 0.05},    {0.45, 0.10}},
    {"JTs, QJs, KJs",                            {0.06, 0.30},    {0.12, 0.62}},
    {"A6s, A7s, A8s, A9s",                       {0.05, 0.15},    {0.10, 0.45}},
    {"54s, 65s, 76s, 87s, 98s, T9s",             {0,    0.10},    {0.10, 0.45}},
    {"53s, 64s, 75s, 86s, 97s, T8s, J9s, QTs",   {0,    0.05},    {0.04, 0.30}},
    {"Q9s, K9s, KTs",                            {0,    0.10},    {0.06, 0.40}},
    {"KQo",                                      {0,    0.18},    {0.06, 0.45}},
    {"JTo, QTo, QJo, KTo, KJo, ATo, AJo",        {0,    0},       {0,    0.18}},
};

// (4-bet, call) against a 3-bet.
constexpr ListRow kFacing3Bet[] = {
    // classes            out of position  in position
    {"AA, KK, AKs",       {0.92, 0.08},    {0.92, 0.08}},
    {"QQ, AKo",           {0.55, 0.45},    {0.55, 0.45}},
    {"JJ, AQs, KQs",      {0.25, 0.70},    {0.25, 0.70}},
    {"TT, AJs, ATs",      {0.10, 0.25},    {0.10, 0.60}},
    {"99, AQo, KJs",      {0,    0.10},    {0,    0.40}},
    {"77, 88",            {0,    0},       {0,    0.20}},
};
// clang-format on

constexpr std::uint8_t rank_of_char(char ch) {
    // The place in this string plus 2 is the rank: '2' sits at 0 and gives 2, 'A' sits at 12 and
    // gives 14. Reordering the characters would shift the charts.
    constexpr std::string_view kRankChars = "23456789TJQKA";
    const auto pos = kRankChars.find(ch);
    if (pos == std::string_view::npos) throw std::invalid_argument("bad rank in chart");
    return static_cast<std::uint8_t>(pos + 2);
}

// Accepts "77", "AKs" and "AKo" and rejects "KAs" (low rank first), "AK" (no suffix) and "77s"
// (pair with a suffix). Pairs come out with the suited flag false.
constexpr HandClass class_of_text(std::string_view t) {
    const std::uint8_t high = rank_of_char(t[0]);
    const std::uint8_t low = rank_of_char(t[1]);
    const bool pair = high == low && t.size() == 2;
    const bool non_pair = high > low && t.size() == 3 && (t[2] == 's' || t[2] == 'o');
    if (!pair && !non_pair) throw std::invalid_argument("bad class in chart");
    return HandClass{non_pair && t[2] == 's', high, low};
}

struct ResponseEntry {
    RaiseCall out_of_position;
    RaiseCall in_position;
};
using ResponseTable = std::array<ResponseEntry, kNumHandClasses>;

// One entry per class; classes in no row keep (0, 0). A bad class text fails to compile.
template <std::size_t N>
constexpr ResponseTable index_by_class(const ListRow (&rows)[N]) {
    ResponseTable table{};
    std::array<bool, kNumHandClasses> seen{};
    for (const ListRow& row : rows) {
        std::string_view rest = row.classes;
        while (!rest.empty()) {
            // Cuts one class off the front. For "TT, JJ" the token is "TT" and the rest " JJ",
            // whose blank is then stripped; the last token has no comma, so substr takes the whole
            // text and the rest becomes empty, which ends the loop.
            const auto comma = rest.find(',');
            const std::string_view token = rest.substr(0, comma);
            rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 1);
            while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
            const std::size_t i = hand_class_index(class_of_text(token));
            // Keeps the earlier row when a class is listed twice, so row order decides and a later
            // duplicate is silently ignored.
            if (seen[i]) continue;
            seen[i] = true;
            table[i] = {row.out_of_position, row.in_position};
        }
    }
    return table;
}

// Built at compile time, so a query at run time is one array access with no text parsing.
constexpr ResponseTable kFacingOpenTable = index_by_class(kFacingOpen);
constexpr ResponseTable kFacing3BetTable = index_by_class(kFacing3Bet);

RaiseCall lookup(const ResponseTable& table, HandClass c, bool in_position) {
    const ResponseEntry& e = table[hand_class_index(c)];
    return in_position ? e.in_position : e.out_of_position;
}

// ---- Push/fold width curves -----------------------------------------------------------------

// clang-format off
constexpr std::array<double, 7> kCurveStacks = {2,    4,    6,    8,    10,   12,   15};
// Lower edge of the push/fold width, one value per stack in kCurveStacks. It lies below kCurveHigh
// at every stack, which makes push_fold_curve grow with the weight; new values must keep that.
constexpr std::array<double, 7> kCurveLow    = {0.55, 0.32, 0.22, 0.16, 0.13, 0.11, 0.09};
constexpr std::array<double, 7> kCurveHigh   = {0.97, 0.88, 0.76, 0.66, 0.58, 0.50, 0.42};
// clang-format on

double curve_at(const std::array<double, 7>& values, double s) {
    // Stacks outside the table take the nearest end value. The loop below relies on kCurveStacks
    // rising strictly, or the division could be by zero.
    if (s <= kCurveStacks.front()) return values.front();
    for (std::size_t i = 1; i < kCurveStacks.size(); ++i) {
        if (s <= kCurveStacks[i]) {
            // Straight line between neighbouring stacks. Example: the low curve at stack 5 lies
            // halfway between 0.32 and 0.22, so t is 0.5 and the result 0.27.
            const double t = (s - kCurveStacks[i - 1]) / (kCurveStacks[i] - kCurveStacks[i - 1]);
            return values[i - 1] + (values[i] - values[i - 1]) * t;
        }
    }
    return values.back();
}

// ---- Hand shapes used by the formulas -------------------------------------------------------

bool is_premium(HandClass c) {
    // TT and better, AK suited or not, and AQ suited. iso_raise_freq never thins these out below
    // column 0.
    if (is_pair(c)) return c.high >= T;
    return c.high == A && (c.low == K || (c.low == Q && c.suited));
}

// Hands that gain from loosening beyond the widest opener column.
bool is_speculative(HandClass c) {
    if (is_pair(c)) return false;
    const int gap = c.high - c.low;
    if (c.suited) {
        if (c.high == A) return false;
        // Two ways in for suited hands: a jack or better with a seven or better, or close ranks
        // with a seven or better on top. 86s passes with gap 2, while 64s fails on its high card.
        return (c.high >= J && c.low >= 7) || ((gap == 1 || gap == 2) && c.high >= 7);
    }
    return c.high == A || (c.high >= Q && c.low >= 8) || (c.high == K && c.low >= 4);
}

enum class Defence { Strong, Medium, Weak };

// Sorts classes into three groups for bb_defense_freq. The tests run from strong to weak, so each
// one sees only what the earlier ones left over: 98o is strong, 76o medium, 32o weak. Suited hands
// and pairs never end up weak.
Defence bb_defence_shape(HandClass c) {
    const int gap = c.high - c.low;
    if (is_pair(c)) return Defence::Strong;
    if (c.suited) return c.high >= 9 || gap <= 2 ? Defence::Strong : Defence::Medium;
    if (c.high == A || (c.high >= Q && c.low >= 9) || (gap == 1 && c.low >= 8))
        return Defence::Strong;
    if (gap == 1 && c.low >= 4 && c.low <= 7) return Defence::Medium;
    if (gap == 2 && c.low >= 6) return Defence::Medium;
    if ((c.high == K || c.high == Q) && c.low >= 6 && c.low <= 8) return Defence::Medium;
    return Defence::Weak;
}

} // namespace

// Translates the number of players still to act into a chart column: fewer players behind means a
// wider column. With nobody behind there is no one to open against, so the result is 0.
double open_chart_freq(HandClass c, std::uint32_t behind) {
    if (behind == 0) return 0.0;
    static constexpr std::array<std::size_t, 8> kColumnByBehind = {0, 0, 0, 1, 2, 3, 3, 4};
    // Eight or more players behind share the tightest column. Entry 0 of the array is never read,
    // because 0 returned earlier.
    const std::size_t column = behind < kColumnByBehind.size() ? kColumnByBehind[behind] : 5;
    return chart_freq(kOpenChart, c, column);
}

// Columns run the other way from kOpenChart: a higher number is wider here. Numbers above 5 are
// treated as 5.
double opener_range_freq(HandClass c, std::uint32_t column) {
    return chart_freq(kOpenerChart, c, std::min<std::uint32_t>(column, 5));
}

RaiseCall facing_open_freqs(HandClass c, bool in_position) {
    return lookup(kFacingOpenTable, c, in_position);
}

RaiseCall facing_3bet_freqs(HandClass c, bool in_position) {
    return lookup(kFacing3BetTable, c, in_position);
}

// Here x is a continuous column position in the opener chart. Between 0 and 5 neighbouring columns
// are blended, below 0 the tightest column is thinned, and from 5 up the widest gains a bonus.
double iso_raise_freq(HandClass c, double x) {
    // NaN fails both range tests below and would reach the conversion to an integer, which is
    // undefined for it.
    if (std::isnan(x)) throw std::invalid_argument("iso_raise_freq: column position is NaN");
    if (x <= 0.0) {
        const double f = opener_range_freq(c, 0);
        if (x >= -0.001 || is_premium(c)) return f;
        // Fades linearly to nothing at -1.5. Example: x = -0.75 halves the frequency, and -1.5 or
        // less gives 0.
        return f * std::min(1.0, std::max(0.0, x / 1.5 + 1.0));
    }
    if (x >= 5.0) {
        const double f = opener_range_freq(c, 5);
        double bonus = 0.0;
        // The bonus starts at 0.25 when x is 5, is 0.625 at 6 and reaches 1.0 at 7, where it stops
        // growing. Classes already at full frequency have nothing to gain.
        if (f < 0.999 && is_speculative(c)) bonus = std::min(x - 5.0, 2.0) * 0.5 * 0.75 + 0.25;
        return std::min(1.0, std::max(0.0, f + bonus));
    }
    const double k = std::floor(x);
    const double t = x - k;
    const auto col = static_cast<std::uint32_t>(k);
    // Example: ATo has 0 in column 2 and 1 in column 3, so x = 2.25 gives 0.25.
    return (1.0 - t) * opener_range_freq(c, col) +
           t * opener_range_freq(c, std::min<std::uint32_t>(col + 1, 5));
}

RaiseCall bb_defense_freq(HandClass c, double open_size_bb, bool multiway) {
    // Turns the open size into a value from 1 at 2 big blinds or less down to 0 at 3.6 or more;
    // 2.8 gives 0.5. Medium and weak hands call more as it rises, strong ones ignore it.
    double price = std::clamp((3.6 - std::clamp(open_size_bb, 2.0, 3.6)) / 1.6, 0.0, 1.0);
    if (multiway) price *= 0.6;
    double share = 0.0;
    switch (bb_defence_shape(c)) {
    case Defence::Strong: share = 0.88; break;
    case Defence::Medium: share = price * 0.45 + 0.45; break;
    case Defence::Weak: share = price * 0.08; break;
    }
    const double three_bet = facing_open_freqs(c, true).raise;
    // The share applies only to what the 3-bet leaves over. Example: KQo 3-bets 0.06 and is
    // strong, so it calls 0.88 * 0.94 = 0.8272 and folds the rest.
    const double call =
        std::min(std::max(1.0 - three_bet, 0.0), std::max(0.0, share * (1.0 - three_bet)));
    return {three_bet, call};
}

double push_fold_curve(double stack_bb, double weight) {
    const double s = std::clamp(stack_bb, 1.0, 18.0);
    const double low = curve_at(kCurveLow, s);
    const double high = curve_at(kCurveHigh, s);
    const double w = std::clamp(weight, 0.0, 1.0);
    // The exponent keeps the width near the low curve until the weight is large. Example: stack 10
    // and weight 0.5 give 0.13 + 0.45 * 0.218, about 0.23, well under the midpoint of 0.355.
    return std::clamp(low + (high - low) * std::pow(w, 2.2), 0.0, 1.0);
}

} // namespace poker
