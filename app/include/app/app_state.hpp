#pragma once
// The one application state every command works on, and the handle that finds the history
// folder.
//
// Four slots, each a mutex around an optional live object; a command locks at most one slot
// at a time and never holds a slot lock while the history mutex is taken, nor the reverse.
// `solve_epoch` (starts at 0, only grows), `solve_lock` and the answers kept for the session
// and the lab are shared handles so a solve job can outlive the command that started it.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>

#include "app/solve_answers.hpp"
#include "poker/cash/session.hpp"
#include "poker/preflop/drill.hpp"
#include "poker/tournament/tourney.hpp"

namespace app {

class KeptGames;
// A new keeper of the live games' files (kept_games.hpp).
std::shared_ptr<KeptGames> new_kept_games();

// The live tournament of the tournament slot.
using Tournament = poker::Tourney;

// A slot: the object is reached only through the guard, which holds the slot's mutex.
template <class T>
class Slot {
  public:
    class Guard {
      public:
        explicit Guard(Slot& slot) : lock_(slot.mutex_), object_(slot.object_) {}
        std::optional<T>& operator*() { return object_; }
        std::optional<T>* operator->() { return &object_; }

      private:
        std::unique_lock<std::mutex> lock_;
        std::optional<T>& object_;
    };

    Guard lock() { return Guard(*this); }

  private:
    std::mutex mutex_;
    std::optional<T> object_;
};

struct AppState {
    Slot<poker::DrillState> drill_slot;
    Slot<Tournament> tournament_slot;
    Slot<poker::Session> session_slot;
    Slot<poker::Session> lab_slot;
    std::shared_ptr<std::atomic<std::uint64_t>> solve_epoch =
        std::make_shared<std::atomic<std::uint64_t>>(0);
    std::shared_ptr<std::mutex> solve_lock = std::make_shared<std::mutex>();
    std::shared_ptr<SolveAnswers> session_answers = std::make_shared<SolveAnswers>();
    std::shared_ptr<SolveAnswers> lab_answers = std::make_shared<SolveAnswers>();
    // The files of the live session and tournament, rewritten after every finished hand.
    std::shared_ptr<KeptGames> kept = new_kept_games();
};

// The application handle: where the history files live. No folder means loads see an empty
// history and saves write nothing.
class AppHandle {
  public:
    AppHandle() = default;
    explicit AppHandle(std::optional<std::filesystem::path> data_dir)
        : data_dir_(std::move(data_dir)) {}

    const std::optional<std::filesystem::path>& data_dir() const { return data_dir_; }

  private:
    std::optional<std::filesystem::path> data_dir_;
};

} // namespace app
