#pragma once
// How much memory a game may take: what the machine can give now, read afresh for every solve.
//
// The budget is the least of three quarters of the physical memory, the memory the kernel says
// is available now less a reserve, the headroom under the tightest memory limit of the
// process's cgroup and its parents, and the headroom under its address-space limit, each less
// the same kind of reserve. The reserve is what a desktop needs beside one program: half of what
// is free, at least 128 MiB and at most 2 GiB or a quarter of the physical memory or of the
// limit, whichever is more: a small machine keeps its desktop running without being refused what
// plainly fits (0.9 GB available gives 0.45 GB), a large one keeps its quarter (memory.cpp says
// why). A game above the budget is refused before anything large is allocated; without the live
// figures a busy machine would grant a budget it cannot back, and the kernel's out-of-memory
// killer would end the whole program. What grows on the machine while a solve runs is caught by
// the solve's watch (memory_below_floors).
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace trelvane {

// The machine's figures at one moment, in bytes; nullopt where the system gives none.
struct MemoryFigures {
    std::optional<std::uint64_t> physical;  // MemTotal
    std::optional<std::uint64_t> available; // MemAvailable
    struct Limit {
        std::uint64_t limit = 0;
        std::uint64_t used = 0;
    };
    // Over the process's cgroup and its parents with a memory limit, the least limit and its
    // use at that level.
    std::optional<Limit> cgroup;
    // The process's address-space limit (RLIMIT_AS, soft) and its virtual size (VmSize): storage
    // is mapped, so a mapping past it fails however much memory is free.
    std::optional<Limit> address_space = std::nullopt;
};

// What is kept back of `free` bytes, out of `whole` (the physical memory or a limit):
// half of `free`, at least 128 MiB, at most 2 GiB or a quarter of `whole`, whichever is larger.
std::uint64_t memory_reserve(std::uint64_t free, std::uint64_t whole);

// The free figure, out of `whole`, that leaves exactly `budget` once its reserve is kept back:
// for tests and benchmarks that want a machine able to spare that much.
std::uint64_t memory_free_for_budget(std::uint64_t budget, std::uint64_t whole);

// A budget and, for the limit that sets it, what is free there and what is kept back of that.
struct MemoryBudget {
    std::uint64_t bytes = 0; // 0: nothing can be spared now
    std::uint64_t free = 0;
    std::uint64_t reserve = 0;
};

// The budget the figures give; 8 GiB of physical memory is assumed when it is unknown.
// Available memory keeps the reserve of what is available out of the physical memory, a limit
// that of its headroom out of the limit. When three quarters of the physical memory is the
// least, `free` is the physical memory and `reserve` the other quarter.
MemoryBudget memory_budget_for(const MemoryFigures& figures);

// The figures read from the files under `root` ("/" for this machine): proc/meminfo,
// proc/self/cgroup and, under sys/fs/cgroup, memory.max and memory.current (cgroup v2) or
// memory/…/memory.limit_in_bytes and memory.usage_in_bytes (v1), and the address-space limit
// from proc/self/limits with VmSize from proc/self/status. A missing or unreadable file leaves
// its figure unknown; a cgroup path the mount does not show is read at the mount's root.
MemoryFigures read_memory_figures(const std::string& root);

// The figures of this machine now (on Windows from the system's memory status).
MemoryFigures machine_memory_figures();

// Where default_memory_budget takes its figures from. Tests and benchmarks put a stand-in here;
// an empty function restores machine_memory_figures.
using MemorySource = std::function<MemoryFigures()>;
void set_memory_source(MemorySource source);

// The source's figures now.
MemoryFigures current_memory_figures();

// What must stay free while a solve runs, per figure the machine gives: half the reserve kept
// back of it when the solve started (at least 64 MiB), so that the solve's own storage, which
// the budget left the reserve beside, never reaches it.
struct MemoryFloors {
    std::optional<std::uint64_t> available;
    std::optional<std::uint64_t> cgroup; // headroom under the tightest limit
};
MemoryFloors memory_floors(const MemoryFigures& at_start);
// True once available memory or a limit's headroom has fallen below its floor: something else
// grew, and the solve must give its storage back before the out-of-memory killer picks it.
bool memory_below_floors(const MemoryFigures& now, const MemoryFloors& floors);

// memory_budget_for of the source's figures, read on every call.
MemoryBudget current_memory_budget();
// Its bytes.
std::uint64_t default_memory_budget();

} // namespace trelvane
