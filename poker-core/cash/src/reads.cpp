/*
 * Checks a guess about an opponent's playing style and hands back matching exploit advice, while
 * remembering how much has been learned about that seat. A correct guess can raise the seat's
 * entry in read_levels; a wrong one changes nothing and gives an empty result. Later lookups
 * rebuild the advice from that stored level and the seat's profile, so neither the guess nor the
 * advice has to be saved. The span-based functions hold the logic, and the Session versions pass
 * in the session's own arrays.
 */
#include "poker/cash/session.hpp"

namespace poker {

namespace {

// The four multipliers are neighbouring doubles, so a swapped pair still compiles; keep the order
// bluff-catch, bluff, thin value, steal. 1.0 means no deviation, as in the Reg and Balanced
// entries. Station passes 1.35, 0.35, 1.65, 0.8: catch bluffs more, bluff far less, value bet
// thinner, steal less.
ExploitAdvice advice(std::string_view style, double bluffcatch, double bluff, double thin_value,
                     double steal, std::string_view headline,
                     std::initializer_list<std::string_view> tips) {
    ExploitAdvice a;
    a.style = style;
    a.bluffcatch_mult = bluffcatch;
    a.bluff_mult = bluff;
    a.thin_value_mult = thin_value;
    a.steal_mult = steal;
    a.headline = headline;
    for (const std::string_view t : tips) a.tips.emplace_back(t);
    return a;
}

} // namespace

// Reg breaks out to the return after the switch, so a value outside the enumerators also ends up
// with the neutral Reg advice instead of running off the end.
ExploitAdvice exploit_advice_for_style(Style style) {
    // clang-format off
    switch (style) {
    case Style::Nit:
        return advice("Nit", 0.55, 1.55, 0.7, 1.6,
            "Honest & tight — fold to their aggression, attack relentlessly",
            {"Their bets and raises are value — overfold and never pay them off light.",
             "They fold far too much — steal their blinds and c-bet them off pots.",
             "Bluff them often; don't bother bluff-catching."});
    case Style::Tag:
        return advice("TAG", 0.92, 1.1, 0.95, 1.15,
            "Solid but tight — take small edges: steal a bit more, respect big bets",
            {"Steal their blinds and 3-bet-bluff a touch more — a tight range folds its bottom.",
             "Their double/triple barrels are under-bluffed — fold slightly below MDF.",
             "Keep every deviation small; a TAG notices and counters big ones."});
    case Style::Lag:
        return advice("LAG", 1.15, 0.9, 1.05, 0.9,
            "Wide & aggressive — widen your bluff-catchers, trap more",
            {"Call a touch wider against their barrels; they have bluffs.",
             "Trap more and bluff a little less than vs a reg."});
    case Style::Station:
        return advice("Station", 1.35, 0.35, 1.65, 0.8,
            "Calls everything — value bet relentlessly, never bluff",
            {"Bet thinner and bigger for value — they pay off with worse.",
             "Stop bluffing entirely; they do not fold.",
             "Their raises mean it — fold your bluff-catchers when they finally raise."});
    case Style::Reg: break;
    }
    return advice("Reg", 1.0, 1.0, 1.0, 1.0,
        "Solid & balanced — play close to GTO, take only small edges",
        {"Few exploits available — stick to GTO and avoid spewing.",
         "Pick up tiny edges from position and sizing, not big deviations."});
    // clang-format on
}

// Family advice is milder than or equal to the exact read, because less is known. Tight covers
// both Nit and TAG, so its numbers lie between theirs: bluff 1.25 sits between 1.55 and 1.1, steal
// 1.35 between 1.6 and 1.15. Keep that relation when retuning either table.
ExploitAdvice exploit_advice_for_family(CoarseStyle family) {
    // clang-format off
    switch (family) {
    case CoarseStyle::Tight:
        return advice("Tight", 0.8, 1.25, 0.85, 1.35,
            "Tight — steal wider, respect their aggression; pin nit-vs-TAG for more",
            {"Their range is strong — steal their blinds and 3-bet-bluff more preflop.",
             "Fold below MDF vs their bets and cut thin value — tight ranges connect.",
             "Is it a nit or a TAG? The nit read unlocks the big overfold exploit."});
    case CoarseStyle::Balanced:
        return advice("Balanced", 1.0, 1.0, 1.0, 1.0,
            "Balanced — stay at GTO; no standing exploit",
            {"Play the equilibrium — deviating vs a balanced player only costs EV."});
    case CoarseStyle::Aggressive:
        return advice("Aggressive", 1.1, 0.95, 1.05, 0.95,
            "Aggressive — widen your bluff-catchers, let them hang themselves",
            {"Call above MDF vs their barrels — aggression means bluffs are in there.",
             "Trap more, bluff a touch less; they build the pot for you."});
    case CoarseStyle::Loose: break;
    }
    return advice("Loose", 1.2, 0.55, 1.45, 0.85,
        "Loose & sticky — value bet thinner, cut the bluffs",
        {"Widen your value bets — the loose-value exploit is the safest in poker.",
         "Cut multi-street bluffs; take free cards with air instead."});
    // clang-format on
}

ReadResult check_read_at(std::span<ReadLevel> read_levels, std::span<const BotProfile> profiles,
                         std::size_t hero_seat, std::size_t seat, Style guess) {
    // The range checks must stay ahead of profiles[seat]; short-circuiting is what keeps the index
    // in bounds. The hero's own seat is refused as well.
    if (seat == hero_seat || seat >= profiles.size() || seat >= read_levels.size() ||
        profiles[seat].style != guess)
        return {};
    // Full replaces None and Coarse alike, so an exact guess works without a coarse one first, and
    // repeating it changes nothing.
    read_levels[seat] = ReadLevel::Full;
    return {true, exploit_advice_for_style(guess)};
}

ReadResult check_coarse_read_at(std::span<ReadLevel> read_levels,
                                std::span<const BotProfile> profiles, std::size_t hero_seat,
                                std::size_t seat, CoarseStyle guess) {
    // Compares families, not styles: a guess of Tight succeeds against a Nit and against a TAG.
    if (seat == hero_seat || seat >= profiles.size() || seat >= read_levels.size() ||
        family_of_style(profiles[seat].style) != guess)
        return {};
    ReadLevel& level = read_levels[seat];
    // Raises None only. A seat already at Full keeps that level when a coarse guess follows,
    // although the advice returned below is still the family's.
    if (level == ReadLevel::None) level = ReadLevel::Coarse;
    return {true, exploit_advice_for_family(guess)};
}

ReadResult check_read(Session& session, std::size_t seat, Style guess) {
    return check_read_at(session.read_levels, session.profiles, session.hero_seat, seat, guess);
}

ReadResult check_coarse_read(Session& session, std::size_t seat, CoarseStyle guess) {
    return check_coarse_read_at(session.read_levels, session.profiles, session.hero_seat, seat,
                                guess);
}

// Takes the style from the profile, which is sound because the checks above raise a level only
// after the guess matched that profile. An unread seat, or one outside either span, yields
// nullopt.
std::optional<ExploitAdvice> tourney_seat_exploit(std::span<const ReadLevel> read_levels,
                                                  std::span<const BotProfile> profiles,
                                                  std::size_t seat) {
    if (seat >= read_levels.size() || seat >= profiles.size()) return std::nullopt;
    switch (read_levels[seat]) {
    case ReadLevel::Full: return exploit_advice_for_style(profiles[seat].style);
    case ReadLevel::Coarse: return exploit_advice_for_family(family_of_style(profiles[seat].style));
    case ReadLevel::None: break;
    }
    return std::nullopt;
}

std::optional<ExploitAdvice> seat_exploit(const Session& session, std::size_t seat) {
    return tourney_seat_exploit(session.read_levels, session.profiles, seat);
}

} // namespace poker
