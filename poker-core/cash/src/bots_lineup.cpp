/*
 * Turns uniform random draws into bot profiles and a difficulty into a table of them.
 * generate_lineup fixes the skill mix once, then generate_profile draws six numbers per seat and
 * profile_from_draws maps them to a profile without further randomness, so equal draws give equal
 * bots. The skill is drawn first because it selects the table the style is drawn from. The style
 * and skill rows are looked up by enum value, so their order has to follow the enums.
 */
#include "poker/cash/bots.hpp"

#include <algorithm>
#include <bitset>

namespace poker {

namespace {

// The copied columns of one style; the three jittered ones are centres.
struct StyleRow {
    // bluff_raise_freq, aggression and stickiness are the jittered columns. The rows below are
    // filled by position, so moving a field means moving its column too.
    double bet_freq, bluff_raise_freq, fold_bias, aggression, stickiness, open_size_bb,
        vs_big_raise_mult, open_looseness, limp_looseness, three_bet_mult, flat_mult,
        bb_defense_looseness;
};

// clang-format off
// Indexed by Style: Nit, TAG, LAG, Station, Reg.
constexpr std::array<StyleRow, kNumStyles> kStyleRows = {{
    //  bet   bluff  fold  aggr  stick open  vsbig  openl  limpl  3bet  flat  bbdef
    {0.68, 0.05, 0.62, 0.42, 0.18, 3.0, 0.55, -1.0, 0.2, 0.7, 0.55, 0.1},
    {0.62, 0.12, 0.50, 0.58, 0.22, 2.5, 1.3,   0.3, 0.4, 1.0, 0.8,  0.2},
    {0.68, 0.22, 0.40, 0.70, 0.26, 2.5, 1.9,   1.1, 0.6, 1.5, 1.3,  0.3},
    {0.35, 0.04, 0.28, 0.18, 0.88, 3.0, 1.7,   0.0, 4.6, 0.3, 1.6,  0.35},
    {0.58, 0.16, 0.50, 0.55, 0.20, 2.3, 1.55,  0.6, 0.9, 1.0, 0.9,  0.2},
}};

struct SkillRow {
    // Accuracy is jittered around its centre; the other two are copied unchanged.
    double accuracy_centre, sizing_tell, equity_realism;
};
// Indexed by Skill: Weak, Solid, Elite.
constexpr std::array<SkillRow, kNumSkills> kSkillRows = {{
    {0.20, 1.7,  0.55},
    {0.62, 1.05, 0.85},
    {0.96, 0.4,  1.0},
}};

struct StyleWeight {
    Style style;
    double weight;
};
// The walk order of the weighted style draw, per skill; Elite never draws a Station.
constexpr std::array<StyleWeight, 5> kWeakStyles = {{
    {Style::Station, 0.46}, {Style::Nit, 0.22}, {Style::Lag, 0.18}, {Style::Tag, 0.10},
    {Style::Reg, 0.04},
}};
constexpr std::array<StyleWeight, 5> kSolidStyles = {{
    {Style::Tag, 0.40}, {Style::Lag, 0.18}, {Style::Reg, 0.20}, {Style::Nit, 0.14},
    {Style::Station, 0.08},
}};
constexpr std::array<StyleWeight, 4> kEliteStyles = {{
    {Style::Reg, 0.34}, {Style::Tag, 0.30}, {Style::Lag, 0.30}, {Style::Nit, 0.06},
}};
// clang-format on

Skill draw_skill(const SkillWeights& weights, double u) {
    // Walks the cumulative weights. Medium with u = 0.5 gives s = 0.5, passes Weak (0.40), leaves
    // 0.10 and stops at Solid (0.45).
    const auto& w = weights.weights;
    double s = u * (w[0].second + w[1].second + w[2].second);
    if (w[0].second > s) return w[0].first;
    s -= w[0].second;
    return w[1].second > s ? w[1].first : w[2].first;
}

template <std::size_t N>
Style draw_style(const std::array<StyleWeight, N>& entries, double u) {
    // Scaling u by the actual sum means the weights need not add up to 1.
    double sum = 0.0;
    for (const StyleWeight& e : entries) sum += e.weight;
    double s = u * sum;
    for (const StyleWeight& e : entries) {
        // The comparison is strict, so an entry of weight 0 could not be picked even at s = 0. For
        // kWeakStyles and u = 0.5, Station's 0.46 is passed, 0.04 remains and Nit is chosen.
        if (e.weight > s) return e.style;
        s -= e.weight;
    }
    // Reached when rounding in the subtractions leaves s at or above the last weight.
    return entries.back().style;
}

Style draw_style(Skill skill, double u) {
    switch (skill) {
    case Skill::Weak: return draw_style(kWeakStyles, u);
    case Skill::Solid: return draw_style(kSolidStyles, u);
    case Skill::Elite: break;
    }
    return draw_style(kEliteStyles, u);
}

} // namespace

SkillWeights skill_weights(Difficulty d) {
    switch (d) {
    case Difficulty::Easy:
        return {{{{Skill::Weak, 0.65}, {Skill::Solid, 0.28}, {Skill::Elite, 0.07}}}};
    case Difficulty::Medium:
        return {{{{Skill::Weak, 0.40}, {Skill::Solid, 0.45}, {Skill::Elite, 0.15}}}};
    case Difficulty::Hard: break;
    }
    return {{{{Skill::Weak, 0.15}, {Skill::Solid, 0.40}, {Skill::Elite, 0.45}}}};
}

// The slots of u are skill, style, accuracy, aggression, bluff raise and stickiness. Swapping two
// of them changes the bots a given seed produces.
BotProfile profile_from_draws(const SkillWeights& weights, const std::array<double, 6>& u) {
    const Skill skill = draw_skill(weights, u[0]);
    const Style style = draw_style(skill, u[1]);
    const StyleRow& r = kStyleRows[static_cast<std::size_t>(style)];
    const SkillRow& k = kSkillRows[static_cast<std::size_t>(skill)];
    BotProfile p;
    p.bet_freq = r.bet_freq;
    p.bluff_raise_freq = std::clamp(r.bluff_raise_freq + 0.06 * (u[4] - 0.5), 0.0, 1.0);
    p.fold_bias = r.fold_bias;
    p.aggression = std::clamp(r.aggression + 0.12 * (u[3] - 0.5), 0.0, 1.0);
    p.stickiness = std::clamp(r.stickiness + 0.1 * (u[5] - 0.5), 0.0, 1.0);
    // The jitter is at most 0.06 either way. Elite's centre of 0.96 would reach 1.02, so the 0.97
    // cap cuts its upper part, while Weak stays within 0.14 to 0.26.
    p.accuracy = std::clamp(k.accuracy_centre + 0.12 * (u[2] - 0.5), 0.12, 0.97);
    p.open_size_bb = r.open_size_bb;
    p.vs_big_raise_mult = r.vs_big_raise_mult;
    p.open_looseness = r.open_looseness;
    p.limp_looseness = r.limp_looseness;
    p.three_bet_mult = r.three_bet_mult;
    p.flat_mult = r.flat_mult;
    p.bb_defense_looseness = r.bb_defense_looseness;
    p.sizing_tell = k.sizing_tell;
    p.equity_realism = k.equity_realism;
    p.icm_pressure = 0.0;
    p.style = style;
    p.skill = skill;
    return p;
}

BotProfile generate_profile(const SkillWeights& weights, Rng& rng) {
    std::array<double, 6> u{};
    // Six draws are taken whatever skill comes out, so each profile advances the generator by the
    // same number of calls.
    for (double& x : u) x = uniform_f64(rng);
    return profile_from_draws(weights, u);
}

std::size_t required_distinct_styles(std::size_t n) {
    // Four seats need 2 styles, six need 3, and eight or more need 4, which is as many as the
    // Elite table holds.
    return n <= 3 ? 1 : std::min<std::size_t>(n / 2, 4);
}

std::vector<BotProfile> generate_lineup(std::size_t n, Difficulty d, Rng& rng) {
    constexpr int kCheckedLineups = 8;
    const SkillWeights weights = skill_weights(d);
    const std::size_t required = required_distinct_styles(n);
    std::vector<BotProfile> lineup(n);
    // An empty lineup can't show the one style required, so the loop would run through to its last
    // attempt.
    if (n == 0) return lineup;
    for (int attempt = 0;; ++attempt) {
        std::bitset<kNumStyles> seen;
        // A rejected lineup is redrawn whole rather than patched seat by seat.
        for (BotProfile& p : lineup) {
            p = generate_profile(weights, rng);
            seen.set(static_cast<std::size_t>(p.style));
        }
        // Attempts 0 to 7 must pass the variety check; the ninth lineup is taken as it is, which
        // bounds the loop.
        if (attempt == kCheckedLineups || seen.count() >= required) return lineup;
    }
}

} // namespace poker
