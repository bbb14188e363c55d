/*
 * Writes and reads three kinds of performance row that differ only in the member and key of their
 * name. Reading is driven by tables: perf_fields builds a field list per row type, the list goes
 * into a RecordForm, and read_record fills a row from it. Writing does not use the tables but goes
 * through write_perf, which spells the same keys in the same order. On both sides a list function
 * repeats the single-row function, and the field writers add a key in front of the list.
 */
#include "records/perf_rows.hpp"

#include <array>

namespace records {

namespace {

using poker::PositionPerf;
using poker::SkillPerf;
using poker::VillainPerf;

// The three rows share their six measures; only the name key differs.
template <class Row, std::string Row::*Name>
constexpr std::array<FieldSpec, 7> perf_fields(std::string_view name_key) {
    // clang-format off
    return {
        field<Name, TextCodec>(name_key),
        field<&Row::decisions, U64Codec>("decisions"),
        field<&Row::accuracy_pct, F64Codec>("accuracy_pct"),
        field<&Row::ev_lost_bb, F64Codec>("ev_lost_bb"),
        field<&Row::hands, U64Codec>("hands"),
        field<&Row::net_chips, I64Codec>("net_chips"),
        field<&Row::bb_per_100, F64Codec>("bb_per_100"),
    };
    // clang-format on
}

// The member pointer picks the string that holds the name, the argument its JSON key. That key
// must be the one the row's writer passes to write_perf, here "style" in both places.
constexpr auto kVillainPerfFields = perf_fields<VillainPerf, &VillainPerf::style>("style");
constexpr auto kSkillPerfFields = perf_fields<SkillPerf, &SkillPerf::skill>("skill");
constexpr auto kPositionPerfFields = perf_fields<PositionPerf, &PositionPerf::position>("position");

// The name comes in as a value because it sits in a different member of each row type, while the
// six measures are read from row under shared member names. A key changed here and not in
// perf_fields would be written under one spelling and looked up under another.
template <class Row>
void write_perf(std::string_view name_key, const std::string& name, const Row& row,
                std::string& out) {
    ObjectWriter o(out);
    write_string(o.key(name_key), name);
    write_u64(o.key("decisions"), row.decisions);
    write_float(o.key("accuracy_pct"), row.accuracy_pct);
    write_float(o.key("ev_lost_bb"), row.ev_lost_bb);
    write_u64(o.key("hands"), row.hands);
    // Signed to match I64Codec in perf_fields, as a net loss is below zero.
    write_i64(o.key("net_chips"), row.net_chips);
    write_float(o.key("bb_per_100"), row.bb_per_100);
    o.close();
}

} // namespace

const RecordForm<VillainPerf> kVillainPerfForm{{"VillainPerf", kVillainPerfFields}};
const RecordForm<SkillPerf> kSkillPerfForm{{"SkillPerf", kSkillPerfFields}};
const RecordForm<PositionPerf> kPositionPerfForm{{"PositionPerf", kPositionPerfFields}};

void write_villain_perf(const VillainPerf& row, std::string& out) {
    // A row with style "nit" and 40 decisions begins with the key style and the text nit, then
    // decisions and 40.
    write_perf("style", row.style, row, out);
}
void write_skill_perf(const SkillPerf& row, std::string& out) {
    write_perf("skill", row.skill, row, out);
}
void write_position_perf(const PositionPerf& row, std::string& out) {
    write_perf("position", row.position, row, out);
}

void write_villain_perf_list(std::span<const VillainPerf> rows, std::string& out) {
    write_list(out, rows, write_villain_perf);
}
void write_skill_perf_list(std::span<const SkillPerf> rows, std::string& out) {
    write_list(out, rows, write_skill_perf);
}
void write_position_perf_list(std::span<const PositionPerf> rows, std::string& out) {
    write_list(out, rows, write_position_perf);
}

void write_villain_perf_field(ObjectWriter& o, std::string_view key,
                              std::span<const VillainPerf> rows) {
    // The key is in the text before the list writer runs, since arguments are evaluated first.
    write_villain_perf_list(rows, o.key(key));
}
void write_skill_perf_field(ObjectWriter& o, std::string_view key,
                            std::span<const SkillPerf> rows) {
    write_skill_perf_list(rows, o.key(key));
}
void write_position_perf_field(ObjectWriter& o, std::string_view key,
                               std::span<const PositionPerf> rows) {
    write_position_perf_list(rows, o.key(key));
}

VillainPerf read_villain_perf(JsonReader& reader) {
    return read_record(reader, kVillainPerfForm);
}
SkillPerf read_skill_perf(JsonReader& reader) {
    return read_record(reader, kSkillPerfForm);
}
PositionPerf read_position_perf(JsonReader& reader) {
    return read_record(reader, kPositionPerfForm);
}

std::vector<VillainPerf> read_villain_perf_list(JsonReader& reader) {
    return read_list<VillainPerf>(reader, read_villain_perf);
}
std::vector<SkillPerf> read_skill_perf_list(JsonReader& reader) {
    return read_list<SkillPerf>(reader, read_skill_perf);
}
std::vector<PositionPerf> read_position_perf_list(JsonReader& reader) {
    return read_list<PositionPerf>(reader, read_position_perf);
}

} // namespace records
