#pragma once
// The process's resident memory, for the benchmarks that report what a solve adds to it.
#include <malloc.h>

#include <cstdint>
#include <fstream>
#include <string>

namespace bench {

// The resident memory now and at its peak since the last reset_resident_peak, in bytes (Linux
// /proc; 0 where unreadable).
struct Resident {
    std::uint64_t now = 0;
    std::uint64_t peak = 0;
};

inline Resident resident() {
    Resident r;
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        const auto kilobytes = [&] { return std::stoull(line.substr(6)) * 1024; };
        if (line.starts_with("VmRSS:")) r.now = kilobytes();
        if (line.starts_with("VmHWM:")) r.peak = kilobytes();
    }
    return r;
}

// Hands freed heap pages back, then restarts the peak from the current size, so the next
// peak is what the following work adds.
inline void reset_resident_peak() {
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
}

} // namespace bench
