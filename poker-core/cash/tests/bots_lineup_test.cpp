// The lineup tables, the weighted draws' boundaries, which draw feeds which field, and a golden
// of seeded lineups that changes only on purpose (VELDRIN_WRITE_GOLDEN=1 rewrites it).
#include "poker/cash/bots.hpp"

#include "testutil/golden.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>

namespace poker {
namespace {

// One expected table row. The rows below are filled by position, so the order of these doubles
// must match the column order of kExpectedStyles; a swapped pair would still compile.
struct StyleRow {
    Style style;
    double bet_freq, bluff_raise_freq, fold_bias, aggression, stickiness, open_size_bb,
        vs_big_raise_mult, open_looseness, limp_looseness, three_bet_mult, flat_mult,
        bb_defense_looseness;
};

// clang-format off
const StyleRow kExpectedStyles[] = {
    //             bet   bluff fold  aggr  stick open vsbig openl limpl 3bet flat  bbdef
    {Style::Nit,     0.68, 0.05, 0.62, 0.42, 0.18, 3.0, 0.55, -1.0, 0.2, 0.7, 0.55, 0.1},
    {Style::Tag,     0.62, 0.12, 0.50, 0.58, 0.22, 2.5, 1.3,   0.3, 0.4, 1.0, 0.8,  0.2},
    {Style::Lag,     0.68, 0.22, 0.40, 0.70, 0.26, 2.5, 1.9,   1.1, 0.6, 1.5, 1.3,  0.3},
    {Style::Station, 0.35, 0.04, 0.28, 0.18, 0.88, 3.0, 1.7,   0.0, 4.6, 0.3, 1.6,  0.35},
    {Style::Reg,     0.58, 0.16, 0.50, 0.55, 0.20, 2.3, 1.55,  0.6, 0.9, 1.0, 0.9,  0.2},
};
// clang-format on

// The profile of a Weak villain (every style is reachable) whose walk lands on `style`, the
// jitter at its centre.
BotProfile weak_profile_of(Style style) {
    // Steps of 0.01 are finer than the narrowest style share, the last 0.04 of the Weak walk (Reg
    // from 0.96), so the scan cannot jump over a style. The first draw of 0.0 keeps the skill at
    // Weak.
    for (double u1 = 0.0; u1 < 1.0; u1 += 0.01) {
        const BotProfile p =
            profile_from_draws(skill_weights(Difficulty::Easy), {0.0, u1, 0.5, 0.5, 0.5, 0.5});
        if (p.style == style) return p;
    }
    // ADD_FAILURE does not stop the test, so the default profile returned here lets the caller go
    // on, and its field checks can fail as well.
    ADD_FAILURE() << "style not drawn";
    return {};
}

// With the four jitter draws at 0.5 the offsets vanish and each field equals its table value.
// Fields that depend on skill rather than style are left to EverySkillColumn.
TEST(BotLineupTables, EveryStyleRow) {
    for (const StyleRow& e : kExpectedStyles) {
        const BotProfile p = weak_profile_of(e.style);
        const std::string name(style_name(e.style));
        EXPECT_DOUBLE_EQ(p.bet_freq, e.bet_freq) << name;
        EXPECT_DOUBLE_EQ(p.bluff_raise_freq, e.bluff_raise_freq) << name;
        EXPECT_DOUBLE_EQ(p.fold_bias, e.fold_bias) << name;
        EXPECT_DOUBLE_EQ(p.aggression, e.aggression) << name;
        EXPECT_DOUBLE_EQ(p.stickiness, e.stickiness) << name;
        EXPECT_DOUBLE_EQ(p.open_size_bb, e.open_size_bb) << name;
        EXPECT_DOUBLE_EQ(p.vs_big_raise_mult, e.vs_big_raise_mult) << name;
        EXPECT_DOUBLE_EQ(p.open_looseness, e.open_looseness) << name;
        EXPECT_DOUBLE_EQ(p.limp_looseness, e.limp_looseness) << name;
        EXPECT_DOUBLE_EQ(p.three_bet_mult, e.three_bet_mult) << name;
        EXPECT_DOUBLE_EQ(p.flat_mult, e.flat_mult) << name;
        EXPECT_DOUBLE_EQ(p.bb_defense_looseness, e.bb_defense_looseness) << name;
        // Compared exactly, not approximately: a drawn profile starts with no ICM pressure,
        // whatever its style.
        EXPECT_EQ(p.icm_pressure, 0.0) << name;
    }
}

TEST(BotLineupTables, EverySkillColumn) {
    struct Row {
        double u0; // Easy: Weak below 0.65, Solid below 0.93, then Elite
        Skill skill;
        double accuracy, sizing_tell, equity_realism;
    };
    // Each u0 lies well inside its skill's range, so this test checks the columns only; the exact
    // edges belong to SkillAndStyleBoundaries.
    const Row rows[] = {{0.3, Skill::Weak, 0.20, 1.7, 0.55},
                        {0.8, Skill::Solid, 0.62, 1.05, 0.85},
                        {0.95, Skill::Elite, 0.96, 0.4, 1.0}};
    for (const Row& r : rows) {
        // The style draw stays at 0.0 because the checked fields come from the skill, and the
        // centred jitter leaves accuracy at its table value.
        const BotProfile p =
            profile_from_draws(skill_weights(Difficulty::Easy), {r.u0, 0.0, 0.5, 0.5, 0.5, 0.5});
        EXPECT_EQ(p.skill, r.skill) << r.u0;
        EXPECT_DOUBLE_EQ(p.accuracy, r.accuracy) << r.u0;
        EXPECT_DOUBLE_EQ(p.sizing_tell, r.sizing_tell) << r.u0;
        EXPECT_DOUBLE_EQ(p.equity_realism, r.equity_realism) << r.u0;
    }
}

TEST(BotLineupTables, SkillAndStyleBoundaries) {
    // The running sums of the weights: Easy 0.65 / 0.93, Medium 0.40 / 0.85; the style walks
    // Weak Station 0.46, Nit 0.68, LAG 0.86, TAG 0.96, Reg; Solid TAG 0.40, LAG 0.58,
    // Reg 0.78, Nit 0.92, Station; Elite Reg 0.34, TAG 0.64, LAG 0.94, Nit (weights summing
    // to 1, so u × sum is u).
    struct Row {
        // The rows come in pairs 0.0001 either side of an edge, so moving an edge by more than
        // that flips at least one of them. For example, 0.4599 must give Station and 0.4601 Nit
        // for a Weak player.
        Difficulty difficulty;
        double u0, u1;
        Skill skill;
        Style style;
    };
    // The first eight rows hold u1 at 0.0 and walk the skill edges, so each also checks which
    // style comes first for that skill. The rest fix Medium and use u0 = 0.0, 0.5 and 0.9 to reach
    // Weak, Solid and Elite, then walk the style edges of each.
    const Row rows[] = {
        {Difficulty::Easy, 0.6499, 0.0, Skill::Weak, Style::Station},
        {Difficulty::Easy, 0.6501, 0.0, Skill::Solid, Style::Tag},
        {Difficulty::Easy, 0.9299, 0.0, Skill::Solid, Style::Tag},
        {Difficulty::Easy, 0.9301, 0.0, Skill::Elite, Style::Reg},
        {Difficulty::Medium, 0.3999, 0.0, Skill::Weak, Style::Station},
        {Difficulty::Medium, 0.4001, 0.0, Skill::Solid, Style::Tag},
        {Difficulty::Medium, 0.8499, 0.0, Skill::Solid, Style::Tag},
        {Difficulty::Medium, 0.8501, 0.0, Skill::Elite, Style::Reg},
        {Difficulty::Medium, 0.0, 0.4599, Skill::Weak, Style::Station},
        {Difficulty::Medium, 0.0, 0.4601, Skill::Weak, Style::Nit},
        {Difficulty::Medium, 0.0, 0.6799, Skill::Weak, Style::Nit},
        {Difficulty::Medium, 0.0, 0.6801, Skill::Weak, Style::Lag},
        {Difficulty::Medium, 0.0, 0.8599, Skill::Weak, Style::Lag},
        {Difficulty::Medium, 0.0, 0.8601, Skill::Weak, Style::Tag},
        {Difficulty::Medium, 0.0, 0.9599, Skill::Weak, Style::Tag},
        {Difficulty::Medium, 0.0, 0.9601, Skill::Weak, Style::Reg},
        {Difficulty::Medium, 0.5, 0.3999, Skill::Solid, Style::Tag},
        {Difficulty::Medium, 0.5, 0.4001, Skill::Solid, Style::Lag},
        {Difficulty::Medium, 0.5, 0.5799, Skill::Solid, Style::Lag},
        {Difficulty::Medium, 0.5, 0.5801, Skill::Solid, Style::Reg},
        {Difficulty::Medium, 0.5, 0.7799, Skill::Solid, Style::Reg},
        {Difficulty::Medium, 0.5, 0.7801, Skill::Solid, Style::Nit},
        {Difficulty::Medium, 0.5, 0.9199, Skill::Solid, Style::Nit},
        {Difficulty::Medium, 0.5, 0.9201, Skill::Solid, Style::Station},
        {Difficulty::Medium, 0.9, 0.3399, Skill::Elite, Style::Reg},
        {Difficulty::Medium, 0.9, 0.3401, Skill::Elite, Style::Tag},
        {Difficulty::Medium, 0.9, 0.6399, Skill::Elite, Style::Tag},
        {Difficulty::Medium, 0.9, 0.6401, Skill::Elite, Style::Lag},
        {Difficulty::Medium, 0.9, 0.9399, Skill::Elite, Style::Lag},
        {Difficulty::Medium, 0.9, 0.9401, Skill::Elite, Style::Nit},
    };
    for (const Row& r : rows) {
        const BotProfile p =
            profile_from_draws(skill_weights(r.difficulty), {r.u0, r.u1, 0.5, 0.5, 0.5, 0.5});
        // Both draws are printed because a row is identified by the pair; u0 alone repeats across
        // the style rows.
        EXPECT_EQ(p.skill, r.skill) << r.u0 << " " << r.u1;
        EXPECT_EQ(p.style, r.style) << r.u0 << " " << r.u1;
    }
}

// The jitter draws all differ, so a field fed from a neighbour's draw would show a wrong offset.
TEST(BotLineupTables, EachDrawFeedsItsOwnField) {
    // A Solid TAG (centres accuracy 0.62, aggression 0.58, bluff_raise 0.12, stickiness 0.22)
    // with four different jitter draws: accuracy ± 0.06 from u3, aggression ± 0.06 from u4,
    // bluff_raise ± 0.03 from u5, stickiness ± 0.05 from u6.
    const BotProfile p =
        profile_from_draws(skill_weights(Difficulty::Medium), {0.5, 0.1, 0.0, 0.25, 0.75, 0.9});
    // Fatal checks, because the centres used below hold only for a Solid TAG: u0 = 0.5 lies
    // between 0.40 and 0.85, and u1 = 0.1 is below 0.40.
    ASSERT_EQ(p.style, Style::Tag);
    ASSERT_EQ(p.skill, Skill::Solid);
    // A draw u moves the field by its half-range × (2u − 1): u3 = 0.0 gives −0.06, u4 = 0.25 gives
    // −0.03, u5 = 0.75 gives +0.015 and u6 = 0.9 gives 0.05 × 0.8 = +0.04.
    EXPECT_DOUBLE_EQ(p.accuracy, 0.62 - 0.06);
    EXPECT_DOUBLE_EQ(p.aggression, 0.58 - 0.03);
    EXPECT_DOUBLE_EQ(p.bluff_raise_freq, 0.12 + 0.015);
    EXPECT_DOUBLE_EQ(p.stickiness, 0.22 + 0.04);
    // The generator hands them over in that order.
    Rng rng = Rng::from_u64(21);
    // The copy must be taken before generate_profile advances the original. Six uniform draws
    // replayed in order then have to rebuild the whole profile, so reordering the draws breaks the
    // equality.
    Rng replay = rng;
    std::array<double, 6> u{};
    for (double& x : u) x = uniform_f64(replay);
    EXPECT_EQ(generate_profile(skill_weights(Difficulty::Medium), rng),
              profile_from_draws(skill_weights(Difficulty::Medium), u));
}

// Writes each seeded lineup as text, one line per profile, followed by the generator's next value.
// Any change to a weight, a table value or the order of draws can alter this text and so the
// golden.
std::string lineup_text() {
    std::ostringstream out;
    char buf[512];
    for (const auto& [seed, seats, difficulty] :
         {std::tuple{1u, 9u, Difficulty::Easy}, std::tuple{2u, 6u, Difficulty::Medium},
          std::tuple{3u, 9u, Difficulty::Hard}, std::tuple{4u, 1u, Difficulty::Hard}}) {
        // A fresh generator for each case keeps a change in one lineup from shifting the ones
        // after it.
        Rng rng = Rng::from_u64(seed);
        out << "seed " << seed << " " << difficulty_name(difficulty) << "\n";
        for (const BotProfile& p : generate_lineup(seats, difficulty, rng)) {
            // Seventeen significant digits identify a double uniquely, so even a change in the
            // last bit of a field shows in the text. The size argument keeps the write inside the
            // buffer.
            std::snprintf(buf, sizeof buf,
                          "%s %s bet %.17g bluff %.17g fold %.17g aggr %.17g stick %.17g "
                          "acc %.17g open %.17g vsbig %.17g openl %.17g limpl %.17g 3bet %.17g "
                          "flat %.17g bbdef %.17g tell %.17g real %.17g icm %.17g\n",
                          std::string(style_name(p.style)).c_str(),
                          std::string(skill_name(p.skill)).c_str(), p.bet_freq, p.bluff_raise_freq,
                          p.fold_bias, p.aggression, p.stickiness, p.accuracy, p.open_size_bb,
                          p.vs_big_raise_mult, p.open_looseness, p.limp_looseness, p.three_bet_mult,
                          p.flat_mult, p.bb_defense_looseness, p.sizing_tell, p.equity_realism,
                          p.icm_pressure);
            out << buf;
        }
        // Where the generator stands afterwards: a change in the number of draws shows.
        out << "next " << rng.next_u64() << "\n";
    }
    return out.str();
}

TEST(BotLineupTables, GoldenSeededLineups) {
    // Built once and used on both sides, so the text handed to the golden helper is exactly the
    // text being compared. The golden path is derived from __FILE__, next to this source, not from
    // the working directory.
    const std::string text = lineup_text();
    EXPECT_EQ(text, testutil::golden(std::filesystem::path(__FILE__).parent_path() / "golden" /
                                         "bot_lineups.txt",
                                     text));
}

} // namespace
} // namespace poker
