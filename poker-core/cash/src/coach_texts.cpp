/*
 * Translates between the coach's row labels and the game's actions by matching words in lowercased
 * text. action_text turns a label into an action, and grade_preflop_decision finds the advice row
 * that fits the player's choice, first with label_matches and then through action_text, before
 * grade_against_rows gives the verdict. The remaining public functions shorten raise labels and
 * give sort keys for positions and postflop situations. No state is kept, but the results depend
 * on the exact wording of the labels.
 */
#include <algorithm>
#include <array>
#include <charconv>
#include <stdexcept>

#include "poker/cash/coach.hpp"
#include "poker/preflop/grading.hpp"

namespace poker {

namespace {

// clang-format off
constexpr std::array<std::string_view, 10> kRaiseWords = {
    "raise", "bet", "iso", "squeeze", "3-bet", "4-bet", "5-bet", "jam", "shove", "all-in",
};
constexpr std::array<std::string_view, 3> kAllInWords = {"jam", "shove", "all-in"};
constexpr std::array<std::string_view, 11> kPositionOrder = {
    "UTG", "UTG+1", "UTG+2", "MP", "MP+1", "LJ", "HJ", "CO", "BTN", "SB", "BB",
};
// clang-format on

std::string lower_ascii(std::string_view text) {
    std::string out(text);
    for (char& ch : out)
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    return out;
}

bool contains(std::string_view text, std::string_view word) {
    return text.find(word) != std::string_view::npos;
}

// The number written right before the first "bb": the longest run of digits and points ending
// there, or 2.5 when there is no "bb" or the run is not a number.
double size_before_bb(std::string_view lower) {
    constexpr double kDefault = 2.5;
    const std::size_t end = lower.find("bb");
    if (end == std::string_view::npos) return kDefault;
    std::size_t begin = end;
    while (begin > 0 &&
           ((lower[begin - 1] >= '0' && lower[begin - 1] <= '9') || lower[begin - 1] == '.'))
        --begin;
    // "raise 3.5bb" gives the run "3.5". "3.5 bb" gives an empty run because of the space, and
    // "1.2.3bb" parses only as far as "1.2", so both fall back to 2.5.
    const std::string_view run = lower.substr(begin, end - begin);
    double x = 0.0;
    const auto [ptr, ec] = std::from_chars(run.data(), run.data() + run.size(), x);
    if (run.empty() || ec != std::errc() || ptr != run.data() + run.size()) return kDefault;
    return x;
}

// Fold needs the exact label, while a chosen check also accepts a row that starts with "call".
// Raise words not tested here, such as "shove" or "iso", are left to the caller's second attempt
// through action_text.
bool label_matches(std::string_view lower, std::string_view chosen) {
    if (chosen == "fold") return lower == "fold";
    if (chosen == "call") return lower.starts_with("call") || contains(lower, "limp");
    if (chosen == "check") return lower == "check" || lower.starts_with("call");
    return contains(lower, "raise") || contains(lower, "bet") || contains(lower, "squeeze") ||
           contains(lower, "jam");
}

} // namespace

std::string_view action_kind_category(ActionKind kind) {
    switch (kind) {
    case ActionKind::Fold: return "fold";
    case ActionKind::Check: return "check";
    case ActionKind::Call: return "call";
    case ActionKind::Bet:
    case ActionKind::Raise: break;
    }
    return "raise";
}

// The order of the steps settles mixed labels: "Call 3-bet" is a call while calling is legal,
// although it contains a raise word. A label with no usable word, "Fold" included, becomes a check
// when checking is legal and a fold otherwise.
Action action_text(std::string_view label, const LegalActions& legal, Chips big_blind) {
    const std::string lower = lower_ascii(label);
    // Step 1: calls and limps.
    if (legal.can_call && (lower.starts_with("call") || contains(lower, "limp")))
        return Action::call();
    // Step 2: the first raise word decides, when raising is possible.
    bool raise_word = false;
    for (std::string_view word : kRaiseWords) {
        if (!contains(lower, word)) continue;
        raise_word = true;
        // Raising is closed, so the word is only remembered; the label then ends as a call further
        // down if calling is legal.
        if (!legal.can_raise) break;
        // std::clamp requires ordered bounds, so reversed ones are rejected before it can run.
        if (legal.min_raise_to > legal.max_raise_to)
            throw std::invalid_argument("action_text: min_raise_to above max_raise_to");
        Chips to = legal.max_raise_to;
        const bool all_in = std::any_of(kAllInWords.begin(), kAllInWords.end(),
                                        [&](std::string_view w) { return contains(lower, w); });
        if (!all_in) {
            // With a big blind of 100, "raise 2.5bb" asks for 250; if the minimum is 400, the
            // clamp lifts it to 400.
            to = round_chips(size_before_bb(lower) * static_cast<double>(big_blind));
            to = std::clamp(to, legal.min_raise_to, legal.max_raise_to);
        }
        return legal.call_amount > 0 ? Action::raise(to) : Action::bet(to);
    }
    // Steps 3-5: the passive words, then the fallbacks.
    if (legal.can_call && contains(lower, "call")) return Action::call();
    if (legal.can_check && contains(lower, "check")) return Action::check();
    if (raise_word && legal.can_call) return Action::call();
    if (legal.can_check) return Action::check();
    return Action::fold();
}

Feedback grade_preflop_decision(const PreflopAdvice& advice, ActionKind chosen,
                                const std::optional<LegalActions>& legal, Chips big_blind) {
    const std::string_view category = action_kind_category(chosen);
    const auto& rows = advice.actions;
    std::optional<std::size_t> match;
    // The first fitting row wins, so the order of the rows matters when several match the choice.
    // The reading through action_text is tried only when the words fail and the legal actions are
    // known.
    for (std::size_t i = 0; i < rows.size() && !match; ++i) {
        const std::string lower = lower_ascii(rows[i].label);
        bool hit = label_matches(lower, category);
        if (!hit && legal) {
            try {
                hit = action_kind_category(action_text(rows[i].label, *legal, big_blind).kind) ==
                      category;
            } catch (const std::invalid_argument&) {
                hit = false; // reversed raise bounds: the row cannot be read as an action
            }
        }
        if (hit) match = i;
    }
    // If no row fits, the grader receives an empty match and is still told whether the choice was
    // a fold.
    const Grade grade = grade_against_rows(rows, match, category == "fold");
    return Feedback{grade.verdict != Verdict::Mistake, grade.message};
}

std::string raise_action_label(std::string_view text) {
    // "Raise 2.5bb (60%)" becomes "Raise 2.5bb". Text that begins with " (" is returned whole, so
    // a label is never cut down to nothing.
    const std::size_t cut = text.find(" (");
    if (cut == std::string_view::npos || cut == 0) return std::string(text);
    return std::string(text.substr(0, cut));
}

std::uint32_t position_rank(std::string_view name) {
    // A name not in the list ranks 11, after "BB" at 10, so unknown positions sort last.
    const auto it = std::find(kPositionOrder.begin(), kPositionOrder.end(), name);
    return static_cast<std::uint32_t>(it - kPositionOrder.begin());
}

std::pair<std::uint32_t, std::uint32_t> situation_rank(std::string_view text) {
    std::uint32_t street = 3;
    if (text.starts_with("Flop"))
        street = 0;
    else if (text.starts_with("Turn"))
        street = 1;
    else if (text.starts_with("River"))
        street = 2;
    std::uint32_t bucket = 3;
    if (contains(text, "≤⅓"))
        bucket = 0;
    else if (contains(text, "⅓–⅔"))
        bucket = 1;
    else if (contains(text, "⅔–1×"))
        bucket = 2;
    // Pairs compare street first and bet size second: a turn text with "≤⅓" gives {1, 0} and sorts
    // before any river text. Texts without a known street or size get 3 in that place and come
    // last.
    return {street, bucket};
}

} // namespace poker
