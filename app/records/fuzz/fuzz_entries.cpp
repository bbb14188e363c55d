/*
 * Runs raw bytes through the JSON readers and throws FuzzFinding when an expected property fails,
 * while a JsonError on the input counts as an ordinary refusal and is swallowed. One path parses a
 * value tree, checks that writing and parsing it again gives an equal tree, then hands it to the
 * argument decoders and to the keyed lookup. The other path is round_trip, which reads a record,
 * writes it, reads that text and writes once more, comparing both the values and the two texts.
 * Nothing here keeps state between calls.
 */
#include "fuzz_entries.hpp"

#include <bit>
#include <cstdint>
#include <string>

#include "records/arguments.hpp"
#include "records/json_value.hpp"
#include "records/json_writer.hpp"
#include "records/perf_rows.hpp"
#include "records/rows.hpp"
#include "records/session_history.hpp"
#include "records/tournament_history.hpp"

namespace records::fuzz {

namespace {

// Every decoder on one value; refusals are expected, anything but JsonError escapes.
void decode_all(const Value& v) {
    // Each decoder gets its own try block, so a refusal by one does not keep the later ones from
    // running on the same value.
    auto attempt = [](auto decode) {
        try {
            decode();
        } catch (const JsonError&) {
        }
    };
    attempt([&] { decode_table_config(v); });
    attempt([&] {
        // The array decoders take the array itself, so a value of another kind skips them without
        // counting as a refusal.
        if (const Value::Array* a = v.array()) decode_table_config_array(*a);
    });
    attempt([&] { decode_freq_bucket(v); });
    attempt([&] {
        if (const Value::Array* a = v.array()) decode_freq_bucket_array(*a);
    });
    // This decoder and the next two take a pointer, which is never null here.
    attempt([&] { decode_bias(&v); });
    attempt([&] { decode_drill_format(&v); });
    attempt([&] { decode_seats(&v); });
    attempt([&] { decode_seat(v); });
    attempt([&] { decode_id(v); });
    attempt([&] { decode_text(v); });
    attempt([&] { decode_chip_list(v); });
    attempt([&] { decode_card(v); });
    attempt([&] { decode_hole(v); });
    attempt([&] { decode_action(v); });
    attempt([&] { decode_tournament_config(v); });
    attempt([&] {
        if (const Value::Array* a = v.array()) decode_tournament_config_array(*a);
    });
    attempt([&] { decode_lab_deal(v); });
    attempt([&] {
        if (const Value::Array* a = v.array()) decode_lab_deal_array(*a);
    });
    attempt([&] { decode_style(v); });
    attempt([&] { decode_coarse_style(v); });
    attempt([&] { decode_difficulty(v); });
}

// The payload as the dispatcher sees it: every key by the lookup that wraps the messages.
void lookup_all(const Value& payload) {
    const ArgumentReader args("fuzz_command", payload);
    auto attempt = [](auto decode) {
        try {
            decode();
        } catch (const JsonError& e) {
            // Searching backwards from position 0 can match only at the start, so this is a prefix
            // test. The throw leaves from inside the handler, so the same try block cannot catch
            // it.
            if (std::string_view(e.what()).rfind("invalid args `", 0) != 0) {
                throw FuzzFinding("an argument failure without its wrapping");
            }
        }
    };
    attempt([&] { args.required("config", decode_table_config); });
    attempt([&] { args.required("action", decode_action); });
    attempt([&] { args.required("heroSeat", decode_seat); });
    attempt([&] { args.required("stacks", decode_chip_list); });
    attempt([&] { args.required("name", decode_text); });
    attempt([&] { args.required("deal", decode_lab_deal); });
    attempt([&] { args.required("guess", decode_style); });
    attempt([&] { args.optional("bias", decode_bias); });
    attempt([&] { args.optional("format", decode_drill_format); });
    attempt([&] { args.optional("seats", decode_seats); });
}

// Compares representations rather than values: 0.0 and -0.0 differ, and a NaN equals itself when
// its bits are the same.
bool same_bits(double a, double b) {
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

bool same_row(const poker::FreqBucket& a, const poker::FreqBucket& b) {
    return a.situation == b.situation && a.category == b.category && a.n == b.n &&
           same_bits(a.expected, b.expected) && a.actual == b.actual && same_bits(a.var, b.var);
}

// Reads `bytes` with `read`; when that succeeds, what it read must survive writing and reading.
template <class Read, class Write, class Same>
void round_trip(std::string_view bytes, Read read, Write write, Same same) {
    // The decltype operand is not evaluated, so nothing is read here. The variable is declared
    // outside the try block to outlive it, which requires the record type to be default
    // constructible.
    decltype(read_document(bytes, read)) first;
    try {
        first = read_document(bytes, read);
    } catch (const JsonError&) {
        // Input the reader refuses has no value to compare, so the property holds trivially.
        return;
    }
    std::string text;
    write(first, text);
    decltype(first) second;
    try {
        second = read_document(text, read);
    } catch (const JsonError& e) {
        // Here a JsonError is a finding, because the text came from our own writer and not from
        // the fuzzer.
        throw FuzzFinding(std::string("written text does not read back: ") + e.what());
    }
    if (!same(first, second)) throw FuzzFinding("written text reads back different");
    std::string again;
    write(second, again);
    // Catches what `same` cannot see: if -0.0 is written with its sign but read back as 0.0, ==
    // passes while the second text loses the sign.
    if (again != text) throw FuzzFinding("rewritten text differs");
}

} // namespace

void arguments(std::string_view bytes) {
    Value v;
    try {
        v = parse_value(bytes);
    } catch (const JsonError&) {
        return;
    }
    std::string text;
    write_value(text, v);
    Value again;
    try {
        again = parse_value(text);
    } catch (const JsonError& e) {
        throw FuzzFinding(std::string("written tree does not parse: ") + e.what());
    }
    // Checked before the decoders run, so a finding about the tree is reported ahead of one from
    // an argument.
    if (!(again == v)) throw FuzzFinding("written tree parses different");
    decode_all(v);
    lookup_all(v);
    // Goes one level down: for {"config":{"a":1}} the decoders see the whole object and then
    // {"a":1}, but not the 1 by itself.
    if (const Value::Object* members = v.object()) {
        for (const auto& [key, member] : *members) decode_all(member);
    }
}

void rows(std::string_view bytes) {
    round_trip(
        bytes, read_freq_bucket_list,
        [](const std::vector<poker::FreqBucket>& list, std::string& out) {
            write_freq_bucket_list(list, out);
        },
        [](const auto& a, const auto& b) {
            if (a.size() != b.size()) return false;
            for (std::size_t i = 0; i < a.size(); ++i) {
                if (!same_row(a[i], b[i])) return false;
            }
            return true;
        });
    // Every reader gets the same original bytes; a refusal returns only from its own round_trip,
    // so the following readers still run.
    round_trip(bytes, read_freq_bucket, write_freq_bucket, same_row);
    // == on the rows: a read value is finite, and -0.0 against 0.0 shows in the rewritten text
    auto equal = [](const auto& a, const auto& b) { return a == b; };
    round_trip(
        bytes, read_mdf_bucket_list,
        [](const std::vector<poker::MdfBucket>& list, std::string& out) {
            write_mdf_bucket_list(list, out);
        },
        equal);
    round_trip(bytes, read_mdf_bucket, write_mdf_bucket, equal);
    round_trip(bytes, read_all_in_ev, write_all_in_ev, equal);
    round_trip(
        bytes, read_villain_perf_list,
        [](const std::vector<poker::VillainPerf>& list, std::string& out) {
            write_villain_perf_list(list, out);
        },
        equal);
    round_trip(
        bytes, read_skill_perf_list,
        [](const std::vector<poker::SkillPerf>& list, std::string& out) {
            write_skill_perf_list(list, out);
        },
        equal);
    round_trip(
        bytes, read_position_perf_list,
        [](const std::vector<poker::PositionPerf>& list, std::string& out) {
            write_position_perf_list(list, out);
        },
        equal);
    round_trip(bytes, read_villain_perf, write_villain_perf, equal);
}

void history(std::string_view bytes) {
    auto equal = [](const auto& a, const auto& b) { return a == b; };
    round_trip(
        bytes, read_session_record_list,
        [](const std::vector<SessionRecord>& list, std::string& out) {
            write_session_record_list(list, out);
        },
        equal);
    round_trip(
        bytes, read_cash_overflow,
        [](const CashOverflow& aggregate, std::string& out) {
            // This writer returns its text instead of appending to a buffer, so the lambda adapts
            // it to the form round_trip calls.
            out += cash_overflow_to_json(aggregate);
        },
        equal);
    round_trip(
        bytes, read_tournament_record_list,
        [](const std::vector<TournamentRecord>& list, std::string& out) {
            write_tournament_record_list(list, out);
        },
        equal);
    round_trip(
        bytes, read_tourney_overflow,
        [](const TourneyOverflow& aggregate, std::string& out) {
            out += tourney_overflow_to_json(aggregate);
        },
        equal);
}

} // namespace records::fuzz
