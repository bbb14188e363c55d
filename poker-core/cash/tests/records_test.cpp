/*
 * Pins the words shown for the session's vocabularies, and the size and numbering of their enums,
 * so that a changed label or a reordered enumerator shows up at once.
 */
#include "poker/cash/records.hpp"
#include "poker/preflop/drill.hpp"

#include <gtest/gtest.h>

#include <type_traits>

namespace poker {
namespace {

TEST(SessionRecords, DisplayTextsDifferFromVariantNames) {
    // The command boundary writes Tag and Lag; tables and views show TAG and LAG.
    const std::pair<Style, std::string_view> styles[] = {{Style::Nit, "Nit"},
                                                         {Style::Tag, "TAG"},
                                                         {Style::Lag, "LAG"},
                                                         {Style::Station, "Station"},
                                                         {Style::Reg, "Reg"}};
    for (const auto& [style, text] : styles) EXPECT_EQ(style_name(style), text);
    // The other vocabularies are sampled with one value each.
    EXPECT_EQ(coarse_style_name(CoarseStyle::Aggressive), "Aggressive");
    EXPECT_EQ(skill_name(Skill::Elite), "Elite");
    EXPECT_EQ(difficulty_name(Difficulty::Medium), "Medium");
    EXPECT_EQ(read_level_name(ReadLevel::Coarse), "Coarse");
    EXPECT_EQ(verdict_name(Verdict::InRange), "InRange");
}

TEST(SessionRecords, VocabulariesAreOneByteNumberedInOrder) {
    // A wider underlying type stops the build here instead of failing at run time.
    static_assert(sizeof(Style) == 1 && sizeof(CoarseStyle) == 1 && sizeof(Skill) == 1 &&
                  sizeof(Difficulty) == 1 && sizeof(ReadLevel) == 1);
    // Numbering starts at 0, so the last of five styles is 4. Inserting a value before it would
    // shift this number.
    EXPECT_EQ(static_cast<int>(Style::Reg), 4);
    EXPECT_EQ(static_cast<int>(CoarseStyle::Loose), 3);
    EXPECT_EQ(static_cast<int>(ReadLevel::Full), 2);
}

} // namespace
} // namespace poker
