#include "testutil/sessions.hpp"

namespace testutil {

poker::TableConfig cash_table(std::size_t seats, poker::Chips stack, poker::Chips small_blind,
                              poker::Chips big_blind) {
    poker::TableConfig c;
    c.num_seats = seats;
    c.small_blind = small_blind;
    c.big_blind = big_blind;
    c.starting_stack = stack;
    return c;
}

} // namespace testutil
