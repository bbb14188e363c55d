#pragma once
// From a request's texts to the card configuration and tree settings of its game.
#include <string>
#include <string_view>
#include <vector>

#include "gto/service.hpp"
#include "trelvane/bet_size.hpp"
#include "trelvane/card.hpp"
#include "trelvane/hand.hpp"
#include "trelvane/range.hpp"

namespace gto {

struct SolveSetup {
    trelvane::BoardSetup board;
    trelvane::TreeSettings settings;
};

// Every text check of a spot or line request, in the order the refusals are reported; the
// hero's hand is checked last, before any game is built (see add_hero_combo).
Result<SolveSetup> prepare_spot(const SpotRequest& request);
Result<SolveSetup> prepare_line(const LineRequest& request);

// "hero hand {hand} not in the solved range", the request's text unchanged.
std::string not_in_range_text(std::string_view hero_hand);

// The hero's two cards from his hand text, or the refusal the result would have given.
Result<trelvane::HolePair> parse_hero_hand(std::string_view hero_hand);

// Checks the hero's hand against his range before the game exists, so a hand the solve could
// not answer is refused at once ("hero hand … not in the solved range" when it touches the
// `dead` cards). A combo without weight in his range is added at the smallest weight of the
// range's live combos: a player off the chart still gets the mix of the hand he holds, and a
// combo no heavier than the range's rarest one barely moves the opponent's strategy. A range
// with no live combo is left alone for the game to refuse.
trelvane::Status add_hero_combo(trelvane::RangeWeights& hero_range, std::string_view hero_hand,
                                trelvane::CardSet dead);

// A size text such as "33%, 50%, 75%": the percents, plus `extra` when `with_extra` is set and
// it lies more than 6 from every entry, ascending.
std::string format_size_list(const std::vector<int>& percents, bool with_extra, int extra);

// `text` without its plain spaces (tabs and other white space stay).
std::string without_spaces(std::string_view text);

} // namespace gto
