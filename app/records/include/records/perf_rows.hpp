#pragma once
// The breakdown rows of the statistics: per villain style, per villain skill, per hero position.
// Written into the live statistics, the tournament view and the stored summaries, and read back
// from the history files.
//
//   VillainPerf  {"style":text,    "decisions":u64,"accuracy_pct":f64,"ev_lost_bb":f64,
//   SkillPerf    {"skill":text,     "hands":u64,"net_chips":i64,"bb_per_100":f64}
//   PositionPerf {"position":text,  (the same six after the name)
//
// Every key is written, in this order; a float that is not finite is null and a stored null
// reads back as 0.0. The readers take the object form (keys in any order, unknown keys skipped,
// a recognised key given twice fails, all seven required) or the array form of exactly seven
// values.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "poker/cash/records.hpp"
#include "records/json_fields.hpp"
#include "records/json_reader.hpp"
#include "records/json_writer.hpp"

namespace records {

extern const RecordForm<poker::VillainPerf> kVillainPerfForm;
extern const RecordForm<poker::SkillPerf> kSkillPerfForm;
extern const RecordForm<poker::PositionPerf> kPositionPerfForm;

void write_villain_perf(const poker::VillainPerf& row, std::string& out);
void write_skill_perf(const poker::SkillPerf& row, std::string& out);
void write_position_perf(const poker::PositionPerf& row, std::string& out);

void write_villain_perf_list(std::span<const poker::VillainPerf> rows, std::string& out);
void write_skill_perf_list(std::span<const poker::SkillPerf> rows, std::string& out);
void write_position_perf_list(std::span<const poker::PositionPerf> rows, std::string& out);

// One list entry: `key` (the live statistics say "by_villain", summaries "by_style"), ":", rows.
void write_villain_perf_field(ObjectWriter& o, std::string_view key,
                              std::span<const poker::VillainPerf> rows);
void write_skill_perf_field(ObjectWriter& o, std::string_view key,
                            std::span<const poker::SkillPerf> rows);
void write_position_perf_field(ObjectWriter& o, std::string_view key,
                               std::span<const poker::PositionPerf> rows);

poker::VillainPerf read_villain_perf(JsonReader& reader);
poker::SkillPerf read_skill_perf(JsonReader& reader);
poker::PositionPerf read_position_perf(JsonReader& reader);

std::vector<poker::VillainPerf> read_villain_perf_list(JsonReader& reader);
std::vector<poker::SkillPerf> read_skill_perf_list(JsonReader& reader);
std::vector<poker::PositionPerf> read_position_perf_list(JsonReader& reader);

} // namespace records
