/*
 * Maps the table's enums to fixed display labels and folds playing styles into coarser families.
 * In each switch the last enumerator breaks to the final return, so an out-of-range value gets
 * that label too.
 */
#include "poker/cash/records.hpp"

namespace poker {

// The view points at a string literal, so callers may keep it without copying.
std::string_view style_name(Style s) {
    switch (s) {
    case Style::Nit: return "Nit";
    case Style::Tag: return "TAG";
    case Style::Lag: return "LAG";
    case Style::Station: return "Station";
    case Style::Reg: break;
    }
    return "Reg";
}

std::string_view coarse_style_name(CoarseStyle c) {
    switch (c) {
    case CoarseStyle::Tight: return "Tight";
    case CoarseStyle::Balanced: return "Balanced";
    case CoarseStyle::Aggressive: return "Aggressive";
    case CoarseStyle::Loose: break;
    }
    return "Loose";
}

std::string_view skill_name(Skill s) {
    switch (s) {
    case Skill::Weak: return "Weak";
    case Skill::Solid: return "Solid";
    case Skill::Elite: break;
    }
    return "Elite";
}

std::string_view difficulty_name(Difficulty d) {
    switch (d) {
    case Difficulty::Easy: return "Easy";
    case Difficulty::Medium: return "Medium";
    case Difficulty::Hard: break;
    }
    return "Hard";
}

// Only Tight joins two styles. The other families match one style each, so a correct Loose guess
// already implies Station.
CoarseStyle family_of_style(Style s) {
    switch (s) {
    case Style::Nit:
    case Style::Tag: return CoarseStyle::Tight;
    case Style::Lag: return CoarseStyle::Aggressive;
    case Style::Station: return CoarseStyle::Loose;
    case Style::Reg: break;
    }
    return CoarseStyle::Balanced;
}

std::string_view read_level_name(ReadLevel r) {
    switch (r) {
    case ReadLevel::None: return "None";
    case ReadLevel::Coarse: return "Coarse";
    case ReadLevel::Full: break;
    }
    return "Full";
}

} // namespace poker
