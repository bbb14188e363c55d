/*
 * Pins the preflop advice to exact rows, situation texts and notes. The first tests ask for advice
 * by hand and spot; the later ones pass such an advice, or one built by hand, through the
 * adjustments for raise size, stack depth, ICM and straddles. expect_rows compares the mixes in
 * order, so a change in sorting fails as surely as a change in frequency. Many expected numbers
 * are products of a base mix and a shift, so changing a base chart also moves the adjusted
 * results.
 */
#include "poker/preflop/advice.hpp"

#include "testutil/case_names.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

using namespace poker;

namespace {

// One expected action. A list of these is compared position by position, so it must be written in
// the order the advice returns.
struct Row {
    std::string label;
    double freq;
    bool primary;
};

// The trace names the hand and situation, since one test often calls this many times.
void expect_rows(const PreflopAdvice& a, const std::vector<Row>& want) {
    SCOPED_TRACE(a.hand + " / " + a.situation);
    // A wrong count ends this helper before the loop can index past the shorter list. The calling
    // test carries on with its next check.
    ASSERT_EQ(a.actions.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(a.actions[i].label, want[i].label) << "row " << i;
        // The mixes come from chains of products and differences, so they are compared within a
        // small tolerance.
        EXPECT_NEAR(a.actions[i].freq, want[i].freq, 1e-9) << "row " << i;
        EXPECT_EQ(a.actions[i].primary, want[i].primary) << "row " << i;
    }
}

HandClass cls(std::string_view name) {
    return hand_class_from_name(name);
}

// Builds an advice by hand to test a rule on a mix no chart needs to supply. The position is
// fixed, and the short default note makes appended text easy to see.
PreflopAdvice make(std::string hand, std::string situation, std::vector<PreflopActionRow> rows,
                   std::string note = "N.") {
    return PreflopAdvice{std::move(hand), "CO", std::move(situation), std::move(rows),
                         std::move(note)};
}

} // namespace

// ---- Row builder -------------------------------------------------------------------------------

TEST(ActionRows, SortStablePrimaryFirstAndCut) {
    // At equal frequency the input order decides, so 3-bet stays ahead of Call and becomes
    // primary. The row at 0 is dropped.
    auto rows = sorted_action_rows({{"3-bet", 0.5}, {"Call", 0.5}, {"Fold", 0.0}});
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].label, "3-bet");
    EXPECT_TRUE(rows[0].primary);
    EXPECT_EQ(rows[1].label, "Call");
    EXPECT_FALSE(rows[1].primary);

    // A frequency of exactly 0.001 is cut as well. The remaining rows are sorted from high to low,
    // which moves 3-bet from last to first.
    rows = sorted_action_rows({{"Fold", 0.2}, {"Call", 0.001}, {"3-bet", 0.799}});
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].label, "3-bet");
    EXPECT_EQ(rows[1].label, "Fold");

    // A top row inside the cut leaves no primary at all.
    EXPECT_TRUE(action_rows_by_freq({{"Fold", 0.0005}, {"Call", 0.0}}).empty());
    // A NaN has no place in an ordering, so it must be refused before the sort.
    EXPECT_THROW(sorted_action_rows({{"Call", std::nan("")}, {"Fold", 0.5}}),
                 std::invalid_argument);
}

// ---- Unopened, limped and blind spots ---------------------------------------------------------

TEST(AdviseUnopened, ChartRowsAndNotes) {
    // The third argument is the number of players behind and the fourth the open size that appears
    // in the label. A pure raise yields a single row, as the zero fold is cut.
    auto a = advise_unopened(cls("AA"), "CO", 3, 2.5);
    EXPECT_EQ(a.hand, "AA");
    EXPECT_EQ(a.position, "CO");
    EXPECT_EQ(a.situation, "Unopened (RFI)");
    expect_rows(a, {{"Raise 2.5bb", 1.0, true}});
    EXPECT_EQ(a.note, "Standard open from CO.");

    // Rows keep Raise, Fold order even at equal frequency.
    a = advise_unopened(cls("22"), "UTG", 9, 2.0);
    expect_rows(a, {{"Raise 2.0bb", 0.5, true}, {"Fold", 0.5, false}});
    EXPECT_EQ(a.note, "Borderline at UTG: raise 50% / fold 50%.");

    // With nobody behind there is nothing to open into, so even AA comes back as a fold.
    for (auto name : {"AA", "72o", "KQs"}) {
        a = advise_unopened(cls(name), "BB", 0, 3.0);
        expect_rows(a, {{"Fold", 1.0, true}});
        EXPECT_EQ(a.note, "Below the BB opening range — fold.");
    }

    a = advise_unopened(cls("K2s"), "HJ", 4, 2.2);
    expect_rows(a, {{"Fold", 1.0, true}});
    EXPECT_EQ(a.note, "Below the HJ opening range — fold.");
}

TEST(AdviseIso, SituationsLabelsAndNotes) {
    // The last argument counts the limpers, and the size grows with it: one limper gives 4bb
    // further down, three give 6bb here, in line with 3 plus the number of limpers.
    auto a = advise_iso(cls("AA"), "BTN", 2, 3);
    EXPECT_EQ(a.situation, "Facing 3 limpers");
    expect_rows(a, {{"Iso-raise 6bb", 1.0, true}});
    EXPECT_EQ(a.note, "Iso-raise for value to isolate the limp and play in position; size up "
                      "(~6bb) to charge the dead money.");

    a = advise_iso(cls("AA"), "CO", 3, 1);
    EXPECT_EQ(a.situation, "Facing a limp");
    expect_rows(a, {{"Iso-raise 4bb", 1.0, true}});

    // 65s from four behind: no iso (column 2.3), wide = 0.3 at column 3.3, over-limp 0.165.
    a = advise_iso(cls("65s"), "HJ", 4, 1);
    expect_rows(a, {{"Fold", 0.835, true}, {"Over-limp", 0.165, false}});
    EXPECT_EQ(a.note, "Marginal: iso your value, over-limp suited speculatives that flop big "
                      "cheaply multiway, fold the rest.");

    // A hand with no raise and no over-limp gets a different note from the marginal one above.
    a = advise_iso(cls("72o"), "UTG", 8, 2);
    EXPECT_EQ(a.situation, "Facing 2 limpers");
    expect_rows(a, {{"Fold", 1.0, true}});
    EXPECT_EQ(a.note, "Below the iso range with limpers in — fold; don't bloat a multiway pot out "
                      "of position.");
}

TEST(AdviseBbOption, LimperCountsAndNotes) {
    // No bet is faced here, so the unused frequency goes to Check rather than Fold.
    auto a = advise_bb_option(cls("72o"), 0);
    EXPECT_EQ(a.position, "BB");
    EXPECT_EQ(a.situation, "BB option");
    expect_rows(a, {{"Check", 1.0, true}});
    EXPECT_EQ(a.note, "Checked to you in the BB — take the free flop, or raise your strong hands "
                      "for value.");

    // Without limpers the note is the same for the strongest and the weakest hand; with limpers it
    // depends on whether the hand raises.
    a = advise_bb_option(cls("AA"), 0);
    expect_rows(a, {{"Raise 4bb", 1.0, true}});
    EXPECT_EQ(a.note, "Checked to you in the BB — take the free flop, or raise your strong hands "
                      "for value.");

    // The raise grows from 4bb without limpers to 6bb against two, one big blind for each.
    a = advise_bb_option(cls("AA"), 2);
    EXPECT_EQ(a.situation, "BB option vs limpers");
    expect_rows(a, {{"Raise 6bb", 1.0, true}});
    EXPECT_EQ(a.note, "Punish the limp(ers): raise (~6bb) for value and initiative; you close the "
                      "action OOP, so keep it value-weighted.");

    a = advise_bb_option(cls("72o"), 1);
    expect_rows(a, {{"Check", 1.0, true}});
    EXPECT_EQ(a.note, "Mostly check and take the free flop; raise only your value hands that want "
                      "a bigger pot OOP.");
}

// Runs one hand of several shapes through the button's flatting mix. The rows of a hand add up to
// 1, and a fold of zero is missing from the list, as with AKo.
TEST(AdviseClosingButton, FlatShareByShape) {
    struct Case {
        const char* hand;
        std::vector<Row> rows;
    };
    const std::vector<Case> cases = {
        {"76s", {{"Call", 0.78, true}, {"Fold", 0.12, false}, {"3-bet", 0.10, false}}},
        {"55", {{"Call", 0.82, true}, {"3-bet", 0.10, false}, {"Fold", 0.08, false}}},
        {"A8s", {{"Call", 0.68, true}, {"Fold", 0.22, false}, {"3-bet", 0.10, false}}},
        {"KJs", {{"Call", 0.72, true}, {"Fold", 0.16, false}, {"3-bet", 0.12, false}}},
        {"QJs", {{"Call", 0.72, true}, {"Fold", 0.16, false}, {"3-bet", 0.12, false}}},
        // 1 − 0.45 − 0.10 comes out a hair above 0.45, so Fold sorts first.
        {"A5s", {{"Fold", 0.45, true}, {"3-bet", 0.45, false}, {"Call", 0.10, false}}},
        {"AKo", {{"3-bet", 0.92, true}, {"Call", 0.08, false}}},
        {"KQo", {{"Fold", 0.49, true}, {"Call", 0.45, false}, {"3-bet", 0.06, false}}},
        {"43s", {{"Fold", 1.0, true}}},
    };
    for (const auto& c : cases) {
        // The note belongs to the spot and not to the hand: even 43s, a pure fold, gets it.
        auto a = advise_closing_button(cls(c.hand), "BTN");
        EXPECT_EQ(a.situation, "Facing a raise");
        expect_rows(a, c.rows);
        EXPECT_EQ(a.note, "Closing in position on the button — flat speculative hands WIDE (suited "
                          "connectors/gappers, small pairs, suited aces) to realize equity with "
                          "position; 3-bet your value + bluffs.");
    }
}

// ---- Raised pots -------------------------------------------------------------------------------

TEST(AdviseRaises, RowsSituationsAndNotes) {
    // The last argument says whether the hero is in position. JJ shows its effect: 3-bet 0.55 and
    // call 0.40 here with true, against 0.40 and 0.45 with false in the short-stack tests.
    auto a = advise_facing_raise(cls("72o"), "HJ", false);
    EXPECT_EQ(a.situation, "Facing a raise");
    expect_rows(a, {{"Fold", 1.0, true}});
    EXPECT_EQ(a.note, "3-bet your value (incl. AKo) + suited-wheel bluffs; flat pairs/suited "
                      "Broadways IP; fold the rest.");

    a = advise_facing_raise(cls("JJ"), "CO", true);
    expect_rows(a, {{"3-bet", 0.55, true}, {"Call", 0.40, false}, {"Fold", 0.05, false}});

    // The last argument counts the callers. A second caller halves the call from 0.054 to 0.027,
    // and the fold takes the difference, going from 0.866 to 0.893.
    a = advise_squeeze(cls("77"), "BTN", false, 1);
    EXPECT_EQ(a.situation, "Squeeze spot (raise + 1 caller)");
    expect_rows(a, {{"Fold", 0.866, true}, {"Squeeze 3-bet", 0.08, false}, {"Call", 0.054, false}});
    EXPECT_EQ(a.note, "Multiway: flatting collapses — squeeze your value + suited-wheel bluffs "
                      "(incl. AKo), or fold.");
    a = advise_squeeze(cls("77"), "BTN", false, 2);
    EXPECT_EQ(a.situation, "Squeeze spot (raise + 2 callers)");
    expect_rows(a, {{"Fold", 0.893, true}, {"Squeeze 3-bet", 0.08, false}, {"Call", 0.027, false}});
    // In position the same hand calls far more often, 0.245 instead of 0.054, yet folding stays
    // primary.
    a = advise_squeeze(cls("77"), "BTN", true, 1);
    expect_rows(a, {{"Fold", 0.655, true}, {"Call", 0.245, false}, {"Squeeze 3-bet", 0.10, false}});

    // The two rows add up to 1, so there is no fold row.
    a = advise_vs_3bet(cls("QQ"), "CO", false);
    EXPECT_EQ(a.situation, "Facing a 3-bet");
    expect_rows(a, {{"4-bet", 0.55, true}, {"Call", 0.45, false}});
    EXPECT_EQ(a.note, "3-bet pot: 4-bet your value (QQ+/AK), call the strong tier, fold the rest.");

    // Out of position QQ jams more and calls less than in position: 0.58 and 0.30, against 0.45
    // and 0.55. The note changes with the position too.
    a = advise_vs_4bet(cls("QQ"), "UTG", false);
    EXPECT_EQ(a.situation, "Facing a 4-bet");
    expect_rows(a, {{"5-bet jam", 0.58, true}, {"Call", 0.30, false}, {"Fold", 0.12, false}});
    EXPECT_EQ(a.note, "4-bet pot OOP: tighter — jam your value (flat less out of position), fold "
                      "the marginal tier.");
    a = advise_vs_4bet(cls("QQ"), "UTG", true);
    expect_rows(a, {{"Call", 0.55, true}, {"5-bet jam", 0.45, false}});
    EXPECT_EQ(a.note, "4-bet pot: only the very top — jam AA/KK/AKs, call QQ/AK, fold the rest.");
    a = advise_vs_4bet(cls("TT"), "UTG", true);
    expect_rows(a, {{"Fold", 0.75, true}, {"Call", 0.25, false}});

    // No raise is left against a jam, so the answers are reduced to calling and folding.
    a = advise_vs_5bet_jam(cls("AA"), "CO");
    EXPECT_EQ(a.situation, "Facing a 5-bet");
    expect_rows(a, {{"Call all-in", 1.0, true}});
    EXPECT_EQ(a.note, "5-bet jam in your face: no more raising — call only AA/KK/QQ/AK, fold "
                      "everything else.");
    expect_rows(advise_vs_5bet_jam(cls("72o"), "CO"), {{"Fold", 1.0, true}});
    // The calling share drops quickly below AA: 0.97 for KK and 0.62 for AKs, with the rest going
    // to a fold.
    expect_rows(advise_vs_5bet_jam(cls("KK"), "CO"),
                {{"Call all-in", 0.97, true}, {"Fold", 0.03, false}});
    expect_rows(advise_vs_5bet_jam(cls("AKs"), "CO"),
                {{"Call all-in", 0.62, true}, {"Fold", 0.38, false}});
}

TEST(AdviseBbDefense, PriceAndMultiway) {
    // The second argument is the size of the open and the third marks a multiway pot. This cheap
    // heads-up case is the base for the two variations below.
    auto a = advise_bb_defense(cls("84s"), 2.0, false);
    EXPECT_EQ(a.position, "BB");
    EXPECT_EQ(a.situation, "Facing a raise");
    expect_rows(a, {{"Call", 0.9, true}, {"Fold", 0.1, false}});
    EXPECT_EQ(a.note, "BB defense: you close the action with a price — defend WIDE (suited, pairs, "
                      "aces, offsuit connectors), 3-bet your value + bluffs; fold only true junk.");
    // Doubling the price from 2 to 4 halves the call from 0.9 to 0.45, which makes folding
    // primary.
    expect_rows(advise_bb_defense(cls("84s"), 4.0, false),
                {{"Fold", 0.55, true}, {"Call", 0.45, false}});
    // A multiway pot keeps 0.8 of the call: 0.9 × 0.8 = 0.72.
    expect_rows(advise_bb_defense(cls("84s"), 2.0, true),
                {{"Call", 0.72, true}, {"Fold", 0.28, false}});
}

// ---- Action categories -------------------------------------------------------------------------

TEST(ActionCategory, Labels) {
    // Matching ignores letter case and works on more than a bare substring: "Recall" is not a call
    // and "Checked" is not a check. A label that fits nothing, the empty one included, counts as a
    // fold.
    const std::pair<const char*, const char*> cases[] = {
        {"Iso-raise 4bb", "raise"},
        {"3-bet", "raise"},
        {"5-bet jam", "raise"},
        {"Squeeze 3-bet", "raise"},
        {"Raise 2.5bb", "raise"},
        {"BET", "raise"},
        {"Re-Raise", "raise"},
        {"3-bet jam", "raise"},
        {"4-bet to 22bb", "raise"},
        {"Call", "call"},
        {"Call all-in", "call"},
        {"Over-limp", "call"},
        {"Limp", "call"},
        {"Check", "check"},
        {"CHECK", "check"},
        {"Checked", "fold"},
        {"Fold", "fold"},
        {"", "fold"},
        {"Recall", "fold"},
        {"\xE2\x84\xAA"
         "ISO",
         "raise"},
        {"CHEC\xE2\x84\xAA", "check"},
    };
    for (const auto& [label, cat] : cases) EXPECT_EQ(action_category(label), cat) << label;
}

TEST(CategoryFrequencies, RemainderAndScaling) {
    // Flattens the result to pairs, so that names, frequencies and their order can be compared in
    // one go.
    auto freqs = [](const PreflopAdvice& a) {
        std::vector<std::pair<std::string, double>> out;
        for (const auto& c : category_frequencies(a)) out.emplace_back(c.category, c.freq);
        return out;
    };
    using V = std::vector<std::pair<std::string, double>>;
    // The result has four entries in a fixed order, fold, check, call, raise, including those at
    // zero. With no rows at all the whole frequency is a fold.
    EXPECT_EQ(freqs(make("AA", "X", {})),
              (V{{"fold", 1}, {"check", 0}, {"call", 0}, {"raise", 0}}));
    EXPECT_EQ(freqs(make("22", "X", {{"Raise 2.0bb", 0.5, true}, {"Fold", 0.5, false}})),
              (V{{"fold", 0.5}, {"check", 0}, {"call", 0}, {"raise", 0.5}}));

    // The listed rows add up to 1.02, so each category is divided by that sum. The two raising
    // labels are merged first: 0.51 + 0.2 = 0.71.
    auto f = category_frequencies(
        make("AA", "X", {{"3-bet", 0.51, true}, {"Squeeze", 0.2, false}, {"Call", 0.31, false}}));
    EXPECT_NEAR(f[2].freq, 0.31 / 1.02, 1e-12);
    EXPECT_NEAR(f[3].freq, 0.71 / 1.02, 1e-12);
    EXPECT_NEAR(f[0].freq + f[1].freq + f[2].freq + f[3].freq, 1.0, 1e-12);

    // Rows that add up to less than 1 are not scaled up; the missing 0.3 counts as a fold.
    f = category_frequencies(make("AA", "X", {{"Raise 2.5bb", 0.7, true}}));
    EXPECT_NEAR(f[0].freq, 0.3, 1e-12);
}

// ---- Adjustments -------------------------------------------------------------------------------

TEST(AddSizeNote, SizesBySituation) {
    // The arguments after the advice are the bet faced, whether the hero is in position, the
    // callers and the stack. The size goes into the raise label and the note, while the
    // frequencies stay as they were.
    auto a = add_size_note(advise_facing_raise(cls("JJ"), "BTN", true), 2.5, true, 0, 100);
    expect_rows(a, {{"3-bet to 8bb", 0.55, true}, {"Call", 0.40, false}, {"Fold", 0.05, false}});
    EXPECT_TRUE(a.note.ends_with(" Size ~8bb.")) << a.note;

    // At 25bb and below a 2bb open is raised to 6bb, where the deep multiplier of 4 would give 8.
    // The value 25 itself belongs to the shallow side.
    for (double stack : {25.0, 20.0}) {
        a = add_size_note(advise_facing_raise(cls("AA"), "UTG", false), 2.0, false, 0, stack);
        EXPECT_EQ(a.actions[0].label, "3-bet to 6bb");
    }
    // Deep out of position the multiplier is 4: 2.5 × 4 = 10.
    a = add_size_note(advise_facing_raise(cls("AA"), "UTG", false), 2.5, false, 0, 60);
    EXPECT_EQ(a.actions[0].label, "3-bet to 10bb");

    // Here the bet faced is the 3-bet of 9bb, not the open, and the raise label becomes a sized
    // 4-bet. The Call row gets no size.
    a = add_size_note(advise_vs_3bet(cls("QQ"), "CO", true), 9, true, 0, 100);
    EXPECT_EQ(a.actions[0].label, "4-bet to 20bb");
    EXPECT_EQ(a.actions[1].label, "Call");
    EXPECT_TRUE(a.note.ends_with(" Size ~20bb.")) << a.note;

    // Squeeze: max(8, 5) + one caller × 2.5 = 10.5, rounded half away from zero.
    a = add_size_note(advise_squeeze(cls("AA"), "BTN", true, 1), 2.5, true, 1, 100);
    EXPECT_EQ(a.actions[0].label, "Squeeze 3-bet to 11bb");
    EXPECT_TRUE(a.note.ends_with(" Size ~11bb.")) << a.note;

    // A 5-bet jam, an open that already names its size and an all-in call need no size, so the
    // whole advice, note included, must come back equal.
    for (auto adv : {advise_vs_4bet(cls("AA"), "CO", true),
                     advise_unopened(cls("AA"), "CO", 3, 2.5), advise_vs_5bet_jam(cls("AA"), "CO")})
        EXPECT_EQ(add_size_note(adv, 2.5, true, 0, 100), adv);

    // A label already sized is left alone.
    a = add_size_note(advise_facing_raise(cls("JJ"), "BTN", true), 2.5, true, 0, 100);
    // The second call passes a larger bet of 3bb, so a label that was sized again would be
    // noticed.
    a = add_size_note(a, 3.0, true, 0, 100);
    EXPECT_EQ(a.actions[0].label, "3-bet to 8bb");
}

TEST(AdviseShortStack, DepthBoundariesAndRewrites) {
    // The base mix for the depth limits below. The arguments after the advice are the stack, the
    // bubble factor, antes, steal seat and whether the hero is the big blind.
    const auto jj = advise_facing_raise(cls("JJ"), "CO", false); // 3-bet .40, call .45, fold .15
    const std::string n = jj.note;

    // Reshove below 25 bb, the mid-stack mix from 25 up to 40, untouched from 40.
    auto a = advise_short_stack(jj, 24.9, 1.0, false, true, false);
    // The band is chosen from the exact stack, but the text rounds it: 24.9 is still reshove depth
    // though it reads 25bb.
    EXPECT_EQ(a.situation, "Facing a raise · Reshove 25bb");
    // Flatting disappears: 0.8 of the 0.45 call joins the jam, 0.40 + 0.36 = 0.76, and the
    // remaining 0.09 goes to folding.
    expect_rows(a, {{"3-bet jam", 0.76, true}, {"Fold", 0.24, false}});
    EXPECT_EQ(a.note, "Reshove depth — flatting is unprofitable; 3-bet jam or fold.");

    a = advise_short_stack(jj, 25.0, 1.0, false, true, false);
    EXPECT_EQ(a.situation, "Facing a raise · Standard 25bb");
    // The call keeps 0.4 of its 0.45, which is 0.18. Of the 0.27 removed, three quarters go to the
    // 3-bet, 0.40 + 0.2025, and one quarter to the fold, 0.15 + 0.0675.
    expect_rows(a, {{"3-bet", 0.6025, true}, {"Fold", 0.2175, false}, {"Call", 0.18, false}});
    EXPECT_EQ(a.note, n + " Mid-stack — prefer 3-bet or fold; flatting is largely dominated here.");

    // The result equals that at 25bb, so the shift is constant across the band and does not fade
    // towards 40.
    a = advise_short_stack(jj, 39.9, 1.0, false, true, false);
    EXPECT_EQ(a.situation, "Facing a raise · Standard 40bb");
    expect_rows(a, {{"3-bet", 0.6025, true}, {"Fold", 0.2175, false}, {"Call", 0.18, false}});

    a = advise_short_stack(jj, 40.0, 1.0, false, true, false);
    EXPECT_EQ(a.situation, "Facing a raise · Deep 40bb");
    expect_rows(a, {{"Call", 0.45, true}, {"3-bet", 0.40, false}, {"Fold", 0.15, false}});
    EXPECT_EQ(a.note, n);

    // The worked reshove example.
    a = advise_short_stack(
        make("99", "Facing a raise",
             {{"3-bet", 0.1, false}, {"Call", 0.45, true}, {"Fold", 0.45, false}}),
        18, 1.0, false, false, false);
    EXPECT_EQ(a.situation, "Facing a raise · Reshove 18bb");
    // This hand sends less of its call into the jam than JJ does: 0.2 × 0.45 = 0.09 joins the jam
    // and 0.36 the fold. The share therefore depends on the hand.
    expect_rows(a, {{"Fold", 0.81, true}, {"3-bet jam", 0.19, false}});
    EXPECT_EQ(a.note, "Reshove depth — flatting is unprofitable; 3-bet jam or fold.");

    // Deep and without pressure only the situation changes.
    a = advise_short_stack(advise_unopened(cls("AA"), "UTG", 8, 2.5), 60, 1.0, false, false, false);
    EXPECT_EQ(a.situation, "Unopened (RFI) · Deep 60bb");
    expect_rows(a, {{"Raise 2.5bb", 1.0, true}});
    EXPECT_EQ(a.note, "Standard open from UTG.");
}

TEST(AdviseShortStack, HandShapes) {
    // 65s at 35 bb: mid-stack shift, then a quarter × w = 0.5 of both actions to folding.
    auto a = advise_short_stack(advise_facing_raise(cls("65s"), "CO", true), 35, 1.0, false, true,
                                false);
    // After the mid-stack shift the mix is 3-bet 0.3025, call 0.18 and fold 0.5175. An eighth of
    // the first two, 0.0603125 together, then moves to folding.
    expect_rows(a,
                {{"Fold", 0.5778125, true}, {"3-bet", 0.2646875, false}, {"Call", 0.1575, false}});

    // KQo at 30 bb: high cards gain min(0.25 F w, 0.4 R w) as a raise.
    a = advise_short_stack(advise_facing_raise(cls("KQo"), "CO", true), 30, 1.0, false, true,
                           false);
    // With w = 0.75 the mid-stack mix has R = 0.2625 and F = 0.5575. The raise limit 0.3 × 0.2625
    // = 0.07875 is below the fold limit of about 0.1045, so it decides the gain.
    expect_rows(a, {{"Fold", 0.47875, true}, {"3-bet", 0.34125, false}, {"Call", 0.18, false}});

    // 33 at 42 bb (deep, no depth shift): 0.3 × 0.15 of call and raise move to fold.
    a = advise_short_stack(advise_facing_raise(cls("33"), "CO", true), 42, 1.0, false, true, false);
    // The small pair loses 0.045 of its call and of its raise, and the sum of both, 0.045 × 0.8 =
    // 0.036, is added to the fold.
    expect_rows(a, {{"Call", 0.7 * 0.955, true},
                    {"Fold", 0.2 + 0.045 * 0.8, false},
                    {"3-bet", 0.1 * 0.955, false}});

    // Pairs of five and up and wide-gapped small suited hands keep their mix.
    a = advise_short_stack(advise_facing_raise(cls("55"), "CO", true), 42, 1.0, false, true, false);
    expect_rows(a, {{"Call", 0.70, true}, {"Fold", 0.20, false}, {"3-bet", 0.10, false}});
}

TEST(AdviseShortStack, UnopenedSteals) {
    // Shallow outside the steal seats: part of the raise folds, with the shallow note.
    auto a =
        advise_short_stack(advise_unopened(cls("22"), "UTG", 9, 2.0), 20, 1.0, false, false, false);
    EXPECT_EQ(a.situation, "Unopened (RFI) · Reshove 20bb");
    // The share is how far the stack lies below 22bb, (22 - 20) / 22, times 0.5, applied to the
    // raise of 0.5. It comes to about 0.023, enough to turn an even split into a primary fold.
    const double d = (2.0 / 22.0 * 0.5) * 0.5;
    expect_rows(a, {{"Fold", 0.5 + d, true}, {"Raise 2.0bb", 0.5 - d, false}});
    // The adjustment appends to the note and does not rewrite it, so the 50% figures still
    // describe the mix before the shift.
    EXPECT_EQ(a.note, "Borderline at UTG: raise 50% / fold 50%. Shallow — open tighter; you can't "
                      "profitably open-fold to reshoves.");

    // Antes in a steal seat widen a mixed open.
    a = advise_short_stack(
        make("K8o", "Unopened (RFI)", {{"Raise 2.5bb", 0.6, true}, {"Fold", 0.4, false}}), 60, 1.0,
        true, true, false);
    // The raise takes 0.18 of the fold: 0.18 × 0.4 = 0.072.
    expect_rows(a, {{"Raise 2.5bb", 0.672, true}, {"Fold", 0.328, false}});
    EXPECT_EQ(a.note, "N. Antes sweeten the steal — open a touch wider.");

    // A pure raise has no fold to draw from, so the mix stays, but the note about antes is added
    // all the same.
    a = advise_short_stack(advise_unopened(cls("AA"), "BTN", 2, 2.5), 60, 1.0, true, true, false);
    expect_rows(a, {{"Raise 2.5bb", 1.0, true}});
    EXPECT_EQ(a.note, "Standard open from BTN. Antes sweeten the steal — open a touch wider.");
}

// One rule of the depth rewrite per row, each on the side of its limit that changes the mix.
struct ShortStackCase {
    // Read by testutil::CaseName to name the test case.
    std::string name;
    PreflopAdvice advice;
    double stack_bb;
    bool antes;
    bool steal_position;
    // The expected situation text, which carries the depth band and the rounded stack.
    std::string situation;
    std::vector<Row> rows;
    std::string note;
};

class AdviseShortStackRule : public ::testing::TestWithParam<ShortStackCase> {};

TEST_P(AdviseShortStackRule, RowsSituationAndNote) {
    const ShortStackCase& c = GetParam();
    const PreflopAdvice a =
        advise_short_stack(c.advice, c.stack_bb, 1.0, c.antes, c.steal_position, false);
    // The bubble factor of 1 and the final false keep the ICM and big blind rules out, so a
    // failure here points to the depth, ante or hand-shape rules.
    EXPECT_EQ(a.situation, c.situation);
    expect_rows(a, c.rows);
    EXPECT_EQ(a.note, c.note);
}

const std::string kMidStack =
    "N. Mid-stack — prefer 3-bet or fold; flatting is largely dominated here.";
const std::string kShallow =
    "N. Shallow — open tighter; you can't profitably open-fold to reshoves.";

// Worked numbers: the over-limp loses 0.1875 × 0.4 = 0.075 and ends at 0.325, so the fold becomes
// primary. The gaps of two and three differ in one card rank, which places the limit between them.
// At 21.6bb about 0.0055 of the open folds, and the text rounds the depth to 22bb. The antes case
// adds the capped 0.12 to a raise of 0.2.
INSTANTIATE_TEST_SUITE_P(
    Rules, AdviseShortStackRule,
    ::testing::Values(
        // Limpers are a facing spot: at 30 bb (w = 0.75) 65s loses 0.25 × w of its over-limp.
        ShortStackCase{
            "limpers are faced",
            make("65s", "Facing 2 limpers", {{"Over-limp", 0.4, true}, {"Fold", 0.6, false}}),
            30,
            false,
            false,
            "Facing 2 limpers · Standard 30bb",
            {{"Fold", 0.6 + 0.1875 * 0.4, true}, {"Over-limp", 0.4 * 0.8125, false}},
            kMidStack},
        // Suited below ten with a gap of two shrinks by q = 0.25 × 3/20 at 42 bb; a gap of three
        // keeps its mix.
        ShortStackCase{"suited gap of two",
                       make("86s", "Facing a raise",
                            {{"3-bet", 0.1, false}, {"Call", 0.5, true}, {"Fold", 0.4, false}}),
                       42,
                       false,
                       false,
                       "Facing a raise · Deep 42bb",
                       {{"Call", 0.5 * 0.9625, true},
                        {"Fold", 0.4 + 0.0375 * 0.6, false},
                        {"3-bet", 0.1 * 0.9625, false}},
                       "N."},
        ShortStackCase{"suited gap of three",
                       make("85s", "Facing a raise",
                            {{"3-bet", 0.1, false}, {"Call", 0.5, true}, {"Fold", 0.4, false}}),
                       42,
                       false,
                       false,
                       "Facing a raise · Deep 42bb",
                       {{"Call", 0.5, true}, {"Fold", 0.4, false}, {"3-bet", 0.1, false}},
                       "N."},
        // Outside the steal seats an open just under 22 bb folds (0.4 / 22) × 0.5 of itself; at
        // 2 bb the share (20 / 22) × 0.5 stops at 0.4: 0.24 of the 0.6.
        ShortStackCase{
            "shallow open at 21.6 bb",
            make("K8o", "Unopened (RFI)", {{"Raise 2.0bb", 0.6, true}, {"Fold", 0.4, false}}),
            21.6,
            false,
            false,
            "Unopened (RFI) · Reshove 22bb",
            {{"Raise 2.0bb", 0.6 - 0.6 * (0.4 / 22.0 * 0.5), true},
             {"Fold", 0.4 + 0.6 * (0.4 / 22.0 * 0.5), false}},
            kShallow},
        ShortStackCase{
            "shallow open at 2 bb",
            make("K8o", "Unopened (RFI)", {{"Raise 2.0bb", 0.6, true}, {"Fold", 0.4, false}}),
            2,
            false,
            false,
            "Unopened (RFI) · Reshove 2bb",
            {{"Fold", 0.4 + 0.24, true}, {"Raise 2.0bb", 0.6 - 0.24, false}},
            kShallow},
        // Antes in a steal seat: 0.18 × 0.8 = 0.144 of the fold would join the raise, at most 0.12.
        ShortStackCase{
            "antes widen at most 0.12",
            make("K8o", "Unopened (RFI)", {{"Raise 2.5bb", 0.2, false}, {"Fold", 0.8, true}}),
            60,
            true,
            true,
            "Unopened (RFI) · Deep 60bb",
            {{"Fold", 0.68, true}, {"Raise 2.5bb", 0.32, false}},
            "N. Antes sweeten the steal — open a touch wider."}),
    testutil::CaseName{});

TEST(AdviseShortStack, IcmAndBigBlind) {
    // Starts from 3-bet 0.40, call 0.45 and fold 0.15 at a depth that changes nothing by itself,
    // so that what moves below comes from the bubble factor.
    const auto jj = advise_facing_raise(cls("JJ"), "CO", false);
    auto a = advise_short_stack(jj, 60, 2.2, true, true, false);
    // The 3-bet loses 0.35 of itself, 0.14, and the call 0.21 of itself, 0.0945; both go to the
    // fold, 0.15 + 0.2345. Antes and the steal seat are set but add no text, because this is not
    // an unopened pot.
    expect_rows(a, {{"Fold", 0.3845, true}, {"Call", 0.3555, false}, {"3-bet", 0.26, false}});
    EXPECT_EQ(a.note, jj.note + " Heavy ICM (bubble factor 2.2) — tighten stack-offs hard.");

    // A medium factor gets the milder wording, with the factor printed in the note.
    a = advise_short_stack(jj, 60, 1.5, true, true, false);
    EXPECT_EQ(a.note, jj.note + " ICM pressure (bubble factor 1.5) — tighten stack-offs.");
    // A factor just above 1 is still treated as no pressure: neither the mix nor the note changes.
    a = advise_short_stack(jj, 60, 1.05, true, true, false);
    EXPECT_EQ(a.note, jj.note);
    expect_rows(a, {{"Call", 0.45, true}, {"3-bet", 0.40, false}, {"Fold", 0.15, false}});

    // The big blind facing a raise keeps its mix and gets the discount note when short.
    const auto bb = advise_bb_defense(cls("84s"), 2.0, false);
    // The final true marks the hero as the big blind. Below 25bb other seats lose their flats, as
    // the JJ case shows, but here the 0.9 call must survive.
    a = advise_short_stack(bb, 15, 1.0, true, false, true);
    EXPECT_EQ(a.situation, "Facing a raise · Reshove 15bb");
    expect_rows(a, {{"Call", 0.9, true}, {"Fold", 0.1, false}});
    EXPECT_EQ(a.note, bb.note + " You close with the BB discount — keep defending wide even this "
                                "short.");
}

TEST(StraddleAdjust, OpenRange) {
    // K2s opens with two behind but not with three: the raise falls to 0.4 of the way.
    const auto k2s = advise_unopened(cls("K2s"), "BTN", 2, 2.5);
    // Same hand and seat with one more player behind, which is how the straddle is modelled. The
    // adjustment moves the first advice towards this one.
    const auto wider = advise_unopened(cls("K2s"), "BTN", 3, 2.5);
    auto a = straddle_open_adjust(k2s, wider, true);
    // The raise is 1.0 with two behind and 0 with three. It gives up 0.6 of that difference and
    // keeps 0.4, so the fold becomes primary.
    expect_rows(a, {{"Fold", 0.6, true}, {"Raise 2.5bb", 0.4, false}});
    EXPECT_EQ(a.note, "Standard open from BTN. Straddle on — one more live player behind: the "
                      "bottom of your open range folds.");

    // Without a straddle the advice comes back equal, note included.
    EXPECT_EQ(straddle_open_adjust(k2s, wider, false), k2s);
    // AA opens in full with either count, so there is no difference to move across and no note is
    // added.
    const auto aa = advise_unopened(cls("AA"), "BTN", 2, 2.5);
    EXPECT_EQ(straddle_open_adjust(aa, advise_unopened(cls("AA"), "BTN", 3, 2.5), true), aa);
    // The rule is meant for unopened pots: an advice for facing a raise passes through unchanged,
    // even though the straddle flag is set.
    const auto raise = advise_facing_raise(cls("K2s"), "BTN", true);
    EXPECT_EQ(straddle_open_adjust(raise, wider, true), raise);
}

TEST(StraddleAdjust, StraddlerDefense) {
    auto a = straddler_defense_adjust(advise_bb_defense(cls("84s"), 2.0, false));
    // The call rises from 0.9 and stops at 1, which leaves nothing for the fold row. The factor of
    // 1.26 that fits the next case would give 1.134.
    expect_rows(a, {{"Call", 1.0, true}});
    EXPECT_TRUE(a.note.ends_with(
        " You straddled — the dead blinds sweeten your closing price: defend wider."));

    a = straddler_defense_adjust(advise_bb_defense(cls("84s"), 4.0, false));
    // The call grows from 0.45 to 0.567, a factor of 1.26, and the fold gives up the same 0.117.
    expect_rows(a, {{"Call", 0.567, true}, {"Fold", 0.433, false}});

    // A pure fold has no call to widen, so neither its mix nor its note changes.
    const auto junk = advise_bb_defense(cls("72o"), 4.0, false);
    EXPECT_EQ(straddler_defense_adjust(junk), junk);
    // Checking an option is not a defense against a raise, so a limped pot stays as it was.
    const auto limp = advise_bb_option(cls("84s"), 1);
    EXPECT_EQ(straddler_defense_adjust(limp), limp);
}
