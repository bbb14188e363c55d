#pragma once
// Fuzz entries of the JSON readers as plain functions: libFuzzer calls them in `make fuzz`, a
// test replays the committed corpus through them in every build. A broken property throws
// FuzzFinding; a refusal of bad input (JsonError) is no finding.
#include <stdexcept>
#include <string_view>

namespace records::fuzz {

struct FuzzFinding : std::logic_error {
    using std::logic_error::logic_error;
};

// Bytes -> value tree -> every argument decoder; a tree that parses is written back and
// re-parses equal.
void arguments(std::string_view bytes);

// Bytes -> each row reader; what reads is written, re-read equal and re-written byte for byte.
void rows(std::string_view bytes);

// Bytes -> each history file reader (the whole text, as the history store reads it); what
// reads is written, re-read equal and re-written byte for byte.
void history(std::string_view bytes);

} // namespace records::fuzz
