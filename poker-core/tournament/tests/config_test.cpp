#include "poker/tournament/field.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

using namespace poker;

namespace {

struct ConfigCase {
    TournamentConfig config;
    std::optional<std::string_view> error;
};

constexpr std::string_view kField = "field size must be between 2 and 10000";
constexpr std::string_view kSeats = "seats per table must be between 2 and 10";
constexpr std::string_view kStack = "starting stack must be at least 1";
constexpr std::string_view kTotal = "field size × starting stack must be at most 9007199254740992";

} // namespace

// Each bound on both sides, and the order of the checks when several fail.
TEST(TournamentConfig, FirstFailingCheckInOrder) {
    const ConfigCase cases[] = {
        {{180, 15000, 9, 8}, std::nullopt},
        {{2, 1, 2, 0}, std::nullopt},
        {{10000, 15000, 10, 0}, std::nullopt},
        {{1, 15000, 9, 8}, kField},
        {{0, 15000, 9, 8}, kField},
        {{10001, 15000, 9, 8}, kField},
        {{1, 0, 1, 8}, kField},
        {{90, 15000, 1, 8}, kSeats},
        {{90, 15000, 11, 8}, kSeats},
        {{90, 0, 0, 8}, kSeats},
        {{90, 0, 9, 8}, kStack},
        // 2^53 chips in all is still exact; one chip per player more is not.
        {{8, Chips{1} << 50, 9, 8}, std::nullopt},
        {{8, (Chips{1} << 50) + 1, 9, 8}, kTotal},
        {{10000, 900719925474, 9, 8}, std::nullopt},
        {{10000, 900719925475, 9, 8}, kTotal},
        // A product that wraps 64 bits is refused, not read as small.
        {{4096, Chips{1} << 52, 9, 8}, kTotal},
        {{2, ~Chips{0}, 9, 8}, kTotal},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.config.field_size << " players, " << c.config.starting_stack << " chips, "
                     << c.config.seats_per_table << " seats");
        EXPECT_EQ(tournament_config_error(c.config), c.error);
    }
}

// The minutes are carried, never checked.
TEST(TournamentConfig, MinutesNotChecked) {
    EXPECT_EQ(tournament_config_error({90, 15000, 9, 0}), std::nullopt);
    EXPECT_EQ(tournament_config_error({90, 15000, 9, ~std::uint32_t{0}}), std::nullopt);
}
