// The one command of the kept games: what the start stored from a program that had ended.
#include <string>

#include "app/kept_games.hpp"
#include "commands.hpp"
#include "records/json_writer.hpp"

namespace app {

// [{"game":"session"|"tournament","hands":u64}], in the order stored; the list is handed out
// once, so the page tells of it once.
void recovered_games(Call& call) {
    std::string out = "[";
    for (const RecoveredGame& game : call.request.state.kept->take_recovered()) {
        if (out.size() > 1) out += ',';
        out += "{\"game\":\"";
        out += kept_kind_name(game.kind);
        out += "\",\"hands\":";
        records::write_u64(out, game.hands);
        out += '}';
    }
    out += ']';
    call.request.responder->ok(std::move(out));
}

} // namespace app
