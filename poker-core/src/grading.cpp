/*
 * Gives each verdict its text; any value without its own case reads "Mistake".
 */
#include "poker/grading.hpp"

namespace poker {

std::string_view verdict_name(Verdict v) {
    switch (v) {
    case Verdict::Optimal: return "Optimal";
    case Verdict::InRange: return "InRange";
    case Verdict::Mistake: break;
    }
    return "Mistake";
}

} // namespace poker
