// JSON writer and readers: float text, a long FreqBucket list both ways, a drill_answer
// argument payload, the cash and tournament table views, the hand history, a long PositionPerf
// list and the history files. Peak heap comes from the counting operator new below.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstdint>
#include <cstdlib>
#include <new>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "records/arguments.hpp"
#include "records/game_view.hpp"
#include "records/json_value.hpp"
#include "records/json_writer.hpp"
#include "records/perf_rows.hpp"
#include "records/rows.hpp"
#include "records/session_history.hpp"
#include "records/tournament_history.hpp"
#include "records/tournament_view.hpp"
#include "testutil/seats.hpp"

// ---- Counting allocator: live bytes of this thread while a measurement runs -----------------

namespace {
// Counting is per thread and off by default, so allocations on other threads stay out of the
// figure, and while a timed loop runs the replaced operators cost no more than a flag test on top
// of malloc and free.
thread_local bool g_counting = false;
// Signed because it may drop below zero: a block allocated before counting began and freed during
// it is subtracted without ever having been added. The peak starts at zero and moves up only, so
// such a dip cannot make it negative.
thread_local std::int64_t g_live = 0;
thread_local std::int64_t g_peak = 0;

// Counts what malloc really set aside rather than what was asked for. operator delete subtracts
// the same malloc_usable_size figure, so a block that is allocated and freed while counting
// cancels out exactly.
void note_alloc(void* p) {
    if (!g_counting) return;
    g_live += static_cast<std::int64_t>(malloc_usable_size(p));
    if (g_live > g_peak) g_peak = g_live;
}

// Peak bytes held at once during `run`, above what was held before it.
template <class Run>
std::int64_t peak_heap(Run run) {
    // Both counters are cleared before the flag goes up, so the peak is relative to this call
    // alone. Calls must not nest: an inner one would zero the outer one's counters and switch its
    // counting off on return.
    g_live = 0;
    g_peak = 0;
    g_counting = true;
    // Whatever `run` creates and destroys inside itself is counted both ways, yet the peak keeps
    // the highest point, so a result dropped at the end of `run` still shows in the returned
    // figure.
    run();
    g_counting = false;
    return g_peak;
}
} // namespace

// The standard array and nothrow forms call this one by default, so their memory is counted too.
// Over-aligned allocations and direct malloc calls do not pass through here. A request for zero
// bytes asks malloc for one, since malloc(0) may return null and that would be taken for
// exhaustion.
void* operator new(std::size_t size) {
    void* p = std::malloc(size == 0 ? 1 : size);
    if (p == nullptr) throw std::bad_alloc();
    note_alloc(p);
    return p;
}
// The size has to be read before free, because the block may not be touched afterwards. With
// counting off, the call is a plain free, which accepts null.
void operator delete(void* p) noexcept {
    if (p != nullptr && g_counting) g_live -= static_cast<std::int64_t>(malloc_usable_size(p));
    std::free(p);
}
// The size the compiler passes is the requested one, while the counter holds usable sizes, so it
// is ignored and the unsized form does the subtraction once.
void operator delete(void* p, std::size_t) noexcept {
    operator delete(p);
}

namespace {

// ---- Fixtures -------------------------------------------------------------------------------

// Values of the kinds the records hold: percentages and big blinds with a few decimals, whole
// numbers, shares below one, sums of many small terms, and extremes.
std::vector<double> mixed_doubles(std::size_t count) {
    // A fixed seed gives the same values on each run of a build, so timings from two runs compare
    // the same number texts.
    std::mt19937_64 gen(17);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<double> values(count);
    for (std::size_t i = 0; i < count; ++i) {
        const double u = unit(gen);
        // The index picks the kind, so each kind takes a fifth of the list and neighbours differ
        // in magnitude and text length.
        switch (i % 5) {
        case 0: values[i] = std::round(u * 10000.0) / 100.0; break; // 57.31
        case 1: values[i] = std::floor(u * 1e6); break;             // 123456.0
        case 2: values[i] = u; break;                               // 0.7345...
        // The cast to int comes before the subtraction, because gen() % 40 is unsigned and taking
        // 20 from a smaller number would wrap. The exponent runs from -20 to 19 and this case
        // alone yields negative values: u = 0.25 with gen() % 40 = 25 gives -0.25 × 10^5 = -25000.
        case 3: values[i] = (u - 0.5) * std::pow(10.0, static_cast<int>(gen() % 40) - 20); break;
        default: values[i] = u * 1e-7; break;
        }
    }
    return values;
}

// freq_rows indexes this table with i % 6 and the next with i % 4, so the moduli must follow the
// table lengths. The pairs repeat after 12 rows; longer lists hold the same situation and category
// several times with different numbers.
const char* const kSituations[] = {"Unopened (RFI)", "Facing a limp",  "Facing a raise",
                                   "Facing a 3-bet", "Blind vs blind", "Facing a 4-bet"};
const char* const kCategories[] = {"raise", "call", "check", "fold"};

// Builds rows whose numbers fit together: n trials with chance p, the expected count p·n, a drawn
// count from 0 to n, and the variance p·(1-p)·n. With n = 100 and p = 0.25 the two derived values
// are 25 and 18.75. Each call seeds its own generator, so equal counts give equal rows.
std::vector<poker::FreqBucket> freq_rows(std::size_t count) {
    std::mt19937_64 gen(23);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<poker::FreqBucket> rows(count);
    for (std::size_t i = 0; i < count; ++i) {
        // The added one keeps n within 1 to 900, so no row stands for zero trials.
        const std::uint64_t n = 1 + gen() % 900;
        const double p = unit(gen);
        rows[i] = {
            kSituations[i % 6],         kCategories[i % 4], n,
            p * static_cast<double>(n), gen() % (n + 1),    p * (1 - p) * static_cast<double>(n)};
    }
    return rows;
}

// Produces the reading benchmark's input with the project's own writer, so reader and writer have
// to agree on the format for that benchmark to run.
std::string freq_list_text(std::size_t count) {
    std::string text;
    records::write_freq_bucket_list(freq_rows(count), text);
    return text;
}

// ---- Benchmarks -----------------------------------------------------------------------------

void BM_JsonWriteFloat(benchmark::State& state) {
    // Generated before the loop so that only the formatting of the numbers is timed, not the
    // random draws.
    const std::vector<double> values = mixed_doubles(1'000'000);
    for (auto _ : state) {
        // A new buffer for each pass puts the growth and release of the string inside the timing;
        // reusing one would hide that cost after the first pass.
        std::string out = records::new_reply_buffer();
        for (double v : values) {
            records::write_float(out, v);
            out += ',';
        }
        // Hands the text to the library as used, so the compiler cannot drop the writing as dead
        // work.
        benchmark::DoNotOptimize(out.data());
    }
    // One pass writes a million numbers, so the reported rate is numbers per second and not passes
    // per second.
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(values.size()));
}
BENCHMARK(BM_JsonWriteFloat)->Unit(benchmark::kMillisecond);

void BM_JsonWriteFreqBucketList(benchmark::State& state) {
    const std::vector<poker::FreqBucket> rows = freq_rows(10'000);
    // Set again on every pass to the same size, since the rows do not change. The library runs the
    // loop at least once, so the value is filled in before it serves as a divisor below.
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::string out = records::new_reply_buffer();
        records::write_freq_bucket_list(rows, out);
        bytes = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    // The heap is measured in one extra run after the timed loop, which keeps the cost of the
    // malloc_usable_size calls out of the timings. The rows exist before counting starts, so the
    // peak covers the output and the writer's own allocations.
    const std::int64_t peak = peak_heap([&] {
        std::string out = records::new_reply_buffer();
        records::write_freq_bucket_list(rows, out);
    });
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
    state.counters["output_bytes"] = static_cast<double>(bytes);
    // Peak bytes per byte of text: a peak of 3 MB for a text of 1.5 MB reports 2.0. A string that
    // grows holds its old and new blocks together while it copies, which pushes the ratio above
    // one.
    state.counters["peak_heap_per_output"] = static_cast<double>(peak) / static_cast<double>(bytes);
}
BENCHMARK(BM_JsonWriteFreqBucketList)->Unit(benchmark::kMillisecond);

void BM_JsonReadFreqBucketList(benchmark::State& state) {
    // The text is made once, outside both the timing and the heap count, so the figures cover
    // parsing and the rows it builds.
    const std::string text = freq_list_text(10'000);
    for (auto _ : state) {
        auto rows = records::read_document(text, records::read_freq_bucket_list);
        benchmark::DoNotOptimize(rows.data());
    }
    // The rows are a temporary that dies at the end of the statement, still under counting. The
    // peak has already recorded them together with whatever the reader held beside them.
    const std::int64_t peak = peak_heap([&] {
        benchmark::DoNotOptimize(records::read_document(text, records::read_freq_bucket_list));
    });
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
    state.counters["text_bytes"] = static_cast<double>(text.size());
    // Relates the heap to the size of the input, which makes the figure comparable with other
    // lists and with other row counts.
    state.counters["peak_heap_per_text"] =
        static_cast<double>(peak) / static_cast<double>(text.size());
}
BENCHMARK(BM_JsonReadFreqBucketList)->Unit(benchmark::kMillisecond);

// A drill_answer call: the chosen category and a 60-row bias, parsed and decoded.
void BM_JsonParseArgs(benchmark::State& state) {
    // The object is put together by hand: opening text, the list, then the closing brace. This
    // depends on write_freq_bucket_list appending to the string it is given and leaving the
    // earlier text in place.
    std::string payload = R"({"category":"raise","bias":)";
    records::write_freq_bucket_list(freq_rows(60), payload);
    payload += '}';
    for (auto _ : state) {
        // Parsing to a generic value and decoding the two arguments are timed together, as one
        // call needs both. The value is declared ahead of the reader that is built on it, so it
        // also outlives it.
        const records::Value args = records::parse_value(payload);
        const records::ArgumentReader reader("drill_answer", args);
        auto category = reader.required("category", records::decode_text);
        // An optional argument comes back as something that may be empty. The dereference below is
        // valid because the payload built above contains the key.
        auto bias = reader.optional("bias", records::decode_bias);
        benchmark::DoNotOptimize(category.data());
        benchmark::DoNotOptimize(bias->data());
    }
    // The rate is measured in bytes of the whole payload, including the hand-written object around
    // the list.
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(payload.size()));
    state.counters["payload_bytes"] = static_cast<double>(payload.size());
}
BENCHMARK(BM_JsonParseArgs)->Unit(benchmark::kMicrosecond);

// ---- Table view and hand history ------------------------------------------------------------

const char* const kPositions[] = {"UTG", "UTG+1", "UTG+2", "MP", "LJ",
                                  "HJ",  "CO",    "BTN",   "SB", "BB"};

// Derives each field from i with a different period, so neighbouring records differ but a given i
// yields the same content. For i = 4: Preflop, LJ, "vs raise", "Call", verdict 1 and a loss of 4 ×
// 0.35 = 1.4. The verdict cast needs the enum to have values 0 to 2. The note holds multi-byte
// characters, so the writer meets more than ASCII.
poker::DecisionRecord decision(std::uint64_t hand, std::size_t i) {
    const char* const streets[] = {"Preflop", "Flop", "Turn", "River"};
    return {hand,
            streets[i % 4],
            kPositions[i % 10],
            i % 2 == 0 ? "vs raise" : "fold vs bet",
            i % 3 == 0 ? "Raise 900" : "Call",
            static_cast<poker::Verdict>(i % 3),
            static_cast<double>(i % 7) * 0.35,
            "Facing ⅔-pot — MDF 60% → continue with the top of range · draws included"};
}

// Only the seat number and the stack depend on the argument: seat 3 has 9000 + 3 × 137 = 9411
// chips. The advice and the observed statistics are filled in, so each villain seat is written at
// its full size.
poker::SeatView villain_seat(std::size_t seat) {
    poker::SeatView s;
    s.seat = seat;
    s.stack = 9000 + 137 * seat;
    s.committed_street = 200;
    s.committed_total = 600;
    s.style = "TAG";
    s.skill = "Solid";
    s.read_level = poker::ReadLevel::Full;
    s.read_correct = true;
    s.coarse_style = "Tight";
    s.exploit = poker::ExploitAdvice{"TAG",
                                     0.85,
                                     1.2,
                                     0.9,
                                     1.35,
                                     "Folds too much to aggression — bluff more, value thinner",
                                     {"Steal the blinds wider: ⅓ more opens",
                                      "Barrel scare cards → they fold",
                                      "Respect the 3-bet · it is strong"}};
    s.observed =
        poker::ObservedStats{140, 30, 22, 6, 41, 28, 19, 11, {"AKs · opened", "QQ · 3-bet"}};
    return s;
}

// Nine seats, every optional record present, a full statistics panel.
poker::GameView full_view() {
    poker::GameView v;
    // The hero is pushed first and so sits at index 0, which is what to_act = 0 below refers to.
    poker::SeatView hero;
    hero.is_hero = true;
    hero.is_to_act = true;
    hero.stack = 10450;
    hero.hole = poker::HoleCards{poker::Card{poker::Rank::Ace, poker::Suit::Spades},
                                 poker::Card{poker::Rank::King, poker::Suit::Hearts}};
    v.seats.push_back(hero);
    // Seats 1 to 8 follow in order, so a seat's number equals its index in the vector.
    for (std::size_t seat = 1; seat < 9; ++seat) v.seats.push_back(villain_seat(seat));
    v.board = {poker::Card{poker::Rank::Queen, poker::Suit::Spades},
               poker::Card{poker::Rank::Jack, poker::Suit::Diamonds},
               poker::Card{poker::Rank::Two, poker::Suit::Clubs}};
    v.stage = poker::Street::Flop;
    v.current_bet = 400;
    v.min_raise = 400;
    v.big_blind = 200;
    v.total_pot = 5400;
    v.to_act = 0;
    v.hand_number = 188;
    v.legal = poker::LegalActions{0, true, false, true, 200, true, 800, 10650};
    v.recommended_action = poker::Action::raise(1200);
    v.pots = {poker::Pot{5000, {0, 1, 2, 3, 4, 5, 6, 7, 8}, {}}};
    v.hero_to_act = true;
    v.coach = poker::PreflopAdvice{"AKo",
                                   "BB",
                                   "Facing a raise",
                                   {{"3-bet", 0.72, true}, {"Call", 0.28, false}},
                                   "Read-adjusted: 3-bet wider vs a LAG opener — fold less"};
    v.feedback = poker::Feedback{true, "Good 3-bet — on plan"};
    v.session_pnl = -1350;
    poker::LiveStats& st = v.stats;
    st.hands_played = 187;
    st.decisions = 240;
    // Some statistics need nearly all the digits of a double and others, like 51.25, only a few,
    // so the writer meets both long and short number texts.
    st.accuracy_pct = 83.33333333333333;
    st.optimal_pct = 51.25;
    st.ev_lost_bb = 23.45;
    st.net_result_chips = -1350;
    // Follows from the other figures: -1350 chips at a big blind of 200 are -6.75 blinds, and over
    // 187 hands that is -3.6096 per 100 hands.
    st.bb_per_100 = -3.609625668449198;
    // The interval belongs to the mean before it: 97.3 / √187 is 7.115, and the mean minus and
    // plus 1.96 × 7.115 gives -17.55 and 10.33 when cut to two decimals.
    st.winrate = {-3.609625668449198, 97.3, 7.115, -17.55, 10.33, 0.95, 187, false, false};
    // Integer division puts three decisions on each hand, newest first: i = 0 to 2 belong to hand
    // 188, and i = 59 to hand 188 - 19 = 169.
    for (std::size_t i = 0; i < 60; ++i) st.recent.push_back(decision(188 - i / 3, i));
    for (std::size_t i = 0; i < 5; ++i) {
        st.by_villain.push_back({"Station", 48, 81.25, 4.5, 90, -420, -23.333333333333332});
    }
    for (const char* p : kPositions) {
        st.by_position.push_back({p, 24, 79.16666666666667, 2.35, 19, 380, 100.0});
    }
    for (std::size_t i = 0; i < 3; ++i) {
        st.by_skill.push_back({"Elite", 80, 77.5, 8.125, 187, -900, -24.06417112299465});
    }
    for (std::size_t i = 0; i < 8; ++i) {
        // The last value is the loss per decision: 6.75 over 22 decisions is 0.30682.
        st.leaks.push_back({"River · bluff-catch", 22, 9, 6.75, 0.3068181818181818});
    }
    st.freq_discipline = freq_rows(40);
    for (std::size_t i = 0; i < 12; ++i) {
        // Mean and variance follow the same rule as in freq_rows: 31 trials at 0.6 give 18.6, and
        // 18.6 × 0.4 gives 7.44.
        st.mdf_discipline.push_back({"Turn · vs ⅓–⅔-pot bet", 31, 17, 18.6, 7.44});
    }
    st.allin = {4, 5230.75, 4100.0};
    st.ev_bb_per_100 = 2.91;
    // The first four numbers agree with a bet of half the pot: 1 / 1.5 = 0.6667, 0.5 / 2 = 0.25
    // and 0.5 / 1.5 = 0.3333.
    v.defence = poker::DefenceMath{0.5,    0.6666666666666666,
                                   0.25,   0.3333333333333333,
                                   0.4213, true,
                                   0.1713, false,
                                   3.0,    true,
                                   9,      9,
                                   1,      0.0};
    // 0.2941 is the 0.25 of the defence record divided by the 0.85 beside it, so changing one of
    // these values calls for changing the others.
    v.defence_exploit =
        poker::DefenceExploit{"TAG", 0.85, 0.2941, true, "TAGs under-bluff — call a bit tighter"};
    v.betting = poker::BettingAdvice{8,
                                     0.4213,
                                     0.7395,
                                     0.082,
                                     poker::Recommendation::SemiBluffBet,
                                     poker::BoardTexture::Wet,
                                     0.66,
                                     0.0,
                                     9,
                                     9,
                                     1};
    v.betting_exploit = poker::BettingExploit{
        "TAG", 0.62, 0.75, 1.2, poker::Recommendation::ValueBet, "Bet ⅔ → fold to raises"};
    v.preflop_exploit = poker::PreflopExploit{"TAG", "Tighten", "3-bet value only vs a tight open"};
    v.preflop_steal = poker::PreflopExploit{"Tight", "Steal wider", "Blinds fold too often"};
    v.postflop_opponents = 8;
    v.hero_hand = "Nut flush draw + gutshot (12 outs)";
    return v;
}

void BM_JsonWriteGameView(benchmark::State& state) {
    // One view serves all passes and the heap run, so building it affects neither figure.
    const poker::GameView view = full_view();
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::string out = records::new_reply_buffer();
        records::write_game_view(view, out);
        bytes = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    const std::int64_t peak = peak_heap([&] {
        std::string out = records::new_reply_buffer();
        records::write_game_view(view, out);
    });
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
    state.counters["output_bytes"] = static_cast<double>(bytes);
    state.counters["peak_heap_per_output"] = static_cast<double>(peak) / static_cast<double>(bytes);
}
BENCHMARK(BM_JsonWriteGameView)->Unit(benchmark::kMicrosecond);

// A finished 9-seat hand: 20 actions over four streets, 3 graded decisions, a showdown.
poker::HandRecord finished_hand(std::uint64_t number) {
    poker::HandRecord h;
    h.hand_number = number;
    // The button moves with the hand number and returns to the same seat every nine hands; hand 10
    // has it on seat 1.
    h.button = number % 9;
    h.small_blind = 100;
    h.big_blind = 200;
    h.ante = 200;
    h.rake_bps = 500;
    h.rake_cap = 600;
    for (std::size_t seat = 0; seat < 9; ++seat) {
        h.stacks.push_back(20000 - 311 * seat);
        // The casts cover ranks 2 to 10 for the first card and 6 to 14 for the second, so the enum
        // must number its ranks to match. The suits differ, so no seat holds the same card twice.
        h.holes.push_back(poker::HoleCards{
            poker::Card{static_cast<poker::Rank>(2 + seat), poker::Suit::Clubs},
            poker::Card{static_cast<poker::Rank>(6 + seat % 9), poker::Suit::Hearts}});
        h.shown.push_back(seat < 3);
        // The cast to a signed type comes before the minus, because 300 + 10 × seat is unsigned
        // and negating it would wrap to a huge number. Seat 1 wins 4200; seat 4, for instance,
        // loses 340.
        h.net.push_back(seat == 1 ? 4200 : -static_cast<std::int64_t>(300 + 10 * seat));
        // Seat 0 has no style, so the list written for each hand contains an absent value next to
        // the present ones.
        h.styles.push_back(seat == 0 ? std::optional<std::string>() : "LAG");
    }
    h.board = {poker::Card{poker::Rank::Ten, poker::Suit::Hearts},
               poker::Card{poker::Rank::Nine, poker::Suit::Hearts},
               poker::Card{poker::Rank::Two, poker::Suit::Spades},
               poker::Card{poker::Rank::Three, poker::Suit::Diamonds},
               poker::Card{poker::Rank::Seven, poker::Suit::Clubs}};
    // Five actions fall on each street through i / 5, and the four kinds rotate with i % 4. For i
    // = 13: seat 4, street 2, a call, and a last value of 700 + 450 × 13 = 6550. The street cast
    // needs the enum to run from 0 to 3 in playing order.
    for (std::size_t i = 0; i < 20; ++i) {
        const poker::Action a = i % 4 == 0   ? poker::Action::raise(600 + 100 * i)
                                : i % 4 == 1 ? poker::Action::call()
                                : i % 4 == 2 ? poker::Action::fold()
                                             : poker::Action::check();
        h.actions.push_back({i % 9, static_cast<poker::Street>(i / 5), a, 700 + 450 * i});
    }
    for (std::size_t i = 0; i < 3; ++i) h.decisions.push_back(decision(number, i));
    return h;
}

void BM_JsonWriteHandHistory(benchmark::State& state) {
    std::vector<poker::HandRecord> hands;
    // Hand numbers start at 1; they change the number, the button and the decisions' hand
    // reference, while the remaining content repeats.
    for (std::uint64_t i = 1; i <= 500; ++i) hands.push_back(finished_hand(i));
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::string out = records::new_reply_buffer();
        records::write_hand_record_list(hands, out);
        bytes = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    const std::int64_t peak = peak_heap([&] {
        std::string out = records::new_reply_buffer();
        records::write_hand_record_list(hands, out);
    });
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
    state.counters["output_bytes"] = static_cast<double>(bytes);
    state.counters["peak_heap_per_output"] = static_cast<double>(peak) / static_cast<double>(bytes);
}
BENCHMARK(BM_JsonWriteHandHistory)->Unit(benchmark::kMillisecond);

void BM_JsonReadPerfRowList(benchmark::State& state) {
    std::mt19937_64 gen(31);
    std::vector<poker::PositionPerf> rows(10'000);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Decisions may be zero, which the accuracy below handles by itself. Hands start at one
        // because they are a divisor.
        const std::uint64_t decisions = gen() % 400;
        const std::uint64_t hands = 1 + gen() % 2000;
        // The draw is made signed before 100000 is taken off, giving -100000 to 99999; in unsigned
        // arithmetic half the results would wrap.
        const std::int64_t net = static_cast<std::int64_t>(gen() % 200000) - 100000;
        // Elements of a braced list are evaluated left to right, so the draws inside it come in a
        // fixed order. The accuracy is a true share, k of `decisions` with k no larger than it.
        // The last field turns chips into blinds per 100 hands: 5000 chips over 500 hands is 25
        // blinds, hence 5.0.
        rows[i] = {kPositions[i % 10],
                   decisions,
                   decisions == 0 ? 0.0
                                  : 100.0 * static_cast<double>(gen() % (decisions + 1)) /
                                        static_cast<double>(decisions),
                   static_cast<double>(gen() % 10000) / 100.0,
                   hands,
                   net,
                   static_cast<double>(net) / 200.0 / static_cast<double>(hands) * 100.0};
    }
    std::string text;
    records::write_position_perf_list(rows, text);
    for (auto _ : state) {
        auto back = records::read_document(text, records::read_position_perf_list);
        benchmark::DoNotOptimize(back.data());
    }
    const std::int64_t peak = peak_heap([&] {
        benchmark::DoNotOptimize(records::read_document(text, records::read_position_perf_list));
    });
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
    state.counters["text_bytes"] = static_cast<double>(text.size());
    state.counters["peak_heap_per_text"] =
        static_cast<double>(peak) / static_cast<double>(text.size());
}
BENCHMARK(BM_JsonReadPerfRowList)->Unit(benchmark::kMillisecond);

// ---- History files ------------------------------------------------------------------------

// A played session's summary: 5 style, 3 skill and 10 position rows, 40 frequency and 12 MDF
// rows, varied numbers.
poker::SessionSummary played_summary(std::mt19937_64& gen) {
    // Gives 0 to 99.99 in steps of a hundredth. Callers divide it by 7, 3 or 17 where they want a
    // fraction with many digits.
    auto pct = [&] { return static_cast<double>(gen() % 10000) / 100.0; };
    // Makes one row under any name; the style and skill loops below use it as well and copy its
    // fields into their own row types. Hands start at one because the last field divides by them.
    auto perf = [&](std::string name) {
        const std::uint64_t hands = 1 + gen() % 400;
        const std::int64_t net = static_cast<std::int64_t>(gen() % 20000) - 10000;
        return poker::PositionPerf{std::move(name),
                                   gen() % 300,
                                   pct(),
                                   pct() / 7.0,
                                   hands,
                                   net,
                                   static_cast<double>(net) / static_cast<double>(hands)};
    };
    poker::SessionSummary s;
    s.hands_played = 200 + gen() % 800;
    s.decisions = gen() % 600;
    s.accuracy_pct = pct();
    s.optimal_pct = pct();
    s.ev_lost_bb = pct() / 3.0;
    s.net_result_chips = static_cast<std::int64_t>(gen() % 40000) - 20000;
    // Uses a fixed 300 hands and not the drawn hands_played: 6000 chips are 300 blinds and give
    // 100.0, while 1000 chips give 16.666…, a number with a long text.
    s.bb_per_100 = static_cast<double>(s.net_result_chips) / 20.0 / 3.0;
    s.big_blind = 20;
    s.difficulty = "Medium";
    for (const char* style : {"Nit", "TAG", "LAG", "Station", "Reg"}) {
        // The style name travels in the `position` field of the helper row and is copied to the
        // front of the style row.
        const poker::PositionPerf p = perf(style);
        s.by_style.push_back({p.position, p.decisions, p.accuracy_pct, p.ev_lost_bb, p.hands,
                              p.net_chips, p.bb_per_100});
    }
    for (const char* skill : {"Weak", "Solid", "Elite"}) {
        const poker::PositionPerf p = perf(skill);
        s.by_skill.push_back({p.position, p.decisions, p.accuracy_pct, p.ev_lost_bb, p.hands,
                              p.net_chips, p.bb_per_100});
    }
    for (std::size_t i = 0; i < 10; ++i) s.by_position.push_back(perf(kPositions[i]));
    // These rows come from a generator of their own, so they are the same in each summary and do
    // not advance `gen`.
    s.freq = freq_rows(40);
    // Four rows per street, with the index at the end of the label to keep the labels distinct: i
    // = 5 becomes "Turn · vs ≤⅓-pot bet 5". The second count is at most the first, which starts at
    // one.
    for (std::size_t i = 0; i < 12; ++i) {
        const std::uint64_t faced = 1 + gen() % 60;
        s.mdf.push_back({std::string(i < 4   ? "Flop"
                                     : i < 8 ? "Turn"
                                             : "River") +
                             " · vs ≤⅓-pot bet " + std::to_string(i),
                         faced, gen() % (faced + 1), pct() / 5.0, pct() / 17.0});
    }
    s.allin = {static_cast<std::uint32_t>(gen() % 9), pct() * 31.0, pct() * 29.0};
    s.ev_bb_per_100 = s.bb_per_100 * 0.8;
    return s;
}

std::vector<records::SessionRecord> session_history(std::size_t count) {
    // One generator runs through the whole history, so the drawn numbers change from record to
    // record while the history as a whole is repeatable.
    std::mt19937_64 gen(77);
    std::vector<records::SessionRecord> out;
    for (std::size_t i = 0; i < count; ++i) {
        // Each record lies 3'600'000 ms, one hour, before the previous one, so the list runs from
        // newest to oldest without equal times.
        const std::uint64_t ts = 1765843200000 - i * 3'600'000;
        // The name appears on every third record and the note on every fifth, so all four
        // combinations occur: record 0 has both, 3 a name, 5 a note and 1 neither.
        out.push_back(
            {ts, ts,
             i % 3 == 0 ? std::optional<std::string>("Session " + std::to_string(i)) : std::nullopt,
             i % 5 == 0 ? std::optional<std::string>("Tilted after the cooler.") : std::nullopt,
             played_summary(gen)});
    }
    return out;
}

void BM_JsonWriteSessionHistory(benchmark::State& state) {
    // The benchmark's argument is the number of records; the history is built before timing
    // starts.
    const auto records = session_history(static_cast<std::size_t>(state.range(0)));
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::string out = records::session_history_to_json(records);
        bytes = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    const std::int64_t peak =
        peak_heap([&] { benchmark::DoNotOptimize(records::session_history_to_json(records)); });
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
    state.counters["output_bytes"] = static_cast<double>(bytes);
    state.counters["peak_heap_per_output"] = static_cast<double>(peak) / static_cast<double>(bytes);
}
// Two sizes a factor of ten apart show whether time and heap per byte hold steady as the history
// grows.
BENCHMARK(BM_JsonWriteSessionHistory)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_JsonReadSessionHistory(benchmark::State& state) {
    // The records exist only for the length of this statement; the text alone stays, so neither
    // the loop nor the heap run works beside them.
    const std::string text =
        records::session_history_to_json(session_history(static_cast<std::size_t>(state.range(0))));
    for (auto _ : state) {
        auto back = records::session_history_from_json(text);
        benchmark::DoNotOptimize(back.data());
    }
    const std::int64_t peak =
        peak_heap([&] { benchmark::DoNotOptimize(records::session_history_from_json(text)); });
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
    state.counters["text_bytes"] = static_cast<double>(text.size());
    state.counters["peak_heap_per_text"] =
        static_cast<double>(peak) / static_cast<double>(text.size());
}
BENCHMARK(BM_JsonReadSessionHistory)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

// ---- Tournament history and view ------------------------------------------------------------

const char* const kLeakCategories[] = {"Push/fold", "Preflop open", "Preflop defense",
                                       "Postflop call/fold", "Postflop bet"};
const char* const kRegimes[] = {"Off the bubble", "Bubble pressure", "Pay-jump / high ICM"};

// Takes a span so that tables of different lengths can share it, one row per name. Decisions are 1
// to 120, the second count lies between 0 and that number, and the last value is at most 1999 / 80
// = 24.9875.
std::vector<poker::TourneyLeakRow> leak_rows(std::mt19937_64& gen,
                                             std::span<const char* const> names) {
    std::vector<poker::TourneyLeakRow> rows;
    for (const char* name : names) {
        const auto decisions = static_cast<std::uint32_t>(1 + gen() % 120);
        rows.push_back({name, decisions, static_cast<std::uint32_t>(gen() % (decisions + 1)),
                        static_cast<double>(gen() % 2000) / 80.0});
    }
    return rows;
}

// A tournament's summary: 5 leak and 3 regime rows, and the cash summary's statistics rows.
poker::TournamentSummary tournament_summary(std::mt19937_64& gen) {
    // Drawn first, because the draws share one generator: moving this call would change every
    // number that follows it.
    const poker::SessionSummary rows = played_summary(gen);
    poker::TournamentSummary s;
    s.field_size = 180;
    s.paid_places = 27;
    // The place decides the money fields. Third place earns 0.3 / 3 = 0.1 of the pool, which is 18
    // buy-ins and a return of 1700 percent; any place after 27 earns nothing and returns -100. The
    // place stays within 1 to 180, so the finish percentage runs from 100 for the winner down to
    // 0.
    s.finish_place = 1 + gen() % 180;
    s.completed = true;
    s.in_the_money = s.finish_place <= 27;
    s.prize_fraction = s.in_the_money ? 0.3 / static_cast<double>(s.finish_place) : 0.0;
    s.cash_buyins = s.prize_fraction * 180.0;
    s.roi_pct = (s.cash_buyins - 1.0) * 100.0;
    s.finish_pct = 100.0 * static_cast<double>(180 - s.finish_place) / 179.0;
    s.hands_played = static_cast<std::uint32_t>(rows.hands_played);
    s.levels_reached = static_cast<std::uint32_t>(1 + gen() % 20);
    s.start_stack_bb = 75.0;
    s.peak_stack_bb = 75.0 + static_cast<double>(gen() % 9000) / 40.0;
    s.final_stack_bb = 0.0;
    s.pf_decisions = static_cast<std::uint32_t>(rows.decisions);
    s.pf_accuracy = rows.accuracy_pct;
    s.leaks = leak_rows(gen, kLeakCategories);
    // Takes the first row's category, which needs at least one leak row; the category table
    // provides five.
    s.biggest_leak = s.leaks.front().category;
    s.decisions_graded = s.pf_decisions + 40;
    s.decision_accuracy = rows.optimal_pct;
    s.ev_lost_bb = rows.ev_lost_bb;
    s.regime_stats = leak_rows(gen, kRegimes);
    s.by_style = rows.by_style;
    s.by_skill = rows.by_skill;
    s.by_position = rows.by_position;
    s.freq = rows.freq;
    s.mdf = rows.mdf;
    s.allin = rows.allin;
    s.difficulty = "Hard";
    return s;
}

void BM_JsonReadTournamentHistory(benchmark::State& state) {
    std::mt19937_64 gen(91);
    std::vector<records::TournamentRecord> list;
    for (std::int64_t i = 0; i < state.range(0); ++i) {
        // The loop index is signed like state.range, so it is made unsigned before the
        // multiplication. Records are two hours apart, newest first.
        const std::uint64_t ts = 1765843200000 - static_cast<std::uint64_t>(i) * 7'200'000;
        list.push_back({ts, ts,
                        i % 3 == 0 ? std::optional<std::string>("Sunday 180") : std::nullopt,
                        i % 5 == 0 ? std::optional<std::string>("Jam ⅔ wider") : std::nullopt,
                        tournament_summary(gen)});
    }
    // Building the summaries and writing them happen once, ahead of the loop, so that only reading
    // is timed.
    const std::string text = records::tournament_history_to_json(list);
    for (auto _ : state) {
        auto back = records::tournament_history_from_json(text);
        benchmark::DoNotOptimize(back.data());
    }
    const std::int64_t peak =
        peak_heap([&] { benchmark::DoNotOptimize(records::tournament_history_from_json(text)); });
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
    state.counters["text_bytes"] = static_cast<double>(text.size());
    state.counters["peak_heap_per_text"] =
        static_cast<double>(peak) / static_cast<double>(text.size());
}
BENCHMARK(BM_JsonReadTournamentHistory)->Arg(100)->Unit(benchmark::kMillisecond);

// Nine seats and every optional record present, on the cash view's table and statistics rows.
poker::TournamentView full_tournament_view() {
    // The table comes from the cash fixture and the statistics from a tournament summary with a
    // fixed seed, so a record added to either fixture has to be copied across here to be written.
    const poker::GameView cash = full_view();
    std::mt19937_64 gen(5);
    const poker::TournamentSummary summary = tournament_summary(gen);
    poker::TournamentView v;
    v.level = 9;
    v.small_blind = 100;
    v.big_blind = 200;
    v.ante = 25;
    // The field numbers agree with one another: 31 left and 27 paid leave 4 to the money, as the
    // advice text says; a stack of 10450 at a big blind of 200 is 52.25 blinds; and 180 stacks of
    // 3000 shared by 31 players average 17419.
    v.players_remaining = 31;
    v.field_size = 180;
    v.paid_places = 27;
    v.players_to_money = 4;
    v.near_bubble = true;
    v.hero_stack = 10450;
    v.hero_stack_bb = 52.25;
    v.avg_stack = 17419;
    v.hero_icm_share = 0.018342719831223443;
    v.finish_place = 31;
    v.hands_played = summary.hands_played;
    v.pf_decisions = summary.pf_decisions;
    v.pf_accuracy = summary.pf_accuracy;
    v.leaks = summary.leaks;
    v.biggest_leak = summary.biggest_leak;
    v.decisions_graded = summary.decisions_graded;
    v.decision_accuracy = summary.decision_accuracy;
    v.ev_lost_bb = summary.ev_lost_bb;
    v.regime_stats = summary.regime_stats;
    v.by_style = summary.by_style;
    v.by_skill = summary.by_skill;
    v.by_position = summary.by_position;
    v.freq_discipline = summary.freq;
    v.mdf_discipline = summary.mdf;
    v.allin = summary.allin;
    v.hands_until_level_up = 4;
    // Converts the cash seats in order, so the indices used by to_act still fit. The 200.0 passed
    // along equals the view's big blind.
    for (const poker::SeatView& s : cash.seats) v.seats.push_back(testutil::tourney_seat(s, 200.0));
    v.board = cash.board;
    v.stage = cash.stage;
    v.current_bet = cash.current_bet;
    v.min_raise = cash.min_raise;
    v.total_pot = cash.total_pot;
    v.to_act = cash.to_act;
    v.button = cash.button;
    v.legal = cash.legal;
    v.recommended_action = cash.recommended_action;
    v.icm_advice = "4 from the money: fold marginal calls, keep stealing from the medium stacks";
    v.hero_to_act = true;
    // The text repeats the numbers of the record, 31.8 narrowed to 24.3, and the factor 1.42
    // returns in the defence and betting records below; change them together.
    v.coach_hint = poker::PushFoldHint{"CO open · 12.5 BB eff",
                                       "Jam all-in",
                                       24.3,
                                       31.8,
                                       17.5,
                                       true,
                                       1.42,
                                       "Bubble pressure: jam range narrowed from 31.8% to 24.3%"};
    v.preflop = cash.coach;
    // The defence is dereferenced without a test, so full_view has to keep setting it.
    v.defence =
        poker::IcmDefence{*cash.defence, 1.42, 0.3721, true, cash.defence_exploit, 0.41, false};
    v.betting = cash.betting;
    v.betting_icm = poker::BettingIcmAdvice{1.42, 0.5, 0.7634, 0.6, "Smaller bets, fewer bluffs"};
    v.betting_exploit = cash.betting_exploit;
    v.preflop_exploit = cash.preflop_exploit;
    v.preflop_steal = cash.preflop_steal;
    v.hero_hand = cash.hero_hand;
    return v;
}

void BM_JsonWriteTournamentView(benchmark::State& state) {
    const poker::TournamentView view = full_tournament_view();
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::string out = records::tournament_view_to_json(view);
        bytes = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    const std::int64_t peak =
        peak_heap([&] { benchmark::DoNotOptimize(records::tournament_view_to_json(view)); });
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
    state.counters["output_bytes"] = static_cast<double>(bytes);
    state.counters["peak_heap_per_output"] = static_cast<double>(peak) / static_cast<double>(bytes);
}
BENCHMARK(BM_JsonWriteTournamentView)->Unit(benchmark::kMicrosecond);

} // namespace
