#include "trelvane/memory.hpp"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string_view>
#include <utility>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#elif defined(__unix__) || defined(__APPLE__)
#include <unistd.h>
#endif

namespace trelvane {

namespace {

namespace fs = std::filesystem;

constexpr std::uint64_t kGiB = std::uint64_t{1} << 30;
constexpr std::uint64_t kLeastReserve = std::uint64_t{128} << 20;
// A desktop beside one program: its session, a browser with a few tabs, a mail client and an
// editor hold 2-4 GB on today's machines and grow by a gigabyte or more while the solve runs (a
// tab opened, a build started). So the most kept back is a quarter of the memory or the limit,
// and never less than 2 GiB: a 24 GB machine keeps 6 GB of it for the rest of the desktop and a
// solve can take at most 14 GB of 20 GB available, where a tenth kept only 2.4 GB back and let
// one solve take 17 GB. Growth past that is the running solve's watch's to catch.
constexpr std::uint64_t kDesktopReserve = 2 * (std::uint64_t{1} << 30);
// The watch's floor is half of what was kept back when the solve started, so the solve's own
// storage never trips it, but something else growing into half of the desktop's room does.
constexpr std::uint64_t kLeastFloor = std::uint64_t{64} << 20;
constexpr std::uint64_t kAssumedPhysical = 8 * kGiB;
// cgroup v1 writes "no limit" as the largest page-aligned counter, about 2^63.
constexpr std::uint64_t kNoV1Limit = std::uint64_t{1} << 62;

std::uint64_t less(std::uint64_t a, std::uint64_t b) {
    return a > b ? a - b : 0;
}

std::optional<std::string> read_file(const fs::path& path) {
    std::ifstream in(path);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

std::optional<std::uint64_t> parse_u64(std::string_view text) {
    std::uint64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// A file holding one decimal number ("max" and anything else: none).
std::optional<std::uint64_t> read_number(const fs::path& path) {
    const auto text = read_file(path);
    if (!text) return std::nullopt;
    return parse_u64(trimmed(*text));
}

// "MemTotal:       24682084 kB" → bytes.
std::optional<std::uint64_t> meminfo_field(std::string_view meminfo, std::string_view key) {
    std::size_t at = 0;
    while (at < meminfo.size()) {
        std::size_t end = meminfo.find('\n', at);
        if (end == std::string_view::npos) end = meminfo.size();
        std::string_view line = meminfo.substr(at, end - at);
        at = end + 1;
        if (!line.starts_with(key) || line.size() <= key.size() || line[key.size()] != ':')
            continue;
        line = trimmed(line.substr(key.size() + 1));
        const bool kilobytes = line.ends_with("kB");
        if (kilobytes) line = trimmed(line.substr(0, line.size() - 2));
        const auto value = parse_u64(line);
        if (!value) return std::nullopt;
        return kilobytes ? *value * 1024 : *value;
    }
    return std::nullopt;
}

MemoryBudget kept_back(std::uint64_t free, std::uint64_t whole) {
    const std::uint64_t reserve = memory_reserve(free, whole);
    return {less(free, reserve), free, reserve};
}

// The budget a limit leaves: its headroom less the headroom's reserve.
MemoryBudget headroom(const MemoryFigures::Limit& c) {
    return kept_back(less(c.limit, c.used), c.limit);
}

// The cgroup directory of `path` under the controller's mount, or the mount itself when the
// mount does not show that path (a cgroup namespace puts the process at the mount's root).
fs::path cgroup_dir(const fs::path& mount, std::string_view path) {
    const fs::path inside = (mount / fs::path(path).relative_path()).lexically_normal();
    const auto [m, i] = std::mismatch(mount.begin(), mount.end(), inside.begin(), inside.end());
    std::error_code ec;
    if (m != mount.end() || !fs::is_directory(inside, ec)) return mount;
    return inside;
}

// The tightest limit from `dir` up to `mount`, files named by the cgroup version.
void tightest_limit(const fs::path& mount, fs::path dir, const char* limit_file,
                    const char* used_file, std::uint64_t no_limit_from,
                    std::optional<MemoryFigures::Limit>& tightest) {
    for (;;) {
        const auto limit = read_number(dir / limit_file);
        if (limit && *limit < no_limit_from) {
            const MemoryFigures::Limit here{*limit, read_number(dir / used_file).value_or(0)};
            if (!tightest || headroom(here).bytes < headroom(*tightest).bytes) tightest = here;
        }
        if (dir == mount || !dir.has_relative_path()) return;
        dir = dir.parent_path();
    }
}

// "Max address space   4294967296   unlimited   bytes": the soft limit, with VmSize as its use;
// none when unlimited.
std::optional<MemoryFigures::Limit> address_space_limit(const fs::path& base) {
    const auto limits = read_file(base / "proc/self/limits");
    if (!limits) return std::nullopt;
    constexpr std::string_view kKey = "Max address space";
    const auto at = limits->find(kKey);
    if (at == std::string::npos) return std::nullopt;
    std::string_view rest = std::string_view(*limits).substr(at + kKey.size());
    rest = rest.substr(0, rest.find('\n'));
    rest = trimmed(rest);
    const auto limit = parse_u64(rest.substr(0, rest.find_first_of(" \t")));
    if (!limit) return std::nullopt;
    const auto status = read_file(base / "proc/self/status");
    return MemoryFigures::Limit{*limit, status ? meminfo_field(*status, "VmSize").value_or(0) : 0};
}

} // namespace

std::uint64_t memory_reserve(std::uint64_t free, std::uint64_t whole) {
    return std::min(std::max(kDesktopReserve, whole / 4), std::max(kLeastReserve, free / 2));
}

std::uint64_t memory_free_for_budget(std::uint64_t budget, std::uint64_t whole) {
    const std::uint64_t most = std::max(kDesktopReserve, whole / 4);
    if (budget >= most) return budget + most;
    if (budget >= kLeastReserve) return 2 * budget;
    return budget + kLeastReserve;
}

MemoryBudget memory_budget_for(const MemoryFigures& figures) {
    const std::uint64_t physical = figures.physical.value_or(kAssumedPhysical);
    MemoryBudget budget{physical / 4 * 3, physical, physical - physical / 4 * 3};
    const auto tighter = [&](const MemoryBudget& other) {
        if (other.bytes < budget.bytes) budget = other;
    };
    if (figures.available) tighter(kept_back(*figures.available, physical));
    if (figures.cgroup) tighter(headroom(*figures.cgroup));
    if (figures.address_space) tighter(headroom(*figures.address_space));
    return budget;
}

MemoryFigures read_memory_figures(const std::string& root) {
    const fs::path base(root);
    MemoryFigures figures;
    if (const auto meminfo = read_file(base / "proc/meminfo")) {
        figures.physical = meminfo_field(*meminfo, "MemTotal");
        figures.available = meminfo_field(*meminfo, "MemAvailable");
    }
    figures.address_space = address_space_limit(base);
    const auto cgroups = read_file(base / "proc/self/cgroup");
    if (!cgroups) return figures;
    // Lines "id:controllers:path"; v2 has the empty controller list.
    std::istringstream lines(*cgroups);
    for (std::string line; std::getline(lines, line);) {
        const auto first = line.find(':');
        const auto second = first == std::string::npos ? first : line.find(':', first + 1);
        if (second == std::string::npos) continue;
        const std::string_view controllers =
            std::string_view(line).substr(first + 1, second - first - 1);
        const std::string_view path = std::string_view(line).substr(second + 1);
        if (controllers.empty()) {
            const fs::path mount = base / "sys/fs/cgroup";
            tightest_limit(mount, cgroup_dir(mount, path), "memory.max", "memory.current",
                           UINT64_MAX, figures.cgroup);
            continue;
        }
        std::string_view rest = controllers;
        bool memory = false;
        while (!rest.empty()) {
            const auto comma = rest.find(',');
            memory = memory || rest.substr(0, comma) == "memory";
            rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 1);
        }
        if (!memory) continue;
        const fs::path mount = base / "sys/fs/cgroup/memory";
        tightest_limit(mount, cgroup_dir(mount, path), "memory.limit_in_bytes",
                       "memory.usage_in_bytes", kNoV1Limit, figures.cgroup);
    }
    return figures;
}

MemoryFigures machine_memory_figures() {
#if defined(_WIN32)
    MemoryFigures figures;
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof(status);
    if (GlobalMemoryStatusEx(&status)) {
        figures.physical = status.ullTotalPhys;
        figures.available = status.ullAvailPhys;
    }
    return figures;
#else
    MemoryFigures figures = read_memory_figures("/");
#if defined(_SC_PHYS_PAGES) && defined(_SC_PAGE_SIZE)
    if (!figures.physical) {
        const long pages = sysconf(_SC_PHYS_PAGES);
        const long page_size = sysconf(_SC_PAGE_SIZE);
        if (pages > 0 && page_size > 0)
            figures.physical =
                static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(page_size);
    }
#endif
    return figures;
#endif
}

namespace {

std::mutex g_source_mutex;
std::shared_ptr<const MemorySource> g_source;

} // namespace

void set_memory_source(MemorySource source) {
    auto next = source ? std::make_shared<const MemorySource>(std::move(source)) : nullptr;
    std::lock_guard lock(g_source_mutex);
    g_source = std::move(next);
}

MemoryBudget current_memory_budget() {
    return memory_budget_for(current_memory_figures());
}

std::uint64_t default_memory_budget() {
    return current_memory_budget().bytes;
}

MemoryFigures current_memory_figures() {
    std::shared_ptr<const MemorySource> source;
    {
        std::lock_guard lock(g_source_mutex);
        source = g_source;
    }
    return source ? (*source)() : machine_memory_figures();
}

MemoryFloors memory_floors(const MemoryFigures& at_start) {
    const auto floor = [](std::uint64_t free, std::uint64_t whole) {
        return std::max(kLeastFloor, memory_reserve(free, whole) / 2);
    };
    MemoryFloors floors;
    const std::uint64_t physical = at_start.physical.value_or(kAssumedPhysical);
    if (at_start.available) floors.available = floor(*at_start.available, physical);
    if (at_start.cgroup)
        floors.cgroup =
            floor(less(at_start.cgroup->limit, at_start.cgroup->used), at_start.cgroup->limit);
    return floors;
}

bool memory_below_floors(const MemoryFigures& now, const MemoryFloors& floors) {
    if (floors.available && now.available && *now.available < *floors.available) return true;
    return floors.cgroup && now.cgroup &&
           less(now.cgroup->limit, now.cgroup->used) < *floors.cgroup;
}

} // namespace trelvane
