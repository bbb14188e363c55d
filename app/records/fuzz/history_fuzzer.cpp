// libFuzzer target: records::fuzz::history.
#include <cstddef>
#include <cstdint>

#include "fuzz_entries.hpp"

// Views each raw input in place for the history round trips; an escaping FuzzFinding stops the
// run.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    records::fuzz::history({reinterpret_cast<const char*>(data), size});
    return 0;
}
