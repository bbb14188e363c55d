#pragma once
// The commands that can finish a hand of the live session or tournament: the record of a hand
// just finished is handed to the keeper (kept_games.hpp) before the reply goes out.
#include <cstdio>
#include <exception>
#include <optional>
#include <utility>

#include "app/dispatch.hpp"
#include "app/kept_games.hpp"
#include "slot_command.hpp"

namespace app {

// `hands(object)` counts the finished hands, `summary(object)` builds the record's summary; the
// summary is built under the slot lock only when the count moved.
template <class T, class Hands, class Summarise, class Work, class Write>
void keeping_command(Call& call, Slot<T>& slot, std::string_view empty_text, Hands hands,
                     Summarise summary, Work&& work, Write&& write) {
    using Summary = std::invoke_result_t<Summarise&, const T&>;
    std::optional<Summary> finished;
    slot_command(
        *call.request.responder, slot, empty_text,
        [&](T& object) {
            const auto before = hands(object);
            auto result = work(object);
            // Without a data folder nothing is kept: no summary either.
            if (hands(object) != before && call.request.handle.data_dir()) {
                try {
                    finished.emplace(summary(object));
                } catch (const std::exception& e) {
                    std::fprintf(stderr, "veldrin: cannot keep the live game: %s\n", e.what());
                }
            }
            return result;
        },
        [&](auto&& record) {
            if (finished) call.request.state.kept->keep(call.request.handle, *finished);
            return write(std::forward<decltype(record)>(record));
        });
}

} // namespace app
