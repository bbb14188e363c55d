#pragma once
// What the cash and the tournament history share: the list codecs of the stored rows, the
// five-key record around a summary, and the runs of keys both halves write alike.
#include <span>
#include <string>

#include "records/history_records.hpp"
#include "records/json_fields.hpp"
#include "records/json_writer.hpp"
#include "records/perf_rows.hpp"
#include "records/rows.hpp"
#include "records/session_history.hpp"
#include "records/tournament_history.hpp"

namespace records::history {

constexpr Presence kDefault = Presence::Defaulted;

using OptionalText = OptionalCodec<TextCodec>;
template <class Row, const RecordForm<Row>& Form>
using RowList = ListCodec<RecordCodec<Row, Form>>;
using VillainPerfList = RowList<poker::VillainPerf, kVillainPerfForm>;
using SkillPerfList = RowList<poker::SkillPerf, kSkillPerfForm>;
using PositionPerfList = RowList<poker::PositionPerf, kPositionPerfForm>;
using FreqBucketList = RowList<poker::FreqBucket, kFreqBucketForm>;
using MdfBucketList = RowList<poker::MdfBucket, kMdfBucketForm>;
using OverflowPerfList = RowList<OverflowPerf, kOverflowPerfForm>;
using AllInEvCodec = RecordCodec<poker::AllInEv, kAllInEvForm>;

// {"id","ts_ms","name","notes","summary"} of SessionRecord and TournamentRecord: "id", "name"
// and "notes" default, "ts_ms" and "summary" are required.
template <class Record, const auto& SummaryForm>
constexpr FieldSpec kRecordFields[] = {
    field<&Record::id, U64Codec>("id", kDefault),
    field<&Record::ts_ms, U64Codec>("ts_ms"),
    field<&Record::name, OptionalText>("name", kDefault),
    field<&Record::notes, OptionalText>("notes", kDefault),
    field<&Record::summary, RecordCodec<decltype(Record::summary), SummaryForm>>("summary"),
};

template <class Record, class Summary>
void write_record(const Record& record, std::string& out,
                  void (*write_summary)(const Summary&, std::string&)) {
    ObjectWriter o(out);
    write_u64(o.key("id"), record.id);
    write_u64(o.key("ts_ms"), record.ts_ms);
    write_optional_string(o.key("name"), record.name);
    write_optional_string(o.key("notes"), record.notes);
    write_summary(record.summary, o.key("summary"));
    o.close();
}

// "by_style", "by_skill", "by_position", "freq", "mdf" of both aggregates.
template <class Aggregate>
void write_overflow_rows(ObjectWriter& o, const Aggregate& a) {
    write_overflow_perf_field(o, "by_style", a.by_style);
    write_overflow_perf_field(o, "by_skill", a.by_skill);
    write_overflow_perf_field(o, "by_position", a.by_position);
    write_freq_bucket_list(a.freq, o.key("freq"));
    write_mdf_bucket_list(a.mdf, o.key("mdf"));
}

// "pf_decisions" to "by_position" of the tournament summary and the tournament view.
template <class Tourney>
void write_tourney_grading(ObjectWriter& o, const Tourney& t) {
    write_u64(o.key("pf_decisions"), t.pf_decisions);
    write_float(o.key("pf_accuracy"), t.pf_accuracy);
    write_tourney_leak_row_list(o, "leaks", t.leaks);
    write_optional_string(o.key("biggest_leak"), t.biggest_leak);
    write_u64(o.key("decisions_graded"), t.decisions_graded);
    write_float(o.key("decision_accuracy"), t.decision_accuracy);
    write_float(o.key("ev_lost_bb"), t.ev_lost_bb);
    write_tourney_leak_row_list(o, "regime_stats", t.regime_stats);
    write_villain_perf_field(o, "by_style", t.by_style);
    write_skill_perf_field(o, "by_skill", t.by_skill);
    write_position_perf_field(o, "by_position", t.by_position);
}

} // namespace records::history
