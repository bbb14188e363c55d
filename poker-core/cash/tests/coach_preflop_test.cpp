/*
 * Checks the preflop coach in two ways. The first tests play a real hand up to the hero's turn,
 * wrap it in a session, and require the advice to equal what the individual advice builders return
 * for hand-picked arguments. They therefore pin which builder, position, size and depth are
 * chosen, not the wording of the advice itself. The later tests pass hand-made advice and a bare
 * game state straight to the read adjustment and check frequencies, primary flags and note. The
 * final test joins the two by storing reads in a session.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "poker/cash/coach.hpp"
#include "poker/cash/session.hpp"
#include "testutil/cards.hpp"
#include "testutil/games.hpp"

using namespace poker;

namespace {

// Stacks and raises below are in chips, so 250 is 2.5 big blinds. Several tests divide by a
// literal 100.0 and must change along with this value.
constexpr Chips kBb = 100;
const char* const kHeroHole = "AsKd";

// A hand on n seats, button 0, where the hero holds AsKd and the others low clubs and diamonds.
Game deal(std::size_t n, std::size_t hero, std::vector<Chips> stacks, bool straddle = false) {
    // Indexed by seat, so n may not exceed these ten entries. The hero's own entry is skipped, and
    // none of them contains As or Kd, so no card is dealt twice.
    const std::vector<const char*> pool = {"2c3c", "4c5c", "6c7c", "8c9c", "TcJc",
                                           "QcKc", "2d3d", "4d5d", "6d7d", "8d9d"};
    std::vector<HoleCards> holes;
    for (std::size_t i = 0; i < n; ++i) {
        const auto h = testutil::parse_hole(i == hero ? kHeroHole : pool[i]);
        holes.push_back(h);
    }
    TableConfig config;
    config.num_seats = n;
    config.small_blind = kBb / 2;
    config.big_blind = kBb;
    config.starting_stack = 100 * kBb;
    config.straddle = straddle;
    // The stacks passed in, one per seat, set the depth each test needs, while the config keeps a
    // 100 big blind starting stack in every case.
    return new_game(config, 0, std::move(stacks), testutil::stacked_deck(holes));
}

Game deal(std::size_t n, std::size_t hero) {
    return deal(n, hero, std::vector<Chips>(n, 100 * kBb));
}

// Returns void because ASSERT macros need a void function. A rejected action ends this helper and
// marks the test failed, but the calling test still runs on.
void act(Game& g, Action a) {
    ASSERT_FALSE(apply_action(g, a).has_value());
}

Session session_of(Game g, std::size_t hero) {
    Session s(Rng::from_u64(5));
    // The config has to be copied before the game is moved from on the next step.
    s.config = g.config;
    s.game = std::move(g);
    s.hero_seat = hero;
    return s;
}

// The class of the hole cards dealt to the hero: ace and king of different suits. Changing one
// constant without the other breaks the expected values throughout.
const HandClass kHero = hand_class_from_name("AKo");

// Six seats: 0 BTN, 1 SB, 2 BB, 3 UTG, 4 HJ, 5 CO.
TEST(CoachPreflopAdvice, UnopenedAndDepthBands) {
    // The expected open size and whether short-stack advice should replace the normal advice, for
    // one hero stack.
    struct Case {
        Chips stack;
        double open;
        bool short_rewrite;
    };
    // These stacks sit at the band edges: 40 big blinds still opens to 2.5 with no rewrite, 39.9
    // opens to 2.2 and is rewritten, and 24.99 opens to 2.0 and is rewritten.
    for (const Case c : {Case{4000, 2.5, false}, Case{3990, 2.2, true}, Case{2499, 2.0, true}}) {
        std::vector<Chips> stacks(6, 10000);
        stacks[3] = c.stack;
        const Session s = session_of(deal(6, 3, stacks), 3);
        const double d = static_cast<double>(c.stack) / 100.0;
        // Five is the number of seats still to act behind UTG: HJ, CO, BTN, SB and BB.
        PreflopAdvice want = advise_unopened(kHero, "UTG", 5, c.open);
        if (c.short_rewrite) want = advise_short_stack(want, d, 1.0, false, false, false);
        EXPECT_EQ(coach_preflop_advice(s), want) << c.stack;
    }
    // Without the short-stack setting the rewrite is skipped.
    std::vector<Chips> stacks(6, 10000);
    stacks[3] = 3990;
    Session s = session_of(deal(6, 3, stacks), 3);
    s.short_stack_advice = false;
    // Depth still picks the smaller 2.2 open at 39.9 big blinds; turning the setting off drops
    // just the rewrite.
    EXPECT_EQ(coach_preflop_advice(s), advise_unopened(kHero, "UTG", 5, 2.2));
}

TEST(CoachPreflopAdvice, FacingSizeBands) {
    // UTG raises to `to`, HJ folds, the hero in the cutoff acts after the raiser.
    struct Case {
        Chips to;
        int band; // 0 single raise, 1 3-bet, 2 4-bet, 3 5-bet jam
    };
    // Each pair straddles an upper limit by one chip. The limits 5.5, 13.5 and 32 big blinds
    // belong to the lower band, so 550 is a single raise and 551 already counts as a 3-bet.
    for (const Case c :
         {Case{550, 0}, Case{551, 1}, Case{1350, 1}, Case{1351, 2}, Case{3200, 2}, Case{3201, 3}}) {
        Game g = deal(6, 5);
        act(g, Action::raise(c.to));
        act(g, Action::fold());
        const Session s = session_of(std::move(g), 5);
        const double x = static_cast<double>(c.to) / 100.0;
        // The size note is expected in the two lower bands alone. Its arguments here are the raise
        // in big blinds, in position, no callers and a depth of 100.
        PreflopAdvice want;
        switch (c.band) {
        case 0:
            want = add_size_note(advise_facing_raise(kHero, "CO", true), x, true, 0, 100);
            break;
        case 1: want = add_size_note(advise_vs_3bet(kHero, "CO", true), x, true, 0, 100); break;
        case 2: want = advise_vs_4bet(kHero, "CO", true); break;
        default: want = advise_vs_5bet_jam(kHero, "CO"); break;
        }
        EXPECT_EQ(coach_preflop_advice(s), want) << c.to;
    }
}

TEST(CoachPreflopAdvice, ShortStackedFacingARaiseIsRewritten) {
    // 30 big blinds deep in the cutoff (a steal seat): every facing-a-raise band becomes
    // short-stack advice, and the rewrite changes each.
    for (const Chips to : {300u, 800u, 2000u, 3500u}) {
        std::vector<Chips> stacks(6, 10000);
        stacks[5] = 3000;
        Game g = deal(6, 5, stacks);
        act(g, Action::raise(to));
        act(g, Action::fold());
        const Session s = session_of(std::move(g), 5);
        const double x = static_cast<double>(to) / 100.0;
        // The advice before the rewrite, chosen by the same limits as in the band test. The size
        // note goes on first, with depth 30, and the short-stack step then works on the result.
        const PreflopAdvice base =
            x <= 5.5    ? add_size_note(advise_facing_raise(kHero, "CO", true), x, true, 0, 30)
            : x <= 13.5 ? add_size_note(advise_vs_3bet(kHero, "CO", true), x, true, 0, 30)
            : x <= 32   ? advise_vs_4bet(kHero, "CO", true)
                        : advise_vs_5bet_jam(kHero, "CO");
        const PreflopAdvice short_stack = advise_short_stack(base, 30.0, 1.0, false, true, false);
        // Without this check the test would also pass if the rewrite left a band's advice
        // untouched.
        EXPECT_NE(short_stack, base) << to;
        EXPECT_EQ(coach_preflop_advice(s), short_stack) << to;
    }
}

TEST(CoachPreflopAdvice, SingleRaiseBuildersBySeat) {
    { // The button closing against a lone open.
        Game g = deal(6, 0);
        act(g, Action::raise(250));
        act(g, Action::fold());
        act(g, Action::fold());
        // HJ and CO have folded, so just the blinds remain behind the button, which selects the
        // closing builder instead of the general facing-a-raise one.
        EXPECT_EQ(coach_preflop_advice(session_of(std::move(g), 0)),
                  add_size_note(advise_closing_button(kHero, "BTN"), 2.5, true, 0, 100));
    }
    { // A caller in between: squeeze.
        Game g = deal(6, 5);
        act(g, Action::raise(250));
        act(g, Action::call());
        // The caller count of 1 goes both to the squeeze builder and to the size note.
        EXPECT_EQ(coach_preflop_advice(session_of(std::move(g), 5)),
                  add_size_note(advise_squeeze(kHero, "CO", true, 1), 2.5, true, 1, 100));
    }
    { // The big blind defends out of position; its blind counts in the depth.
        Game g = deal(6, 2);
        for (const Action a :
             {Action::raise(250), Action::fold(), Action::fold(), Action::fold(), Action::fold()})
            act(g, a);
        // The expected depth stays 100: 99 big blinds behind plus the 1 already posted.
        EXPECT_EQ(coach_preflop_advice(session_of(std::move(g), 2)),
                  add_size_note(advise_bb_defense(kHero, 2.5, false), 2.5, false, 0, 100));
    }
    { // A raise to 6 bb after the hero limped is a 3-bet spot.
        // The cutoff's 600 is the first raise of the hand, yet 6.0 lies above the 5.5 limit, so
        // size and not the number of raises picks the 3-bet builder. The hero acts before the
        // cutoff after the flop, hence the false position flag.
        Game g = deal(6, 3);
        for (const Action a : {Action::call(), Action::fold(), Action::raise(600), Action::fold(),
                               Action::fold(), Action::fold()})
            act(g, a);
        EXPECT_EQ(coach_preflop_advice(session_of(std::move(g), 3)),
                  add_size_note(advise_vs_3bet(kHero, "UTG", false), 6.0, false, 0, 100));
    }
}

TEST(CoachPreflopAdvice, LimpedPotsAndTheOption) {
    { // One limper: the hijack isolates.
        Game g = deal(6, 4);
        act(g, Action::call());
        EXPECT_EQ(coach_preflop_advice(session_of(std::move(g), 4)), advise_iso(kHero, "HJ", 4, 1));
    }
    { // Folded round to the big blind with one limper: the option, never short-stack advice.
        std::vector<Chips> stacks(6, 10000);
        // 20 big blinds is a depth at which an unopened hand is rewritten, so this shows that the
        // option is exempt.
        stacks[2] = 2000;
        Game g = deal(6, 2, stacks);
        for (const Action a :
             {Action::call(), Action::fold(), Action::fold(), Action::fold(), Action::fold()})
            act(g, a);
        EXPECT_EQ(coach_preflop_advice(session_of(std::move(g), 2)), advise_bb_option(kHero, 1));
    }
}

TEST(CoachPreflopAdvice, ShortStackedIsolationKeepsTheIsoAdvice) {
    // 20 big blinds deep in the hijack behind one limper: isolation advice is never rewritten
    // into short-stack advice (the rewrite would change it), while the same depth unopened is.
    std::vector<Chips> stacks(6, 10000);
    stacks[4] = 2000;
    Game g = deal(6, 4, stacks);
    act(g, Action::call());
    const PreflopAdvice iso = advise_iso(kHero, "HJ", 4, 1);
    EXPECT_EQ(coach_preflop_advice(session_of(std::move(g), 4)), iso);
    // Proves that the equality above means something: at this depth the rewrite would have
    // produced different advice.
    EXPECT_NE(advise_short_stack(iso, 20.0, 1.0, false, false, false), iso);

    Game unopened = deal(6, 4, stacks);
    act(unopened, Action::fold());
    EXPECT_EQ(
        coach_preflop_advice(session_of(std::move(unopened), 4)),
        advise_short_stack(advise_unopened(kHero, "HJ", 4, 2.0), 20.0, 1.0, false, false, false));
}

TEST(CoachPreflopAdvice, NoAdviceOutsideTheHerosPreflopTurn) {
    Game g = deal(6, 4);
    // Sessions here take copies of g, so the same hand can be reused below and played on to the
    // flop.
    const Session not_turn = session_of(g, 4); // UTG to act
    EXPECT_FALSE(coach_preflop_advice(not_turn).has_value());
    // Seat 3 is the seat to act, so in this case and the next the one altered field is what must
    // suppress the advice. A hero seat of 9 lies beyond the six seats.
    Session far_seat = session_of(g, 3);
    far_seat.hero_seat = 9;
    EXPECT_FALSE(coach_preflop_advice(far_seat).has_value());
    Session no_cards = session_of(g, 3);
    no_cards.game.seats[3].hole.reset();
    EXPECT_FALSE(coach_preflop_advice(no_cards).has_value());
    // Flop: no preflop advice.
    for (const Action a : {Action::call(), Action::fold(), Action::fold(), Action::fold(),
                           Action::call(), Action::check()})
        act(g, a);
    ASSERT_EQ(g.street, Street::Flop);
    ASSERT_TRUE(g.to_act.has_value());
    // The hero is set to whichever seat is to act, so the street is the reason for having no
    // advice, not the turn.
    EXPECT_FALSE(coach_preflop_advice(session_of(g, *g.to_act)).has_value());
}

TEST(CoachPreflopAdvice, StraddleDoublesTheUnit) {
    // Straddle by UTG (seat 3): the unit is 200, a raise to 1100 is x = 5.5, a single raise.
    Game g = deal(6, 5, std::vector<Chips>(6, 10000), true);
    ASSERT_TRUE(g.straddle_posted);
    ASSERT_EQ(g.straddle_seat, 3u);
    act(g, Action::raise(1100));
    const double d = 10000.0 / 200.0;
    EXPECT_EQ(coach_preflop_advice(session_of(g, 5)),
              add_size_note(advise_facing_raise(kHero, "CO", true), 5.5, true, 0, d));

    // Unopened with a straddle: the straddle is no limp; the open widens.
    Game open = deal(6, 4, std::vector<Chips>(6, 10000), true);
    // The same open with one more seat behind than the usual 4 for HJ, since the straddler also
    // acts after the hero. The straddle adjustment takes both versions.
    const PreflopAdvice alt = advise_unopened(kHero, "HJ", 5, 2.5);
    EXPECT_EQ(coach_preflop_advice(session_of(open, 4)),
              straddle_open_adjust(advise_unopened(kHero, "HJ", 4, 2.5), alt, false));

    // The straddler facing a single raise.
    Game back = deal(6, 3, std::vector<Chips>(6, 10000), true);
    for (const Action a :
         {Action::raise(600), Action::fold(), Action::fold(), Action::fold(), Action::fold()})
        act(back, a);
    // The straddler acts last, after the big blind, so five actions bring the turn back to seat 3.
    ASSERT_EQ(back.to_act, 3u);
    EXPECT_EQ(coach_preflop_advice(session_of(back, 3)),
              straddler_defense_adjust(
                  add_size_note(advise_bb_defense(kHero, 3.0, false), 3.0, false, 0, 50.0)));
}

// ---- The read adjustment -------------------------------------------------------------------

struct Reads {
    // Both vectors are indexed by seat and start out unread. Passing a seat to set without a
    // bounds check means it must be below n.
    std::vector<ReadLevel> levels;
    std::vector<BotProfile> profiles;
    explicit Reads(std::size_t n) : levels(n, ReadLevel::None), profiles(n) {}
    void set(std::size_t seat, Style style, ReadLevel level = ReadLevel::Full) {
        levels[seat] = level;
        profiles[seat].style = style;
    }
};

PreflopAdvice advice_of(std::vector<PreflopActionRow> rows) {
    PreflopAdvice a;
    a.hand = "AKo";
    a.position = "CO";
    a.situation = "test";
    a.actions = std::move(rows);
    // The adjustment appends its text to this note, so the expected strings below begin with it.
    a.note = "Base note.";
    return a;
}

// A hand state on six seats, button 0, with the current bet and the aggressor set.
Game facing(Chips current_bet, std::optional<std::size_t> aggressor) {
    // Nothing is dealt or posted; the state holds just the fields set here. A current bet equal to
    // the big blind with a blind as aggressor stands for an unopened pot, a larger bet for a raise
    // by the aggressor.
    Game g;
    g.config.big_blind = kBb;
    for (std::size_t i = 0; i < 6; ++i) {
        Seat s;
        s.seat = i;
        g.seats.push_back(s);
    }
    g.current_bet = current_bet;
    g.aggressor = aggressor;
    return g;
}

TEST(ReadAdjustedPreflopNote, StationRaiserWidensCallsAndRaises) {
    Reads reads(6);
    reads.set(3, Style::Station);
    PreflopAdvice a = advice_of({{"Fold", 0.5, true}, {"Call", 0.3, false}, {"3-bet", 0.2, false}});
    read_adjusted_preflop_note(a, facing(250, 3), 5, kBb, reads.levels, reads.profiles);
    // The factor applies to every row but the fold. The sum becomes 0.5 + 0.3525 + 0.235 = 1.0875,
    // so all three rows are divided by it and the fold drops to about 0.46, still the largest and
    // so still primary.
    const double v = 1.175;
    const double sum = 0.5 + 0.3 * v + 0.2 * v;
    EXPECT_NEAR(a.actions[0].freq, 0.5 / sum, 1e-12);
    EXPECT_NEAR(a.actions[1].freq, 0.3 * v / sum, 1e-12);
    EXPECT_NEAR(a.actions[2].freq, 0.2 * v / sum, 1e-12);
    EXPECT_TRUE(a.actions[0].primary);
    EXPECT_EQ(a.note, "Base note. · Read-adjusted (read Station): call/raise ×1.18 — play wider");
}

TEST(ReadAdjustedPreflopNote, NitBigBlindCapsTheStealAtThirtyPercent) {
    Reads reads(6);
    reads.set(2, Style::Nit); // the big blind; the small blind unread
    PreflopAdvice a = advice_of({{"Raise 2.5bb", 0.6, true}, {"Fold", 0.4, false}});
    read_adjusted_preflop_note(a, facing(100, 2), 5, kBb, reads.levels, reads.profiles);
    // A steal value of 1.6 moves halfway from 1, giving V = 1.30 and 0.6 * 1.30 = 0.78. The unread
    // small blind is left out of the average; counted as 1.0 it would pull V down to 1.15.
    EXPECT_NEAR(a.actions[0].freq, 0.78 / 1.18, 1e-12);
    EXPECT_NEAR(a.actions[1].freq, 0.4 / 1.18, 1e-12);
    EXPECT_EQ(a.note, "Base note. · Read-adjusted (read blinds): raise ×1.30 — play wider");
}

TEST(ReadAdjustedPreflopNote, TightenAgainstANitRaiserWithoutRenormalising) {
    Reads reads(6);
    reads.set(3, Style::Nit); // bluff-catch 0.55: V = 0.775
    PreflopAdvice a = advice_of({{"Fold", 0.2, false}, {"Call", 0.5, true}, {"4-bet", 0.3, false}});
    read_adjusted_preflop_note(a, facing(700, 3), 5, kBb, reads.levels, reads.profiles);
    EXPECT_NEAR(a.actions[1].freq, 0.5 * 0.775, 1e-12);
    EXPECT_NEAR(a.actions[2].freq, 0.3 * 0.775, 1e-12);
    // The scaled mix sums to 0.2 + 0.3875 + 0.2325 = 0.82. A sum below 1 is left alone, and the
    // freed 0.18 is not given to the fold, whose value stays exactly the same.
    EXPECT_EQ(a.actions[0].freq, 0.2);
    EXPECT_TRUE(a.actions[1].primary);
    EXPECT_EQ(a.note, "Base note. · Read-adjusted (read Nit): call/raise ×0.78 — play tighter");
}

TEST(ReadAdjustedPreflopNote, ABarelyOverfullMixIsRenormalised) {
    // A TAG big blind (steal 1.15): V = 1.075, so a 10% raise grows to 0.1075 and the mix sums
    // to 1.0075, just above 1: both rows are divided by that sum.
    Reads reads(6);
    reads.set(2, Style::Tag);
    PreflopAdvice a = advice_of({{"Raise 2.5bb", 0.1, false}, {"Fold", 0.9, true}});
    read_adjusted_preflop_note(a, facing(100, 2), 5, kBb, reads.levels, reads.profiles);
    EXPECT_NEAR(a.actions[0].freq, 0.1075 / 1.0075, 1e-12);
    EXPECT_NEAR(a.actions[1].freq, 0.9 / 1.0075, 1e-12);
    // Shows 1.07 and not 1.08 because the double nearest to 1.075 lies slightly below it.
    EXPECT_EQ(a.note, "Base note. · Read-adjusted (read blinds): raise ×1.07 — play wider");
}

TEST(ReadAdjustedPreflopNote, NoChangeCases) {
    // The whole advice is compared with this copy, so a case fails on a changed note as well as on
    // a changed frequency.
    const PreflopAdvice base = advice_of({{"Raise 2.5bb", 0.6, true}, {"Fold", 0.4, false}});
    struct Case {
        const char* name;
        Game game;
        std::size_t read_seat;
        Style style;
        std::size_t hero;
    };
    const std::vector<Case> cases = {
        {"Reg raiser: V = 1", facing(250, 3), 3, Style::Reg, 5},
        {"raiser unread, another seat read", facing(250, 3), 4, Style::Station, 5},
        {"hero is the aggressor", facing(250, 5), 5, Style::Station, 5},
        {"unopened, only a non-blind read", facing(100, 2), 4, Style::Nit, 5},
        {"unopened, hero is the read blind", facing(100, 2), 2, Style::Nit, 2},
    };
    for (const Case& c : cases) {
        Reads reads(6);
        reads.set(c.read_seat, c.style);
        PreflopAdvice a = base;
        read_adjusted_preflop_note(a, c.game, c.hero, kBb, reads.levels, reads.profiles);
        EXPECT_EQ(a, base) << c.name;
    }
}

TEST(ReadAdjustedPreflopNote, FamilyReadAndTieGoesToTheLaterRow) {
    // A Coarse read of a Nit answers the Tight family (steal 1.35): V = 1.175. Both blinds read.
    Reads reads(6);
    reads.set(1, Style::Nit, ReadLevel::Coarse);
    reads.set(2, Style::Nit); // 1.6
    // mean 1.475: V = 1.2375; the raise row 0.5 grows to the fold row's value.
    const double v = (1.475 - 1.0) * 0.5 + 1.0;
    PreflopAdvice a = advice_of({{"Fold", 0.5 * v, true}, {"Raise 2.5bb", 0.5, false}});
    read_adjusted_preflop_note(a, facing(100, 2), 5, kBb, reads.levels, reads.profiles);
    EXPECT_EQ(a.actions[0].freq, a.actions[1].freq);
    EXPECT_FALSE(a.actions[0].primary);
    EXPECT_TRUE(a.actions[1].primary);
    EXPECT_EQ(a.note, "Base note. · Read-adjusted (read blinds): raise ×1.24 — play wider");
}

TEST(ReadAdjustedPreflopNote, HeadsUpBlindIsTheSeatOffTheButton) {
    Reads reads(2);
    reads.set(1, Style::Nit);
    Game g = facing(100, 1);
    // Trims the six-seat state to two seats to match the two reads. Seat 1 is then the blind being
    // stolen from, and its 1.6 gives 0.5 * 1.30 = 0.65 over a sum of 1.15.
    g.seats.resize(2);
    PreflopAdvice a = advice_of({{"Raise 2.5bb", 0.5, true}, {"Fold", 0.5, false}});
    read_adjusted_preflop_note(a, g, 0, kBb, reads.levels, reads.profiles);
    EXPECT_NEAR(a.actions[0].freq, 0.65 / 1.15, 1e-12);
}

TEST(CoachPreflopAdvice, SessionReadsReachTheAdvice) {
    Game g = deal(6, 5);
    act(g, Action::raise(250));
    act(g, Action::fold());
    Session s = session_of(std::move(g), 5);
    s.read_levels.assign(6, ReadLevel::None);
    s.profiles.assign(6, BotProfile{});
    s.read_levels[3] = ReadLevel::Full;
    s.profiles[3].style = Style::Station;
    PreflopAdvice want = add_size_note(advise_facing_raise(kHero, "CO", true), 2.5, true, 0, 100);
    std::vector<ReadLevel> levels = s.read_levels;
    // The read adjustment comes after the size note, so the note texts must be joined in this
    // order to match.
    read_adjusted_preflop_note(want, s.game, 5, kBb, levels, s.profiles);
    const auto got = coach_preflop_advice(s);
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(*got, want);
    // Guards against both sides agreeing merely because no read was applied to either.
    EXPECT_NE(got->note.find("read Station"), std::string::npos);
}

} // namespace
