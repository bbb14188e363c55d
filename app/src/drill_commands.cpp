// The four drill commands: the one drill state, created by whichever comes first.
#include <exception>
#include <optional>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "commands.hpp"
#include "poker/preflop/drill.hpp"
#include "records/drill_records.hpp"

namespace app {

namespace {

using Bias = std::optional<std::vector<poker::FreqBucket>>;

std::span<const poker::FreqBucket> bias_or_empty(const Bias& bias) {
    if (!bias) return {};
    return *bias;
}

// Locks the drill slot, creates the state on first use and runs `work` on it; the record is
// written after the lock is released. Only the creation can fail (the entropy source); the
// slot then stays empty.
template <class Work, class Write>
void with_drill(Call& call, Work&& work, Write&& write) {
    Responder& responder = *call.request.responder;
    std::optional<std::invoke_result_t<Work&, poker::DrillState&>> record;
    {
        auto guard = call.request.state.drill_slot.lock();
        if (!guard->has_value()) {
            try {
                guard->emplace(poker::new_drill_state());
            } catch (const std::exception& e) {
                responder.err(std::string("from_entropy failed: ") + e.what());
                return;
            }
        }
        record.emplace(work(**guard));
    }
    responder.ok(write(*record));
}

} // namespace

void drill_next(Call& call) {
    const auto& bias = call.args.at<Bias>(0);
    const auto format = call.args.at<std::optional<poker::DrillFormat>>(1);
    const auto seats = call.args.at<std::optional<std::size_t>>(2);
    with_drill(
        call,
        [&](poker::DrillState& drill) {
            return poker::next_drill_question(drill, bias_or_empty(bias),
                                              format.value_or(poker::DrillFormat::Cash), seats);
        },
        records::drill_question_to_json);
}

void drill_answer(Call& call) {
    const auto& category = call.args.at<std::string>(0);
    const auto& bias = call.args.at<Bias>(1);
    with_drill(
        call,
        [&](poker::DrillState& drill) {
            return poker::grade_drill_answer(drill, category, bias_or_empty(bias));
        },
        records::drill_result_to_json);
}

void drill_stats(Call& call) {
    with_drill(call, poker::drill_stats_view, records::drill_stats_to_json);
}

void drill_reset(Call& call) {
    with_drill(
        call,
        [](poker::DrillState& drill) {
            poker::drill_reset_stats(drill);
            return poker::drill_stats_view(drill);
        },
        records::drill_stats_to_json);
}

} // namespace app
