/*
 * Turns the text of bet sizes into typed, sorted size lists and checks the numeric settings of a
 * tree before it is built. A list is cut at commas and trimmed, then each piece is lowercased and
 * handed to the parser its letters select, and every number in it goes through one strict decimal
 * reader. The first failure ends the parse and comes back as an error text that quotes the piece
 * as the user spelled it. Nothing is kept between calls.
 */
#include "trelvane/bet_size.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace trelvane {

namespace {

// The largest signed 32-bit value, which a double holds exactly, so the comparison in parse_chips
// is exact and the cast after it fits.
constexpr double kMaxChips = 2147483647.0;

bool is_ascii_letter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool is_whole(double v) {
    return std::floor(v) == v;
}

std::string to_lower_ascii(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// Gives one part more than there are separators, so the result is never empty, and text known to
// contain `sep` has a parts[1]. The parts are views into `text`, which must outlive them.
std::vector<std::string_view> split_on(std::string_view text, char sep) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        std::size_t pos = text.find(sep, start);
        if (pos == std::string_view::npos) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, pos - start));
        start = pos + 1;
    }
}

Error size_error(std::string_view message, std::string_view piece) {
    return make_error(std::string(message) + std::string(piece));
}

// A whole count from 1 to 100: a raise cap or a number of streets.
Result<std::int32_t> read_count(std::string_view text, std::string_view what,
                                std::string_view piece) {
    std::optional<double> value = read_size_number(text);
    if (!value) return size_error("Invalid bet size: ", piece);
    const std::string name(what);
    // The reader accepts no sign, so zero is the one whole value below the range.
    if (*value == 0.0 || !is_whole(*value))
        return size_error(name + " must be a positive integer: ", piece);
    if (*value > 100.0) return size_error(name + " must be less than or equal to 100: ", piece);
    return static_cast<std::int32_t>(*value);
}

Result<BetSize> parse_multiplier(std::string_view rest, std::string_view piece, bool is_raise) {
    // bet_action throws on a PrevBetRelative, so this refusal is what keeps one out of the bet and
    // donk lists.
    if (!is_raise) return size_error("Relative size to the previous bet is not allowed: ", piece);
    std::optional<double> value = read_size_number(rest);
    if (!value) return size_error("Invalid bet size: ", piece);
    if (*value <= 1.0) return size_error("Multiplier must be greater than 1.0: ", piece);
    return BetSize(PrevBetRelative{*value});
}

// Reads chips, optionally followed by a raise cap: "50c3r" splits into "50" and "3r" and gives 50
// chips with cap 3. Without a cap the 0 stays, which raise_action takes as unlimited.
Result<BetSize> parse_chips(std::string_view lower, std::string_view piece, bool is_raise) {
    std::vector<std::string_view> parts = split_on(lower, 'c');
    std::optional<double> chips = read_size_number(parts[0]);
    if (!chips) return size_error("Invalid bet size: ", piece);
    if (!is_whole(*chips)) return size_error("Additional size must be an integer: ", piece);
    if (*chips > kMaxChips) return size_error("Additional size must be less than 2^31: ", piece);
    std::int32_t cap = 0;
    if (!parts[1].empty()) {
        if (!is_raise) return size_error("Raise cap is not allowed: ", piece);
        std::string_view cap_text = parts[1];
        if (!cap_text.ends_with('r')) return size_error("Invalid bet size: ", piece);
        const Result<std::int32_t> count =
            read_count(cap_text.substr(0, cap_text.size() - 1), "Raise cap", piece);
        if (!count) return Error{count.error()};
        cap = *count;
    }
    // Catches a second separator that the checks above let through: "50cc" splits into "50", ""
    // and "", and its empty second part looks like a missing cap.
    if (parts.size() > 2) return size_error("Invalid bet size: ", piece);
    return BetSize(AddChips{static_cast<std::int32_t>(*chips), cap});
}

// Reads an optional street count before the "e" and an optional pot percentage after it: "2e50%"
// gives 2 streets and a ratio of at most 0.5. A bare "e" leaves 0 streets, for which the tree
// build counts the streets left, and an infinite limit, which never lowers the ratio.
Result<BetSize> parse_geometric(std::string_view lower, std::string_view piece) {
    std::vector<std::string_view> parts = split_on(lower, 'e');
    std::int32_t streets = 0;
    if (!parts[0].empty()) {
        const Result<std::int32_t> count = read_count(parts[0], "Number of streets", piece);
        if (!count) return Error{count.error()};
        streets = *count;
    }
    double max_ratio = std::numeric_limits<double>::infinity();
    if (!parts[1].empty()) {
        std::string_view cap_text = parts[1];
        if (!cap_text.ends_with('%')) return size_error("Invalid bet size: ", piece);
        std::optional<double> value = read_size_number(cap_text.substr(0, cap_text.size() - 1));
        if (!value) return size_error("Invalid bet size: ", piece);
        max_ratio = *value / 100.0;
    }
    if (parts.size() > 2) return size_error("Invalid bet size: ", piece);
    return BetSize(GeometricStreets{streets, max_ratio});
}

Result<std::vector<BetSize>> parse_size_list(std::string_view text, bool is_raise) {
    std::vector<std::string_view> pieces = split_size_list(text);
    // Drops one empty piece at the end, so a trailing comma is allowed and an empty text gives an
    // empty list. An empty piece elsewhere, as in "50%,,100%", still fails in parse_bet_size.
    if (!pieces.empty() && pieces.back().empty()) pieces.pop_back();
    std::vector<BetSize> sizes;
    sizes.reserve(pieces.size());
    for (std::string_view piece : pieces) {
        Result<BetSize> size = parse_bet_size(piece, is_raise);
        if (!size) return make_error(size.error());
        sizes.push_back(*size);
    }
    // Equal sizes are kept here; player_actions removes the duplicate actions they lead to.
    std::sort(sizes.begin(), sizes.end());
    return sizes;
}

} // namespace

std::string_view street_name(TreeStreet street) {
    switch (street) {
    case TreeStreet::Flop: return "Flop";
    case TreeStreet::Turn: return "Turn";
    case TreeStreet::River: return "River";
    }
    return "Unknown";
}

// Empty pieces are kept, so the caller decides which of them are errors. The pieces are views into
// `text`.
std::vector<std::string_view> split_size_list(std::string_view text) {
    std::vector<std::string_view> pieces = split_on(text, ',');
    for (std::string_view& piece : pieces) piece = trim_unicode_space(piece);
    return pieces;
}

std::optional<double> read_size_number(std::string_view text) {
    bool has_digit = false;
    for (char c : text) {
        if (c == '+' || c == '-' || is_ascii_letter(c)) return std::nullopt;
        if (c >= '0' && c <= '9')
            has_digit = true;
        else if (c != '.')
            return std::nullopt;
    }
    // A lone "." has no digit and is refused, while ".5" and "5." both pass.
    if (!has_digit || std::count(text.begin(), text.end(), '.') > 1) return std::nullopt;
    double value = 0.0;
    auto [end, ec] =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
    // A number too large for a double sets `ec`, so the callers only see finite values that are
    // not negative.
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

Result<BetSize> parse_bet_size(std::string_view piece, bool is_raise) {
    const std::string lower = to_lower_ascii(piece);
    // The parsers get views into `lower`, which lives until this function returns; their results
    // hold only numbers or strings of their own.
    const std::string_view text = lower;
    if (text.empty()) return size_error("Invalid bet size: ", piece);
    if (text.ends_with('x'))
        return parse_multiplier(text.substr(0, text.size() - 1), piece, is_raise);
    if (text.find('c') != std::string_view::npos) return parse_chips(text, piece, is_raise);
    // Must come before the "%" test, because a capped geometric size such as "2e50%" also ends in
    // "%".
    if (text.find('e') != std::string_view::npos) return parse_geometric(text, piece);
    if (text.ends_with('%')) {
        std::optional<double> value = read_size_number(text.substr(0, text.size() - 1));
        if (!value) return size_error("Invalid bet size: ", piece);
        // Stored as a fraction of the pot: "75%" becomes 0.75, a bet of 150 into a pot of 200.
        return BetSize(PotPercent{*value / 100.0});
    }
    if (text == "a") return BetSize(AllInSize{});
    return size_error("Invalid bet size: ", piece);
}

Result<StreetBetSizes> parse_street_sizes(std::string_view bet_text, std::string_view raise_text) {
    // Bets are read first, so when both texts are bad the error is the one for the bets.
    Result<std::vector<BetSize>> bet = parse_size_list(bet_text, false);
    if (!bet) return make_error(bet.error());
    Result<std::vector<BetSize>> raise = parse_size_list(raise_text, true);
    if (!raise) return make_error(raise.error());
    return StreetBetSizes{std::move(*bet), std::move(*raise)};
}

// Donk bets follow the rules of first bets: no multipliers and no raise caps. An empty text still
// gives a DonkSizes, with an empty list.
Result<DonkSizes> parse_donk_sizes(std::string_view text) {
    Result<std::vector<BetSize>> donk = parse_size_list(text, false);
    if (!donk) return make_error(donk.error());
    return DonkSizes{std::move(*donk)};
}

// Reports the first setting that fails, with its value. validate_tree_settings calls this before
// it counts or builds any node.
Status check_tree_settings(const TreeSettings& s) {
    auto fail_int = [](std::string_view message, std::int64_t value) {
        return Status(make_error(std::string(message) + std::to_string(value)));
    };
    auto fail_float = [](std::string_view message, double value) {
        return Status(make_error(std::string(message) + shortest_decimal(value)));
    };
    if (s.starting_pot < 1) return fail_int("Starting pot must be positive: ", s.starting_pot);
    if (s.effective_stack < 1)
        return fail_int("Effective stack must be positive: ", s.effective_stack);
    if (s.min_bet < 1) return fail_int("Minimum bet must be positive: ", s.min_bet);
    if (s.rake_rate < 0.0) return fail_float("Rake rate must be non-negative: ", s.rake_rate);
    if (s.rake_rate > 1.0)
        return fail_float("Rake rate must be less than or equal to 1.0: ", s.rake_rate);
    if (s.rake_cap < 0.0) return fail_float("Rake cap must be non-negative: ", s.rake_cap);
    if (s.add_allin_threshold < 0.0)
        return fail_float("Add all-in threshold must be non-negative: ", s.add_allin_threshold);
    if (s.force_allin_threshold < 0.0)
        return fail_float("Force all-in threshold must be non-negative: ", s.force_allin_threshold);
    if (s.merging_threshold < 0.0)
        return fail_float("Merging threshold must be non-negative: ", s.merging_threshold);
    // Every pot of the tree is at most the starting pot plus both stacks; keeping that within
    // the signed 32-bit chip range keeps every tree amount and pot representable.
    const std::int64_t max_pot = std::int64_t{s.starting_pot} + 2 * std::int64_t{s.effective_stack};
    // The sum is taken in 64 bits because it can pass the 32-bit range: a pot of 100 with stacks
    // of 2147483647 gives 4294967394, which is refused here.
    if (max_pot > std::numeric_limits<std::int32_t>::max())
        return fail_int("Starting pot plus both stacks must be at most 2147483647: ", max_pot);
    return ok_status();
}

} // namespace trelvane
