// Size and creation of the process-wide solver pool.
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "service_internal.hpp"

namespace gto {
namespace {

bool is_valid_utf8(std::string_view text) {
    while (!text.empty()) {
        const std::string_view c = trelvane::next_utf8_char(text);
        if (c.size() == 1 && static_cast<unsigned char>(c[0]) >= 0x80) return false;
    }
    return true;
}

// An optional "+" and ASCII digits only, within 64 bits.
std::optional<std::uint64_t> read_unsigned(std::string_view text) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    for (char c : text)
        if (c < '0' || c > '9') return std::nullopt;
    std::uint64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

} // namespace

std::uint64_t thread_count_for(std::optional<std::string_view> variable, unsigned processors) {
    if (variable && is_valid_utf8(*variable)) {
        if (const auto value = read_unsigned(trelvane::trim_unicode_space(*variable)))
            return *value == 0 ? 1 : *value;
    }
    const std::uint64_t n = processors == 0 ? 4 : processors;
    if (n < 3) return 1;
    return std::min(n - 1, std::max<std::uint64_t>(2, 3 * n / 4));
}

std::uint64_t solver_thread_count() {
    const char* value = std::getenv("POKER_SOLVER_THREADS");
    return thread_count_for(value ? std::optional<std::string_view>(value) : std::nullopt,
                            std::thread::hardware_concurrency());
}

trelvane::WorkerPool& solver_pool() {
    static std::mutex mutex;
    // Deliberately never destroyed: the pool lives until the process ends, and tearing the
    // scheduler down during static destruction would race with its own shutdown.
    static trelvane::WorkerPool* pool = nullptr;
    std::lock_guard lock(mutex);
    if (!pool) {
        try {
            // WorkerPool caps the count at what the scheduler can take.
            const std::uint64_t threads = std::min<std::uint64_t>(solver_thread_count(), SIZE_MAX);
            pool = new trelvane::WorkerPool(static_cast<std::size_t>(threads), "gto-solve-");
        } catch (const std::exception&) {
            throw std::runtime_error("build capped solver thread pool");
        }
    }
    return *pool;
}

} // namespace gto
