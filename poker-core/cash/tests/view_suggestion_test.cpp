// The table view's one suggested action and its read notes: the preflop row drawn from the
// spot's own generator, the bet size, the read-adjusted call or fold, the air demotion of the
// read-based betting advice, and the preflop notes against a read raiser or blind.
#include "poker/cash/coach.hpp"
#include "poker/cash/session.hpp"
#include "poker/cash/view.hpp"
#include "poker/engine/board.hpp"
#include "poker/engine/hand_class.hpp"

#include "testutil/cards.hpp"
#include "testutil/lab_hands.hpp"
#include "testutil/sessions.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace poker {
namespace {

using testutil::lab_hand;
using testutil::play;

Session lab(std::size_t seats, std::string_view holes, std::string_view board,
            std::size_t button = 0) {
    const std::vector<Chips> stacks(seats, 10000);
    return lab_hand(testutil::cash_table(seats), 0, button, stacks, holes, board);
}

// ---- Preflop: one advice row drawn -----------------------------------------------------------

// u of the spot's draw, worked from the rule alone: one 64-bit draw of the generator seeded with
// hand × 0xA24BAED4 + decisions × 0x9E3779B1 + the current bet, its top 53 bits times 2^-53.
double spot_draw(std::uint64_t hand, std::uint64_t decisions, Chips current_bet) {
    Rng rng = Rng::from_u64(hand * 0xA24BAED4ull + decisions * 0x9E3779B1ull + current_bet);
    return static_cast<double>(rng.next_u64() >> 11) * 0x1p-53;
}

// The suggestion the rule gives from that draw: the first row whose running frequency exceeds
// u × S (u alone when S is at most 0.95).
Action drawn_row(const Session& s, const GameView& v) {
    const double u = spot_draw(s.hand_number, s.stats.decisions, s.game.current_bet);
    double total = 0.0;
    for (const auto& row : v.coach->actions) total += row.freq;
    const double r = total > 0.95 ? u * total : u;
    double running = 0.0;
    for (const auto& row : v.coach->actions) {
        running += row.freq;
        if (running > r) return action_text(row.label, *v.legal, 100);
    }
    return s.game.seats[0].committed_street >= s.game.current_bet ? Action::check()
                                                                  : Action::fold();
}

TEST(ViewSuggestion, PreflopRowDrawnFromTheSpotsSeed) {
    // A mixed hand on the button facing UTG's open: the hand number and the decision count move
    // the draw; over a grid of them the suggestion follows the rule and takes several rows.
    for (const HandClass c : all_hand_classes()) {
        const Suit second = c.suited ? Suit::Spades : Suit::Hearts;
        std::string holes = card_chars(Card{static_cast<Rank>(c.high), Suit::Spades});
        holes += card_chars(Card{static_cast<Rank>(c.low), second});
        holes += " 7c2d 8d3c 9c4d";
        Session base = lab(4, holes, "");
        play(base, "r250");
        const GameView v0 = build_game_view(base);
        ASSERT_TRUE(v0.coach);
        int mixed = 0;
        for (const auto& row : v0.coach->actions) mixed += row.freq > 0.2 && row.freq < 0.8;
        if (mixed < 2) continue;
        std::set<ActionKind> seen;
        for (std::uint64_t hand = 1; hand <= 6; ++hand)
            for (std::uint64_t decisions = 0; decisions <= 6; ++decisions) {
                Session s = base;
                s.hand_number = hand;
                s.stats.decisions = decisions;
                const GameView v = build_game_view(s);
                ASSERT_TRUE(v.recommended_action);
                EXPECT_EQ(*v.recommended_action, drawn_row(s, v))
                    << holes << " hand " << hand << " decisions " << decisions;
                seen.insert(v.recommended_action->kind);
            }
        EXPECT_GE(seen.size(), 2u) << holes;
        return;
    }
    FAIL() << "no mixed hand";
}

TEST(ViewSuggestion, ShortMixScalesTheDrawOnlyAboveNinetyFivePercent) {
    // Aces on the button, folded to: one "Raise" row at 1. Both blinds read by family scale it
    // by V = (mean steal_mult − 1) × 0.5 + 1: Loose (0.85) gives 0.925, Aggressive (0.95) 0.975,
    // and an underfull mix is not renormalised. At or below 0.95 the draw is taken as it is, so
    // u ≥ 0.925 falls past every row and the hero, facing the big blind, is told to fold; above
    // 0.95 the draw is scaled by the sum and always lands on the raise.
    struct Row {
        std::string name;
        Style blinds;
        double sum;
        double u_from, u_to; // the draw's window
        bool raise;
    };
    const Row rows[] = {
        {"loose blinds, draw below the sum", Style::Station, 0.925, 0.0, 0.925, true},
        {"loose blinds, draw past the sum", Style::Station, 0.925, 0.925, 0.95, false},
        {"aggressive blinds, draw past the sum", Style::Lag, 0.975, 0.975, 1.0, true},
    };
    for (const Row& r : rows) {
        std::uint64_t hand = 1;
        while (hand < 5000 &&
               !(spot_draw(hand, 0, 100) >= r.u_from && spot_draw(hand, 0, 100) < r.u_to))
            ++hand;
        ASSERT_LT(hand, 5000u) << r.name;
        Session s = lab(4, "AhAd 7c2d 8d3h 9c4s", "");
        s.hand_number = hand;
        for (const std::size_t blind : {1u, 2u}) {
            s.profiles[blind].style = r.blinds;
            s.read_levels[blind] = ReadLevel::Coarse;
        }
        play(s, "f");
        ASSERT_EQ(s.game.to_act, 0u);
        ASSERT_EQ(s.game.current_bet, 100u);
        const GameView v = build_game_view(s);
        ASSERT_TRUE(v.coach) << r.name;
        double sum = 0.0;
        std::string raise_label;
        for (const auto& row : v.coach->actions) {
            sum += row.freq;
            if (row.freq > 0.0) raise_label = row.label;
        }
        ASSERT_NEAR(sum, r.sum, 1e-12) << r.name;
        ASSERT_EQ(action_category(raise_label), "raise") << r.name;
        EXPECT_EQ(v.recommended_action,
                  r.raise ? action_text(raise_label, *v.legal, 100) : Action::fold())
            << r.name << " hand " << hand;
    }
}

// ---- Postflop: opening the betting -----------------------------------------------------------

// Heads-up, the hero on the button: raised to 300 and called, the villain checks the flop.
Session hero_checked_to(std::string_view hero_hole, std::string_view board) {
    std::string holes(hero_hole);
    holes += " Kc9d";
    Session s = lab(2, holes, board);
    play(s, "r300 c k");
    return s;
}

TEST(ViewSuggestion, BetSizeIsTheAdvicesShareOfThePot) {
    // Top set: a value bet of the advice's size, then the read-based size against a read
    // station (stickier, so larger).
    Session s = hero_checked_to("QhQc", "Qd7h2c5s8d");
    GameView v = build_game_view(s);
    ASSERT_TRUE(v.betting);
    ASSERT_FALSE(v.betting_exploit);
    ASSERT_EQ(v.betting->recommend, Recommendation::ValueBet);
    EXPECT_EQ(v.recommended_action,
              Action::bet(round_chips(v.betting->suggested_size_frac * 600.0)));
    EXPECT_EQ(v.total_pot, 600u);

    s.profiles[1].style = Style::Station;
    s.profiles[1].stickiness = 0.9;
    s.profiles[1].fold_bias = 0.3;
    s.read_levels[1] = ReadLevel::Full;
    v = build_game_view(s);
    ASSERT_TRUE(v.betting_exploit);
    ASSERT_EQ(v.betting_exploit->recommend, Recommendation::ValueBet);
    ASSERT_NE(v.betting_exploit->adjusted_size_frac, v.betting->suggested_size_frac);
    EXPECT_EQ(v.recommended_action,
              Action::bet(round_chips(v.betting_exploit->adjusted_size_frac * 600.0)));
}

TEST(ViewSuggestion, BluffBreakEvenOfATwoThirdsPotBet) {
    // The betting advice reports the fold share a bet of 0.66 pot needs: 0.66 / 1.66 heads-up.
    const GameView v = build_game_view(hero_checked_to("QhQc", "Qd7h2c5s8d"));
    ASSERT_TRUE(v.betting);
    EXPECT_NEAR(v.betting->bluff_per_player_fold, 0.397590, 1e-6);
}

TEST(ViewSuggestion, AirDemotesTheReadBasedValueBet) {
    // King-queen on a board of trips is air; against a read station the read-based advice
    // alone would bet it for value. The view shows a check.
    Session s = hero_checked_to("KhQd", "7h7c7s4d2c");
    s.profiles[1].style = Style::Station;
    s.profiles[1].stickiness = 0.9;
    s.profiles[1].fold_bias = 0.3;
    s.read_levels[1] = ReadLevel::Full;
    ASSERT_TRUE(holds_air(*s.game.seats[0].hole, s.game.board));
    const GameView v = build_game_view(s);
    ASSERT_TRUE(v.betting);
    ASSERT_TRUE(v.betting_exploit);
    const std::vector<std::size_t> opponents = {1};
    const auto undemoted = build_betting_exploit(opponents, s.read_levels, s.profiles, *v.betting);
    ASSERT_TRUE(undemoted);
    const Recommendation r = undemoted->recommend;
    ASSERT_TRUE(r == Recommendation::ValueBet || r == Recommendation::ThinValue ||
                r == Recommendation::ProtectionBet)
        << recommendation_name(r);
    EXPECT_EQ(v.betting_exploit->recommend, Recommendation::CheckBack);
    EXPECT_EQ(v.recommended_action, Action::check());
}

// ---- Postflop: facing a bet ------------------------------------------------------------------

TEST(ViewSuggestion, ReadAdjustedCallOrFold) {
    // A middle pair facing bets of several sizes from villains of every style, read fully or
    // by family: the suggestion follows the read-based verdict whenever there is one, and the
    // read changes it somewhere.
    int overruled = 0;
    for (const Chips bet : {150u, 300u, 450u, 600u, 900u})
        for (const Style style : {Style::Nit, Style::Tag, Style::Lag, Style::Station, Style::Reg})
            for (const ReadLevel level : {ReadLevel::None, ReadLevel::Coarse, ReadLevel::Full}) {
                Session s = lab(2, "7s7d Kc9d", "Qd8h2c5s3d");
                play(s, "r300 c");
                s.profiles[1].style = style;
                s.read_levels[1] = level;
                std::string script = "b";
                script += std::to_string(bet);
                play(s, script);
                const GameView v = build_game_view(s);
                ASSERT_TRUE(v.defence);
                ASSERT_FALSE(v.defence->raise_for_value || v.defence->semi_bluff_raise);
                ASSERT_EQ(v.defence_exploit.has_value(), level != ReadLevel::None);
                const bool go_on = v.defence_exploit ? v.defence_exploit->should_continue
                                                     : v.defence->should_continue;
                EXPECT_EQ(v.recommended_action, go_on ? Action::call() : Action::fold())
                    << bet << " " << style_name(style) << " " << read_level_name(level);
                overruled += v.defence_exploit &&
                             v.defence_exploit->should_continue != v.defence->should_continue;
            }
    EXPECT_GT(overruled, 0);
}

// ---- Preflop notes ---------------------------------------------------------------------------

TEST(ViewSuggestion, NoteAgainstAReadRaiser) {
    // Four seats, button 0: UTG (seat 3) raises and the hero on the button faces it. A full read
    // names the raiser's style, a family read only its family.
    for (const Style style : {Style::Nit, Style::Tag, Style::Lag, Style::Station, Style::Reg})
        for (const ReadLevel level : {ReadLevel::None, ReadLevel::Coarse, ReadLevel::Full}) {
            Session s = lab(4, "AhQd 7c2d 8d3h 9c4s", "");
            s.profiles[3].style = style;
            s.read_levels[3] = level;
            play(s, "r300");
            ASSERT_EQ(s.game.to_act, 0u);
            const GameView v = build_game_view(s);
            const std::string name(style_name(style));
            EXPECT_FALSE(v.preflop_steal) << name;
            if (level == ReadLevel::None)
                EXPECT_FALSE(v.preflop_exploit) << name;
            else if (level == ReadLevel::Full)
                EXPECT_EQ(v.preflop_exploit, preflop_exploit_vs_opener(style)) << name;
            else
                EXPECT_EQ(v.preflop_exploit, coarse_style_label(family_of_style(style))) << name;
        }
    // A family read tells TAG from Nit no more than the family does; a full read does.
    EXPECT_EQ(coarse_style_label(family_of_style(Style::Nit)),
              coarse_style_label(family_of_style(Style::Tag)));
    EXPECT_NE(preflop_exploit_vs_opener(Style::Nit), preflop_exploit_vs_opener(Style::Tag));
}

TEST(ViewSuggestion, StealTargetsTheBigBlindFirst) {
    // Four seats, button 0: UTG (seat 3) folds to the hero on the button. The note is about the
    // big blind when it is read, else about the read small blind.
    struct Row {
        ReadLevel sb, bb;
        std::optional<std::size_t> target;
    };
    const Row rows[] = {{ReadLevel::None, ReadLevel::None, std::nullopt},
                        {ReadLevel::Full, ReadLevel::None, 1},
                        {ReadLevel::None, ReadLevel::Coarse, 2},
                        {ReadLevel::Full, ReadLevel::Full, 2},
                        {ReadLevel::Coarse, ReadLevel::Full, 2}};
    for (const Row& r : rows) {
        Session s = lab(4, "AhQd 7c2d 8d3h 9c4s", "");
        s.profiles[1].style = Style::Nit;
        s.profiles[2].style = Style::Station; // a different note from the Nit's
        s.read_levels[1] = r.sb;
        s.read_levels[2] = r.bb;
        play(s, "f");
        ASSERT_EQ(s.game.to_act, 0u);
        const GameView v = build_game_view(s);
        EXPECT_FALSE(v.preflop_exploit);
        if (!r.target) {
            EXPECT_FALSE(v.preflop_steal);
            continue;
        }
        ASSERT_TRUE(v.preflop_steal);
        EXPECT_EQ(v.preflop_steal, preflop_steal_exploit(*seat_exploit(s, *r.target))) << *r.target;
    }
    Session nit_sb = lab(4, "AhQd 7c2d 8d3h 9c4s", "");
    nit_sb.profiles[1].style = Style::Nit;
    nit_sb.profiles[2].style = Style::Station;
    nit_sb.read_levels[1] = nit_sb.read_levels[2] = ReadLevel::Full;
    EXPECT_NE(preflop_steal_exploit(*seat_exploit(nit_sb, 1)),
              preflop_steal_exploit(*seat_exploit(nit_sb, 2)));
}

TEST(ViewSuggestion, NoStealNoteFromTheBlinds) {
    // Every villain read as a Nit: the hero on the button gets the steal note, in the small
    // blind folded to or in the big blind after a limp he gets none, nor heads-up.
    struct Row {
        std::string name;
        std::size_t seats;
        std::size_t button;
        std::string_view line; // up to the hero (seat 0), nobody raising
        bool note;
    };
    const Row rows[] = {
        {"button", 4, 0, "f", true},
        {"small blind", 4, 3, "f f", false},
        {"big blind after a limp", 4, 2, "f f c", false},
        {"heads-up button", 2, 0, "", false},
        {"heads-up big blind", 2, 1, "c", false},
    };
    for (const Row& r : rows) {
        Session s = lab(r.seats, r.seats == 4 ? "AhQd 7c2d 8d3h 9c4s" : "AhQd 7c2d", "", r.button);
        for (std::size_t seat = 1; seat < r.seats; ++seat) {
            s.profiles[seat].style = Style::Nit;
            s.read_levels[seat] = ReadLevel::Full;
        }
        play(s, r.line);
        ASSERT_EQ(s.game.to_act, 0u) << r.name;
        ASSERT_EQ(s.game.current_bet, 100u) << r.name;
        const GameView v = build_game_view(s);
        EXPECT_EQ(v.preflop_steal.has_value(), r.note) << r.name;
        EXPECT_FALSE(v.preflop_exploit) << r.name;
    }
}

} // namespace
} // namespace poker
