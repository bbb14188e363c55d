#include "app/close.hpp"

#include <gtest/gtest.h>

#include "poker/rng.hpp"

namespace {

void fill(app::AppState& state) {
    state.session_slot.lock()->emplace(poker::Rng::from_u64(1));
    state.lab_slot.lock()->emplace(poker::Rng::from_u64(2));
    state.drill_slot.lock()->emplace(poker::Rng::from_u64(3));
    state.tournament_slot.lock()->emplace();
    state.solve_epoch->store(7);
}

TEST(WindowClose, CloseRequestEmptiesSessionAndTournamentOnly) {
    app::AppState state;
    fill(state);
    app::handle_window_close(app::WindowEvent::CloseRequested, state, app::AppHandle{});
    EXPECT_FALSE(state.session_slot.lock()->has_value());
    EXPECT_FALSE(state.tournament_slot.lock()->has_value());
    EXPECT_TRUE(state.lab_slot.lock()->has_value());
    EXPECT_TRUE(state.drill_slot.lock()->has_value());
    EXPECT_EQ(state.solve_epoch->load(), 7u);
}

TEST(WindowClose, OtherEventsChangeNothing) {
    using E = app::WindowEvent;
    for (E event : {E::Resized, E::Moved, E::Focused, E::ScaleChanged, E::ThemeChanged, E::FileDrop,
                    E::Destroyed}) {
        app::AppState state;
        fill(state);
        app::handle_window_close(event, state, app::AppHandle{});
        EXPECT_TRUE(state.session_slot.lock()->has_value());
        EXPECT_TRUE(state.tournament_slot.lock()->has_value());
        EXPECT_TRUE(state.lab_slot.lock()->has_value());
        EXPECT_EQ(state.solve_epoch->load(), 7u);
    }
}

} // namespace
