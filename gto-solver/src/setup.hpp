#pragma once
// From a request's texts to the card configuration and tree settings of its game.
#include <string>
#include <string_view>
#include <vector>

#include "gto/service.hpp"
#include "trelvane/bet_size.hpp"
#include "trelvane/hand.hpp"

namespace gto {

struct SolveSetup {
    trelvane::BoardSetup board;
    trelvane::TreeSettings settings;
};

// Every text check of a spot or line request, in the order the refusals are reported.
Result<SolveSetup> prepare_spot(const SpotRequest& request);
Result<SolveSetup> prepare_line(const LineRequest& request);

// A size text such as "33%, 50%, 75%": the percents, plus `extra` when `with_extra` is set and
// it lies more than 6 from every entry, ascending.
std::string format_size_list(const std::vector<int>& percents, bool with_extra, int extra);

// `text` without its plain spaces (tabs and other white space stay).
std::string without_spaces(std::string_view text);

} // namespace gto
