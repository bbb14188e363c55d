#pragma once
// The commands that can finish a hand of the live session or tournament: the record of a hand
// just finished is handed to the keeper (kept_games.hpp) before the reply goes out. Their view,
// and the game's plain view, also tell the window when the game's last keep failed.
#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "app/dispatch.hpp"
#include "app/kept_games.hpp"
#include "records/json_writer.hpp"
#include "records/replies.hpp"
#include "slot_command.hpp"

namespace app {

namespace detail {
template <class T>
struct IsStepReply : std::false_type {};
template <class V>
struct IsStepReply<records::StepReply<V>> : std::true_type {};
} // namespace detail

// `"keep_failed":"<reason>"` as the view's last key while the game's last keep failed; no key
// while its keeps work. A view reply ends with the view's brace; a step reply holds the view as
// its last value, so the view's brace is one before the end.
inline std::string with_keep_state(KeptGames& kept, KeptKind kind, std::string json,
                                   bool step_reply) {
    const std::optional<std::string> failure = kept.keep_failure(kind);
    const std::size_t tail = step_reply ? 2 : 1;
    if (!failure || json.size() < tail + 1 || json[json.size() - tail] != '}') return json;
    std::string key = ",\"keep_failed\":";
    records::write_string(key, *failure);
    json.insert(json.size() - tail, key);
    return json;
}

// A view command's writer with the keep state added.
template <class Write>
auto view_writer(Call& call, KeptKind kind, Write write) {
    return [&call, kind, write](auto&& record) {
        constexpr bool step = detail::IsStepReply<std::decay_t<decltype(record)>>::value;
        return with_keep_state(*call.request.state.kept, kind,
                               write(std::forward<decltype(record)>(record)), step);
    };
}

// `progress(object)` moves whenever the record to keep changes (a hand finished, a hand
// settled), `summary(object)` builds the record's summary; the summary is built under the slot
// lock only when it moved.
template <class T, class Progress, class Summarise, class Work, class Write>
void keeping_command(Call& call, Slot<T>& slot, std::string_view empty_text, KeptKind kind,
                     Progress progress, Summarise summary, Work&& work, Write&& write) {
    using Summary = std::invoke_result_t<Summarise&, const T&>;
    std::optional<Summary> finished;
    KeptGames& kept = *call.request.state.kept;
    slot_command(
        *call.request.responder, slot, empty_text,
        [&](T& object) {
            const auto before = progress(object);
            auto result = work(object);
            // Without a data folder nothing is kept: no summary either.
            if (progress(object) != before && call.request.handle.data_dir()) {
                try {
                    finished.emplace(summary(object));
                } catch (const std::exception& e) {
                    std::fprintf(stderr, "veldrin: cannot keep the live game: %s\n", e.what());
                    kept.note_failure(kind, e.what());
                }
            }
            return result;
        },
        view_writer(call, kind, [&](auto&& record) {
            if (finished) kept.keep(call.request.handle, *finished);
            return write(std::forward<decltype(record)>(record));
        }));
}

} // namespace app
