/*
 * Checks the coach's text functions with tables of literal inputs and expected results, without
 * playing a hand or keeping state between tests. Grading takes advice rows, the action taken and
 * optional legal actions, and is judged by its message and ok flag. Label conversion takes the
 * same kind of row labels and turns them into concrete actions with chip amounts. The remaining
 * tests cover shortening a situation title and ranking positions and bet situations, including
 * text those functions don't recognise.
 */
#include "poker/cash/coach.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using namespace poker;

namespace {

// The situation is the same for every case, so differences in the feedback come from the rows, the
// action and the legal actions.
PreflopAdvice advice_of(std::vector<PreflopActionRow> rows) {
    PreflopAdvice a;
    a.situation = "Unopened (RFI)";
    a.actions = std::move(rows);
    return a;
}

// With a big blind of 100, the call costs 1bb and raises run from 2bb to 100bb. When can_raise is
// false the bounds stay filled in, so a result that ignores the flag would show up as a raise.
LegalActions facing_bet(bool can_raise) {
    LegalActions l;
    l.can_fold = true;
    l.can_call = true;
    l.call_amount = 100;
    l.can_raise = can_raise;
    l.min_raise_to = 200;
    l.max_raise_to = 10000;
    return l;
}

// Checking is free here, which is why labels such as "Fold" and "Overlimp" are expected to become
// a check.
LegalActions bb_option() {
    LegalActions l;
    l.can_fold = true;
    l.can_check = true;
    l.can_raise = true;
    l.min_raise_to = 200;
    l.max_raise_to = 10000;
    return l;
}

// The first row matching the action decides. If its flag is set the message is "Optimal",
// otherwise "In range" with its frequency. A fold with no row of its own gets what the rows leave
// over: 1 - (0.5 + 0.2) = 30%. With neither, the message names the flagged row, or a dash if no
// row is flagged, and ok is false.
TEST(GradePreflopDecision, MessagesAndOk) {
    const std::vector<PreflopActionRow> open = {{"Raise 2.5bb", 0.7, true}, {"Fold", 0.3, false}};
    const std::vector<PreflopActionRow> defend = {{"Call", 0.5, true}, {"3-bet", 0.2, false}};
    const std::vector<PreflopActionRow> three = {{"3-bet", 0.6, true}, {"Call", 0.4, false}};
    const std::vector<PreflopActionRow> option = {{"Check", 0.8, true},
                                                  {"Raise 3.5bb", 0.2, false}};
    // 0.625 and 0.125 are exact in binary, so the percentages are true ties at 62.5 and 12.5, and
    // both go to the even number, 62 and 12.
    const std::vector<PreflopActionRow> call_row = {{"Call (limp)", 0.625, false},
                                                    {"Raise 3bb", 0.375, true}};
    const std::vector<PreflopActionRow> half = {{"Raise 2bb", 0.125, false}, {"Jam", 0.5, true}};
    struct Case {
        std::vector<PreflopActionRow> rows;
        ActionKind kind;
        // Without legal actions a "3-bet" row doesn't match a call; with raising closed it does,
        // and being first it wins over the "Call" row.
        std::optional<LegalActions> legal;
        const char* message;
        bool ok;
    };
    const std::optional<LegalActions> none;
    // clang-format off
    const Case cases[] = {
        {open, ActionKind::Raise, facing_bet(true), "Optimal — Raise 2.5bb", true},
        {open, ActionKind::Bet, none, "Optimal — Raise 2.5bb", true},
        {open, ActionKind::Fold, facing_bet(true), "In range — 30% Fold", true},
        {open, ActionKind::Call, facing_bet(true), "GTO prefers Raise 2.5bb", false},
        {defend, ActionKind::Fold, facing_bet(true), "In range — 30% fold (the unlisted remainder)", true},
        {defend, ActionKind::Call, facing_bet(true), "Optimal — Call", true},
        {defend, ActionKind::Raise, facing_bet(true), "In range — 20% 3-bet", true},
        // Rows in order: "3-bet" becomes a call when raising is closed.
        {three, ActionKind::Call, facing_bet(false), "Optimal — 3-bet", true},
        {three, ActionKind::Call, none, "In range — 40% Call", true},
        {{}, ActionKind::Fold, none, "In range — 100% fold (the unlisted remainder)", true},
        {{}, ActionKind::Call, facing_bet(true), "GTO prefers —", false},
        {{}, ActionKind::Raise, none, "GTO prefers —", false},
        {option, ActionKind::Check, bb_option(), "Optimal — Check", true},
        {option, ActionKind::Raise, bb_option(), "In range — 20% Raise 3.5bb", true},
        // A check matches a row beginning with "Call"; 62.5% rounds to even.
        {call_row, ActionKind::Check, none, "In range — 62% Call (limp)", true},
        {half, ActionKind::Raise, none, "In range — 12% Raise 2bb", true},
        // Rows summing to 1 minus a hair: no unlisted remainder.
        {{{"Call", 0.9995, true}}, ActionKind::Fold, none, "GTO prefers Call", false},
        {{{"Call", 0.5, false}}, ActionKind::Raise, none, "GTO prefers —", false},
    };
    // clang-format on
    for (const Case& c : cases) {
        // Several rows share a message, so the trace may not single out the failing one.
        SCOPED_TRACE(c.message);
        const Feedback f = grade_preflop_decision(advice_of(c.rows), c.kind, c.legal, 100);
        EXPECT_EQ(f.message, c.message);
        EXPECT_EQ(f.ok, c.ok);
    }
}

// For a raise label, action_text throws on a minimum above the maximum; grading must still return
// ordinary feedback.
TEST(GradePreflopDecision, ReversedBoundsNeverFail) {
    LegalActions bad = facing_bet(true);
    bad.min_raise_to = 500;
    bad.max_raise_to = 400;
    const Feedback f =
        grade_preflop_decision(advice_of({{"Squeeze", 1.0, true}}), ActionKind::Call, bad, 100);
    EXPECT_EQ(f.message, "GTO prefers Squeeze");
    EXPECT_FALSE(f.ok);
}

// What the label asks for gives way to what is legal: a raise falls back to a call, then to a
// fold, and a fold becomes a check when checking is free.
TEST(ActionText, LabelsBecomeActions) {
    LegalActions capped = facing_bet(true);
    capped.max_raise_to = 300;
    LegalActions fold_only;
    fold_only.can_fold = true;
    LegalActions open = bb_option(); // nothing to call: bets
    struct Case {
        const char* label;
        LegalActions legal;
        ActionKind kind;
        // Total chips for a bet or raise, 0 for the other kinds.
        Chips to;
    };
    // clang-format off
    const Case cases[] = {
        {"Raise 2.5bb", facing_bet(true), ActionKind::Raise, 250},
        {"Raise 2.5bb", open, ActionKind::Bet, 250},
        {"5-bet jam", facing_bet(true), ActionKind::Raise, 10000},
        {"Shove", open, ActionKind::Bet, 10000},
        {"3-bet", facing_bet(true), ActionKind::Raise, 250},      // no "bb": 2.5
        {"3-bet", capped, ActionKind::Raise, 250},
        {"Raise 40bb", capped, ActionKind::Raise, 300},           // clamped to the maximum
        {"Raise 1bb", facing_bet(true), ActionKind::Raise, 200},  // clamped to the minimum
        {"Iso to 4.25bb", facing_bet(true), ActionKind::Raise, 425},
        {"Raise 2.125bb", facing_bet(true), ActionKind::Raise, 213}, // 212.5 rounds away from 0
        {"Raise 1.2.3bb", facing_bet(true), ActionKind::Raise, 250}, // not a number: 2.5
        {"Raise .bb", facing_bet(true), ActionKind::Raise, 250},
        {"Raise 3BB (vs open)", facing_bet(true), ActionKind::Raise, 300},
        {"Raise 3bb (vs limp)", facing_bet(true), ActionKind::Call, 0}, // "limp" comes first
        {"3-bet", facing_bet(false), ActionKind::Call, 0},
        {"Call", facing_bet(true), ActionKind::Call, 0},
        {"Limp", facing_bet(true), ActionKind::Call, 0},
        {"Overlimp", open, ActionKind::Check, 0},
        {"Check", open, ActionKind::Check, 0},
        {"Fold", open, ActionKind::Check, 0},
        {"Fold", facing_bet(true), ActionKind::Fold, 0},
        {"Raise 3bb", fold_only, ActionKind::Fold, 0},
        {"Check / call", facing_bet(false), ActionKind::Call, 0},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The last argument is the big blind in chips, so "4.25bb" is 4.25 × 100 = 425.
        const Action a = action_text(c.label, c.legal, 100);
        EXPECT_EQ(a.kind, c.kind);
        EXPECT_EQ(a.to, c.to);
    }
    // No amount lies between 500 and 400, so a raise label throws. A call label needs no amount
    // and still converts.
    LegalActions bad = facing_bet(true);
    bad.min_raise_to = 500;
    bad.max_raise_to = 400;
    EXPECT_THROW(action_text("Raise 3bb", bad, 100), std::invalid_argument);
    EXPECT_EQ(action_text("Call", bad, 100).kind, ActionKind::Call);
}

// The title is cut at the first space followed by a parenthesis, unless nothing would remain
// before it.
TEST(CoachTexts, RaiseActionLabel) {
    // clang-format off
    const std::pair<const char*, const char*> cases[] = {
        {"Unopened (RFI)", "Unopened"}, {"Facing a raise", "Facing a raise"},
        {" (odd)", " (odd)"}, {"", ""}, {"A (b) (c)", "A"}, {"A(b)", "A(b)"},
    };
    // clang-format on
    for (const auto& [in, out] : cases) EXPECT_EQ(raise_action_label(in), out) << in;
}

// Names must match exactly, including case and spaces; anything else gets 11, one past the big
// blind.
TEST(CoachTexts, PositionRank) {
    // clang-format off
    const std::pair<const char*, std::uint32_t> cases[] = {
        {"UTG", 0}, {"UTG+1", 1}, {"UTG+2", 2}, {"MP", 3}, {"MP+1", 4}, {"LJ", 5}, {"HJ", 6},
        {"CO", 7}, {"BTN", 8}, {"SB", 9}, {"BB", 10}, {"?", 11}, {"btn", 11}, {"BTN ", 11},
        {"", 11},
    };
    // clang-format on
    for (const auto& [name, rank] : cases) EXPECT_EQ(position_rank(name), rank) << name;
}

// The pair is the street, then the bet size, each found independently: "flop" in lower case misses
// the street (3) but still gets size 0. In the size, 3 covers both an overbet and no recognised
// size.
TEST(CoachTexts, SituationRank) {
    using R = std::pair<std::uint32_t, std::uint32_t>;
    // clang-format off
    const std::pair<const char*, R> cases[] = {
        {"River · vs ⅔–1×-pot bet", {2, 2}}, {"Preflop · open / RFI", {3, 3}},
        {"Flop · vs ≤⅓-pot bet", {0, 0}},    {"Turn · vs ⅓–⅔-pot bet", {1, 1}},
        {"Turn · vs overbet", {1, 3}},       {"Flo", {3, 3}}, {"", {3, 3}},
        {"flop · ≤⅓", {3, 0}},
    };
    // clang-format on
    for (const auto& [text, rank] : cases) EXPECT_EQ(situation_rank(text), rank) << text;
}

} // namespace
