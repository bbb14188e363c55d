#include "gto/service.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "live_solve.hpp"
#include "navigation.hpp"
#include "service_internal.hpp"
#include "setup.hpp"
#include "trelvane/action_tree.hpp"
#include "trelvane/game/base.hpp"
#include "trelvane/game/interpreter.hpp"

namespace gto {
namespace {

using trelvane::ActionCode;
using trelvane::make_error;
using trelvane::SolverGame;
using trelvane::TreeAction;

// Settings check, betting tree and game, on the caller's thread. The tree is built within the
// game's memory budget, so a game too large to build is refused before its tree grows: that
// refusal is the game's, reported after the settings and the cards have been checked. The
// budget is read once here, so the tree and the arena are held to the same figure; a machine
// that can spare nothing now refuses before any counting.
Result<SolverGame> build(SolveSetup setup) {
    if (trelvane::Status checked = trelvane::check_tree_settings(setup.settings); !checked)
        return trelvane::prefixed_error("action tree: ", checked);
    const trelvane::MemoryBudget memory = trelvane::current_memory_budget();
    const trelvane::GameOptions options{memory.bytes};
    auto budget = trelvane::game_tree_budget(setup.board, setup.settings.initial_street, options);
    if (!budget) return trelvane::prefixed_error("game: ", budget);
    if (memory.bytes == 0) return make_error("game: " + trelvane::no_memory_refusal(memory));
    auto tree = trelvane::validate_tree_settings(std::move(setup.settings), *budget);
    if (!tree) return trelvane::prefixed_error("game: ", tree);
    auto game = trelvane::build_game(std::move(setup.board), std::move(*tree), options);
    if (!game) return trelvane::prefixed_error("game: ", game);
    return std::move(*game);
}

SolveOutput answered(Result<std::optional<SolveOutput>>&& result) {
    // Without a stale test nothing can abandon the solve.
    return std::move(**result);
}

std::string action_label(TreeAction action) {
    switch (action.code) {
    case ActionCode::Fold: return "Fold";
    case ActionCode::Check: return "Check";
    case ActionCode::Call: return "Call";
    case ActionCode::Bet: return "Bet " + std::to_string(action.amount());
    case ActionCode::Raise: return "Raise " + std::to_string(action.amount());
    case ActionCode::AllIn: return "All-in " + std::to_string(action.amount());
    default: return trelvane::fmt_tree_action(action);
    }
}

} // namespace

Result<SolveOutput> solve_spot(const SpotRequest& request, std::uint32_t max_iterations) {
    return solve_spot_inner(request, max_iterations);
}

Result<SolveOutput> solve_spot_inner(const SpotRequest& request, std::uint32_t max_iterations) {
    auto out = solve_spot_live(request, max_iterations, {});
    if (!out) return make_error(out.error());
    return answered(std::move(out));
}

Result<SolveOutput> solve_line(const LineRequest& request, std::uint32_t max_iterations) {
    auto out = solve_line_live(request, max_iterations, {});
    if (!out) return make_error(out.error());
    return answered(std::move(out));
}

Result<SolverGame> build_spot_game(const SpotRequest& request) {
    auto setup = prepare_spot(request);
    if (!setup) return make_error(setup.error());
    return build(std::move(*setup));
}

Result<SolverGame> build_line_game(const LineRequest& request) {
    auto setup = prepare_line(request);
    if (!setup) return make_error(setup.error());
    return build(std::move(*setup));
}

// The game lives only inside these calls, and its storage goes over the whole pool before the
// call returns: as soon as the answer is read or the solve stopped, while the memory watch still
// runs, or once `stopped` has been told of a stale stop. A live solve's control starts before
// the game's build, so that its memory watch sees all the solve takes; what ended it shapes the
// answer: a stale request nothing, the memory watch its text once the storage is released, the
// deadline the unfinished answer.
template <class Request, class Build, class Walk>
Result<std::optional<SolveOutput>> solve_live(const Request& request, std::uint32_t max_iterations,
                                              const SolveStops& stops, Build build, Walk walk,
                                              std::int32_t pot, std::optional<double> facing) {
    LiveSolve::End end = LiveSolve::End::Running;
    Result<std::optional<SolveOutput>> out = std::optional<SolveOutput>();
    {
        std::optional<LiveSolve> control;
        if (stops.deadline || stops.cutoff || stops.watch_memory) control.emplace(stops);
        auto game = build(request);
        if (!game) return make_error(game.error());
        LiveSolve* const c = control ? &*control : nullptr;
        // Nothing answered and the control did not end it: the request went stale.
        const auto stale = [&end](const Result<std::optional<SolveOutput>>& r) {
            return r && !r->has_value() && end == LiveSolve::End::Running;
        };
        out = solver_pool().run([&] {
            Result<std::optional<SolveOutput>> r = walk(*game, request, max_iterations, stops, c);
            if (c) end = c->end();
            // Left to the game's end, a finished solve's storage went on one thread, after the
            // watch had ended.
            if (!stale(r)) trelvane::release_storage(*game);
            return r;
        });
        control.reset();
        if (stale(out)) {
            if (stops.stopped) stops.stopped();
            solver_pool().run([&] { trelvane::release_storage(*game); });
            return out;
        }
    }
    if (out && !out->has_value()) {
        if (end == LiveSolve::End::ShortOfMemory) return make_error(std::string(kMemoryStopText));
        return std::optional<SolveOutput>(unfinished_answer(pot, facing));
    }
    return out;
}

Result<std::optional<SolveOutput>>
solve_spot_live(const SpotRequest& request, std::uint32_t max_iterations, const SolveStops& stops) {
    return solve_live(
        request, max_iterations, stops, build_spot_game,
        [](SolverGame& g, const SpotRequest& r, std::uint32_t n, const SolveStops& s,
           LiveSolve* c) { return navigate_spot(g, r, n, s, c); },
        request.starting_pot, request.facing_bet);
}

Result<std::optional<SolveOutput>>
solve_line_live(const LineRequest& request, std::uint32_t max_iterations, const SolveStops& stops) {
    return solve_live(
        request, max_iterations, stops, build_line_game,
        [](SolverGame& g, const LineRequest& r, std::uint32_t n, const SolveStops& s,
           LiveSolve* c) { return replay_line(g, r, n, s, c); },
        request.flop_pot, std::nullopt);
}

namespace {

// The opponent's weight here against his weight at the root, over the hands the board and the
// hero's cards leave him: the solved strategy's frequencies of his actions along the line.
double opponent_reach(const SolverGame& game, int opp, trelvane::HolePair hero) {
    const trelvane::NavigationState& nav = game.navigation;
    trelvane::CardSet blocked = trelvane::card_set(hero);
    for (const trelvane::CardId c : game.card_config.flop) blocked |= trelvane::card_bit(c);
    for (const trelvane::CardId c : {nav.current_turn, nav.current_river})
        if (c != trelvane::kNoCard) blocked |= trelvane::card_bit(c);
    const auto& cards = game.private_cards[opp];
    double now = 0.0, root = 0.0;
    for (std::size_t h = 0; h < cards.size(); ++h) {
        if (trelvane::card_set(cards[h]) & blocked) continue;
        now += nav.weights[opp][h];
        root += game.initial_weights[opp][h];
    }
    return root > 0.0 ? now / root : 0.0;
}

// The pot at the current decision: the root's, what both have matched since, and the bet faced.
std::int32_t decision_pot(const SolverGame& game) {
    const trelvane::NavigationState& nav = game.navigation;
    const std::int64_t matched = game.nodes[trelvane::current_node_index(game)].amount;
    const std::int64_t faced = std::abs(std::int64_t{nav.committed[0]} - nav.committed[1]);
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>(game.tree_config.starting_pot + 2 * matched + faced, 1,
                                 std::numeric_limits<std::int32_t>::max()));
}

} // namespace

Result<SolveOutput> build_result(SolverGame& game, int hero, std::string_view hero_hand,
                                 float exploitability, std::optional<double> facing_bet,
                                 std::int32_t starting_pot) {
    trelvane::normalize_weights(game);
    const auto pair = parse_hero_hand(hero_hand);
    if (!pair) return make_error(pair.error());
    const auto& hands = game.private_cards[hero];
    const auto found = std::find(hands.begin(), hands.end(), *pair);
    if (found == hands.end()) return make_error(not_in_range_text(hero_hand));
    const std::size_t i = static_cast<std::size_t>(found - hands.begin());
    const std::size_t n = hands.size();

    const std::vector<TreeAction> actions = trelvane::available_actions(game);
    const std::vector<float> strategy = trelvane::current_strategy(game);
    const std::vector<float> values = trelvane::action_values(game, hero);
    const auto entry = [&](const std::vector<float>& list, std::size_t k) {
        const std::size_t at = k * n + i;
        return at < list.size() ? list[at] : 0.0f;
    };

    SolveOutput out;
    for (std::size_t k = 0; k < actions.size(); ++k) {
        const float freq = entry(strategy, k);
        (freq > 0.001f ? out.actions : out.unplayed)
            .push_back({action_label(actions[k]), freq, entry(values, k)});
    }
    std::stable_sort(out.actions.begin(), out.actions.end(),
                     [](const ActionRow& a, const ActionRow& b) { return a.freq > b.freq; });
    const std::vector<float> equity = trelvane::hand_equity(game, hero);
    out.hero_equity = i < equity.size() ? equity[i] : 0.0f;
    out.exploitability = exploitability;
    out.facing_bet = facing_bet;
    out.starting_pot = std::max<std::int32_t>(starting_pot, 1);
    out.opponent_reach = opponent_reach(game, 1 - hero, *pair);
    // The hero's own hand: none of it here when the line has him act as it never does.
    const float root_weight = game.initial_weights[hero][i];
    out.hero_reach = root_weight > 0.0f ? game.navigation.weights[hero][i] / root_weight : 0.0;
    out.decision_pot = decision_pot(game);
    out.min_bet = std::max<std::int32_t>(game.tree_config.min_bet, 1);
    return out;
}

} // namespace gto
