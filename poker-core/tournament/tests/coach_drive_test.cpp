// Seeded tournaments played to the end with the hero pressing, where no raise is open, each legal
// action on a copy of the spot and one of them in turn on the table, and the coach's action
// elsewhere. Every turn of the hero is coached, every view names every chart row, no note speaks
// of a raise that cannot be made without saying so, and a Mistake is booked exactly where the
// advice in the view, read from its own words, does not name the action pressed.
//
// VELDRIN_COACH_DRIVE=330 plays 330 tournaments of 9 to 45 runners (by hand; a few minutes).
#include "poker/cash/coach.hpp"
#include "poker/preflop/advice.hpp"
#include "poker/tournament/tourney.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tourney_spots.hpp"

using namespace poker;
using tourney_spots::named_category;
using tourney_spots::passive_action;
using tourney_spots::passive_kinds;

namespace {

std::uint32_t mistakes_of(const Tourney& t) {
    std::uint32_t sum = 0;
    for (const LeakTally& l : t.leak_stats) sum += l.mistakes;
    return sum;
}

std::uint32_t decisions_of(const Tourney& t) {
    std::uint32_t sum = 0;
    for (const LeakTally& l : t.leak_stats) sum += l.decisions;
    return sum;
}

// Whether the advice of a view with no raise open names the action; nothing where only a price
// decides (a call or fold against the ICM defence's advice is graded by what it loses).
std::optional<bool> advice_names(const TournamentView& v, ActionKind kind) {
    const LegalActions& legal = *v.legal;
    const std::string_view chosen = action_kind_category(kind);
    // A jam that is the whole stack can only be the call.
    const auto read = [&](std::string_view category) {
        return category == "raise" && legal.can_call ? std::string_view("call") : category;
    };
    if (v.coach_hint) {
        const std::string& a = v.coach_hint->action;
        std::string_view category = a == "Call the jam" ? "call"
                                    : a == "Check"      ? "check"
                                    : a == "Fold"       ? "fold"
                                                        : "raise";
        if (chosen == read(category)) return true;
        // A fold with a free check is the check.
        return category == "fold" && chosen == "check" && legal.can_check;
    }
    if (v.preflop) {
        double listed = 0.0;
        for (const PreflopActionRow& r : v.preflop->actions) {
            listed += r.freq;
            const std::string_view category = read(named_category(r.label));
            if (category == chosen || (category == "call" && chosen == "check")) return true;
        }
        return chosen == "fold" && listed < 0.999;
    }
    if (v.defence) {
        const bool go_on = icm_defence_continues(*v.defence);
        if ((chosen == "call" && go_on) || (chosen == "fold" && !go_on)) return true;
        return std::nullopt;
    }
    return true; // an unbet postflop spot is counted without loss
}

// Whether a text speaks of raising (a jam, an open, a bluff) or names a size.
bool suggests_raise(std::string_view text) {
    std::string l(text);
    std::transform(l.begin(), l.end(), l.begin(), [](unsigned char c) { return std::tolower(c); });
    for (const std::string_view w : {"raise", "3-bet", "4-bet", "5-bet", "jam", "shove", "squeeze",
                                     "iso", "re-steal", "steal", "bluff", "open", "size"})
        if (l.find(w) != std::string::npos) return true;
    // A size: a digit followed by "bb".
    for (std::size_t i = l.find("bb"); i != std::string::npos; i = l.find("bb", i + 1))
        if (i > 0 && std::isdigit(static_cast<unsigned char>(l[i - 1]))) return true;
    return false;
}

// A note where no raise is open: its last sentence "No raise is open — {play}." or "— {play}
// instead.", and what comes before it.
struct ClosedNote {
    std::string body;
    std::string play;
};

std::optional<ClosedNote> closed_note(const std::string& note) {
    const std::string_view lead = "No raise is open — ";
    const std::size_t at = note.rfind(lead);
    if (at == std::string::npos || (at > 0 && note[at - 1] != ' ')) return std::nullopt;
    const std::string tail = note.substr(at + lead.size());
    for (const char* play : {"fold", "call", "check"}) {
        if (tail == std::string(play) + "." || tail == std::string(play) + " instead.")
            return ClosedNote{note.substr(0, at == 0 ? 0 : at - 1), play};
    }
    return std::nullopt;
}

// The play a chart gives: its most frequent row, or the check or fold an unlisted remainder is
// played as.
std::string top_play(const std::vector<PreflopActionRow>& rows, const LegalActions& legal) {
    double listed = 0.0, best = -1.0;
    std::string play;
    for (const PreflopActionRow& r : rows) {
        listed += r.freq;
        if (r.freq > best) {
            best = r.freq;
            play = std::string(named_category(r.label));
        }
    }
    if (best < 1.0 - listed) play = legal.can_check ? "check" : "fold";
    return play;
}

void check_closed_note(const std::string& where, const std::string& note, const std::string& play) {
    const std::optional<ClosedNote> closed = closed_note(note);
    ASSERT_TRUE(closed) << where << ": " << note;
    EXPECT_FALSE(suggests_raise(closed->body)) << where << ": " << note;
    EXPECT_EQ(closed->play, play) << where << ": " << note;
}

void check_names(const TournamentView& v) {
    if (v.preflop) {
        for (const PreflopActionRow& r : v.preflop->actions) {
            EXPECT_NE(named_category(r.label), "")
                << "an unnamed row in " << v.preflop->situation << " · " << v.preflop->hand;
        }
    }
    if (v.coach_hint) {
        const std::string& a = v.coach_hint->action;
        EXPECT_TRUE(a == "Jam all-in" || a == "Call the jam" || a == "Re-steal jam" ||
                    a == "Check" || a == "Fold")
            << a;
    }
    if (!v.legal || v.legal->can_raise) return;
    // No raise open: nothing that cannot be played, unless the call is the whole stack.
    const bool call_is_jam = v.legal->can_call && v.legal->call_amount >= v.seats[0].stack;
    if (call_is_jam) return;
    if (v.coach_hint) {
        EXPECT_NE(v.coach_hint->action, "Jam all-in") << v.coach_hint->headline;
        EXPECT_NE(v.coach_hint->action, "Re-steal jam") << v.coach_hint->headline;
        // The headline names what can be played: a jam only where the call is made instead.
        const std::string& h = v.coach_hint->headline;
        if (!v.legal->can_call) {
            EXPECT_TRUE(h.starts_with("Nothing to call · check · ") ||
                        h.starts_with("BB option · check · "))
                << h;
            check_closed_note(h, v.coach_hint->note, "check");
        } else {
            EXPECT_FALSE(suggests_raise(v.coach_hint->note)) << h << ": " << v.coach_hint->note;
        }
    }
    if (v.preflop) {
        for (const PreflopActionRow& r : v.preflop->actions) {
            EXPECT_NE(named_category(r.label), "raise") << r.label;
        }
        // The note advises no raise and no size, and ends on the chart's own play.
        check_closed_note(v.preflop->situation + " · " + v.preflop->hand, v.preflop->note,
                          top_play(v.preflop->actions, *v.legal));
    }
}

struct Totals {
    std::uint32_t tournaments = 0, decisions = 0, closed = 0, pressed = 0, named = 0, unnamed = 0,
                  hints = 0, charts = 0, idle = 0, above_push_fold = 0;
};

// One tournament to its end; false once a check has failed.
bool drive(std::uint64_t field, Chips stack, Difficulty difficulty, std::uint64_t seed,
           Totals& totals) {
    Tourney t = tourney_new({field, stack, 9, 10}, difficulty, Rng::from_u64(seed));
    std::uint32_t turn = 0;
    for (std::uint32_t commands = 0; !t.finish_place; ++commands) {
        if (commands > 400000) {
            ADD_FAILURE() << "no end";
            return false;
        }
        if (t.game.street == Street::Complete) {
            tourney_next_hand(t);
        } else if (t.game.to_act != std::size_t{0}) {
            EXPECT_TRUE(tourney_step_bot(t));
        } else {
            // The advice is built only on the hero's turn: these are the views that carry it.
            const TournamentView v = build_tournament_view(t);
            EXPECT_TRUE(v.legal);
            if (!v.legal) return false;
            check_names(v);
            totals.decisions += 1;
            // The coach column is never idle on the hero's own turn.
            if (!(v.coach_hint || v.preflop || v.defence || v.betting)) {
                totals.idle += 1;
                ADD_FAILURE() << "no advice at hand " << t.hands_played << ", "
                              << street_name(v.stage) << ", bet " << v.current_bet << ", call "
                              << v.legal->call_amount;
            }
            const Seat& hero = t.game.seats[0];
            if (v.coach_hint && hero.stack + hero.committed_street > 12 * v.big_blind)
                totals.above_push_fold += 1;
            if (v.legal->can_raise) {
                EXPECT_TRUE(v.recommended_action);
                const std::uint32_t before = mistakes_of(t);
                EXPECT_FALSE(tourney_hero_action(t, *v.recommended_action));
                EXPECT_EQ(mistakes_of(t), before) << "the coach's own action";
            } else {
                totals.closed += 1;
                totals.hints += v.coach_hint ? 1 : 0;
                totals.charts += v.preflop ? 1 : 0;
                const bool graded = v.coach_hint || v.preflop || v.defence || v.betting;
                const std::vector<ActionKind> kinds = passive_kinds(*v.legal);
                for (const ActionKind k : kinds) {
                    Tourney copy = t;
                    const std::uint32_t before = mistakes_of(copy);
                    const std::uint32_t counted = decisions_of(copy);
                    EXPECT_FALSE(tourney_hero_action(copy, passive_action(k)));
                    totals.pressed += 1;
                    EXPECT_EQ(decisions_of(copy), counted + (graded ? 1 : 0));
                    const std::optional<bool> named = advice_names(v, k);
                    const std::uint32_t booked = mistakes_of(copy) - before;
                    if (named) {
                        totals.named += *named ? 1 : 0;
                        totals.unnamed += *named ? 0 : 1;
                        EXPECT_EQ(booked, *named ? 0u : 1u)
                            << "hand " << t.hands_played << " pressed " << action_kind_category(k)
                            << (v.coach_hint ? " against the hint " : "")
                            << (v.coach_hint ? v.coach_hint->action : "")
                            << (v.preflop ? " against the chart of " + v.preflop->situation : "");
                    }
                }
                EXPECT_FALSE(tourney_hero_action(t, passive_action(kinds[turn++ % kinds.size()])));
            }
        }
        if (::testing::Test::HasFailure()) return false;
    }
    totals.tournaments += 1;
    return true;
}

// By default 120 tournaments, most of them of nine runners (the larger fields' ICM takes most of
// the time); VELDRIN_COACH_DRIVE=N plays N spread evenly over 9, 18, 27 and 45 runners.
struct Schedule {
    std::uint32_t count = 120;
    bool even = false;
    std::uint64_t field(std::uint32_t i) const {
        if (even) return std::uint64_t{9} * (1 + i % 4 + (i % 4 == 3 ? 1 : 0));
        return i < 104 ? 9 : i < 112 ? 18 : i < 117 ? 27 : 45;
    }
};

Schedule schedule() {
    const char* n = std::getenv("VELDRIN_COACH_DRIVE");
    const long count = n ? std::strtol(n, nullptr, 10) : 0;
    if (count <= 0) return {};
    return {static_cast<std::uint32_t>(count), true};
}

} // namespace

TEST(TournamentCoachDrive, NoRaiseOpenEveryActionPressedBooksMistakesOnlyAgainstTheAdvice) {
    Totals totals;
    const Chips stacks[] = {1500, 5000, 15000};
    const Schedule plan = schedule();
    for (std::uint32_t i = 0; i < plan.count; ++i) {
        const std::uint64_t field = plan.field(i);
        const Chips stack = stacks[i % 3];
        const Difficulty difficulty = static_cast<Difficulty>((i / 3) % 3);
        const std::uint64_t seed = 0x5eed0000u + i;
        SCOPED_TRACE(::testing::Message()
                     << "field " << field << " stack " << stack << " difficulty "
                     << static_cast<int>(difficulty) << " seed " << seed);
        if (!drive(field, stack, difficulty, seed, totals)) return;
    }
    std::cout << totals.tournaments << " tournaments, " << totals.decisions << " decisions, "
              << totals.closed << " with no raise open (" << totals.hints << " push/fold, "
              << totals.charts << " charts): " << totals.pressed << " actions pressed, "
              << totals.named << " named by the advice, " << totals.unnamed << " not; "
              << totals.above_push_fold << " hints above 12 bb; " << totals.idle
              << " turns with no advice\n";
    EXPECT_GT(totals.closed, 100u);
    EXPECT_GT(totals.hints, 10u);
    EXPECT_GT(totals.charts, 10u);
    EXPECT_GT(totals.unnamed, 10u);
    EXPECT_EQ(totals.idle, 0u);
}
