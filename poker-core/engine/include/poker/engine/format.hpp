#pragma once
// Numbers inside coach and advice texts, written with a fixed number of decimals.
//
// The written value is the decimal nearest to the exact binary value, an exact half going to the
// even neighbour. `page_figure` and `signed_figure` instead write a figure exactly as the page
// does, for texts that must read as a figure the page shows beside them.
#include <string>

namespace poker {

// format_fixed(2.5, 0) == "2", format_fixed(0.125, 2) == "0.12", format_fixed(1.005, 2) ==
// "1.00" (the double lies below 1.005). A value that rounds to zero is written without a sign.
std::string format_fixed(double value, int decimals);

// A fraction written as a percentage with `decimals` decimals and no "%" sign: the exact value
// times 100 (a decimal shift, so no second rounding), e.g. format_percent(0.125) == "12".
std::string format_percent(double fraction, int decimals = 0);

// At most `decimals` decimals, trailing zeros dropped: format_at_most(1.755, 1) == "1.8",
// format_at_most(12.04, 1) == "12", format_at_most(12.5, 1) == "12.5". For numbers written into
// a sentence for the player.
std::string format_at_most(double value, int decimals);

// The shortest decimal that reads back to the same double: 12 -> "12", 12.5 -> "12.5",
// 0.1 -> "0.1". Very large or small magnitudes may come out in exponent form ("1e+300").
std::string format_shortest(double value);

// A figure as the page writes it with `digits` (0 to 2) decimals (its `whole`, `one_decimal`
// and `two_decimals`): x × 10^digits rounded to 12 significant digits, which drops the float's
// binary noise, then to the nearest integer, halves up: page_figure(0.285 * 100, 0) == "29",
// page_figure(0.04999999999999, 1) == "0.0", page_figure(2.5, 0) == "3"; a negative figure
// carries the minus sign U+2212: page_figure(-2.5, 0) == "−2".
std::string page_figure(double value, int digits);

// A signed figure as the page writes it (its `signed_figure`): the sign of the rounded value, "+"
// or the minus sign U+2212, so signed_figure(1.25, 1) == "+1.3", signed_figure(-1.25, 1) ==
// "−1.3", signed_figure(-0.4, 0) == "0" and a value that is not finite reads as zero.
std::string signed_figure(double value, int digits);

} // namespace poker
