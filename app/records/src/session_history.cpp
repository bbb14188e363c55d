/*
 * Converts cash session history to JSON and back: the list of session records, and a CashOverflow
 * with totals and its own perf rows. Writers are spelled out key by key, while readers follow the
 * field tables through read_record, so a field has to be added in both places under the same key.
 * A record wraps a summary, and a list wraps records, with one function per level that passes the
 * next one down. The functions under "Whole files" are the entry points for complete texts: they
 * add the buffer on the way out and read_document on the way in.
 */
#include "records/session_history.hpp"

#include "history_fields.hpp"

namespace records {

namespace {

using poker::SessionSummary;
using namespace history;

// clang-format off
constexpr FieldSpec kSessionSummaryFields[] = {
    field<&SessionSummary::hands_played, U64Codec>("hands_played"),
    field<&SessionSummary::decisions, U64Codec>("decisions"),
    field<&SessionSummary::accuracy_pct, F64Codec>("accuracy_pct"),
    field<&SessionSummary::optimal_pct, F64Codec>("optimal_pct"),
    field<&SessionSummary::ev_lost_bb, F64Codec>("ev_lost_bb"),
    field<&SessionSummary::net_result_chips, I64Codec>("net_result_chips"),
    field<&SessionSummary::bb_per_100, F64Codec>("bb_per_100"),
    field<&SessionSummary::big_blind, U64Codec>("big_blind"),
    field<&SessionSummary::difficulty, TextCodec>("difficulty"),
    field<&SessionSummary::by_style, VillainPerfList>("by_style", kDefault),
    field<&SessionSummary::by_skill, SkillPerfList>("by_skill", kDefault),
    field<&SessionSummary::by_position, PositionPerfList>("by_position", kDefault),
    field<&SessionSummary::freq, FreqBucketList>("freq", kDefault),
    field<&SessionSummary::mdf, MdfBucketList>("mdf", kDefault),
    field<&SessionSummary::allin, AllInEvCodec>("allin", kDefault),
    field<&SessionSummary::ev_bb_per_100, F64Codec>("ev_bb_per_100", kDefault),
};

// These lists carry no kDefault, unlike the lists of the same kind in kSessionSummaryFields. The
// keys up to opt_weighted are written by cash_overflow_to_json itself; by_style to mdf are left to
// write_overflow_rows.
constexpr FieldSpec kCashOverflowFields[] = {
    field<&CashOverflow::sessions, U64Codec>("sessions"),
    field<&CashOverflow::hands_played, U64Codec>("hands_played"),
    field<&CashOverflow::decisions, U64Codec>("decisions"),
    field<&CashOverflow::ev_lost_bb, F64Codec>("ev_lost_bb"),
    field<&CashOverflow::net_bb, F64Codec>("net_bb"),
    field<&CashOverflow::acc_weighted, F64Codec>("acc_weighted"),
    field<&CashOverflow::opt_weighted, F64Codec>("opt_weighted"),
    field<&CashOverflow::by_style, OverflowPerfList>("by_style"),
    field<&CashOverflow::by_skill, OverflowPerfList>("by_skill"),
    field<&CashOverflow::by_position, OverflowPerfList>("by_position"),
    field<&CashOverflow::freq, FreqBucketList>("freq"),
    field<&CashOverflow::mdf, MdfBucketList>("mdf"),
};

// One row type serves styles, skills and positions, so the name has the neutral key "key" instead
// of "style", "skill" or "position". The rows therefore cannot be read with the VillainPerf,
// SkillPerf or PositionPerf forms.
constexpr FieldSpec kOverflowPerfFields[] = {
    field<&OverflowPerf::key, TextCodec>("key"),
    field<&OverflowPerf::decisions, U64Codec>("decisions"),
    field<&OverflowPerf::acc_weighted, F64Codec>("acc_weighted"),
    field<&OverflowPerf::ev_lost_bb, F64Codec>("ev_lost_bb"),
    field<&OverflowPerf::hands, U64Codec>("hands"),
    field<&OverflowPerf::net_bb, F64Codec>("net_bb"),
};
// clang-format on

} // namespace

const RecordForm<SessionSummary> kSessionSummaryForm{{"SessionSummary", kSessionSummaryFields}};
// The record's table is generated from the record type and the summary's form, so a field added to
// the summary table reaches session records without a change here. TournamentRecord gets its table
// from the same template.
const RecordForm<SessionRecord> kSessionRecordForm{
    {"SessionRecord", kRecordFields<SessionRecord, kSessionSummaryForm>}};
const RecordForm<CashOverflow> kCashOverflowForm{{"CashOverflow", kCashOverflowFields}};
const RecordForm<OverflowPerf> kOverflowPerfForm{{"OverflowPerf", kOverflowPerfFields}};

// ---- Writers --------------------------------------------------------------------------------

void write_session_summary(const SessionSummary& s, std::string& out) {
    ObjectWriter o(out);
    write_u64(o.key("hands_played"), s.hands_played);
    write_u64(o.key("decisions"), s.decisions);
    write_float(o.key("accuracy_pct"), s.accuracy_pct);
    write_float(o.key("optimal_pct"), s.optimal_pct);
    write_float(o.key("ev_lost_bb"), s.ev_lost_bb);
    // Signed here and in the table (I64Codec), so a losing session keeps its minus sign through a
    // write and a read.
    write_i64(o.key("net_result_chips"), s.net_result_chips);
    write_float(o.key("bb_per_100"), s.bb_per_100);
    write_u64(o.key("big_blind"), s.big_blind);
    write_string(o.key("difficulty"), s.difficulty);
    // The key is passed in because it differs by place: the same VillainPerf rows stand under
    // "by_style" here and under "by_villain" in the live statistics.
    write_villain_perf_field(o, "by_style", s.by_style);
    write_skill_perf_field(o, "by_skill", s.by_skill);
    write_position_perf_field(o, "by_position", s.by_position);
    write_freq_bucket_list(s.freq, o.key("freq"));
    write_mdf_bucket_list(s.mdf, o.key("mdf"));
    write_all_in_ev(s.allin, o.key("allin"));
    // The entries marked kDefault in the table, this one among them, are still written without a
    // condition; the mark matters to the reader only.
    write_float(o.key("ev_bb_per_100"), s.ev_bb_per_100);
    o.close();
}

void write_session_record(const SessionRecord& record, std::string& out) {
    // write_record handles what surrounds the summary and gets the summary's writer as an
    // argument, which is how cash and tournament records share it.
    write_record(record, out, write_session_summary);
}

void write_session_record_list(std::span<const SessionRecord> records, std::string& out) {
    write_sized_list(out, records, write_session_record);
}

void write_overflow_perf_field(ObjectWriter& o, std::string_view key,
                               std::span<const OverflowPerf> rows) {
    // Relies on the header for write_overflow_perf_list, which is defined further down.
    write_overflow_perf_list(rows, o.key(key));
}

void write_overflow_perf(const OverflowPerf& row, std::string& out) {
    ObjectWriter o(out);
    write_string(o.key("key"), row.key);
    write_u64(o.key("decisions"), row.decisions);
    write_float(o.key("acc_weighted"), row.acc_weighted);
    write_float(o.key("ev_lost_bb"), row.ev_lost_bb);
    write_u64(o.key("hands"), row.hands);
    write_float(o.key("net_bb"), row.net_bb);
    o.close();
}

void write_overflow_perf_list(std::span<const OverflowPerf> rows, std::string& out) {
    write_list(out, rows, write_overflow_perf);
}

std::string cash_overflow_to_json(const CashOverflow& a) {
    std::string out = new_reply_buffer();
    ObjectWriter o(out);
    write_u64(o.key("sessions"), a.sessions);
    write_u64(o.key("hands_played"), a.hands_played);
    write_u64(o.key("decisions"), a.decisions);
    write_float(o.key("ev_lost_bb"), a.ev_lost_bb);
    write_float(o.key("net_bb"), a.net_bb);
    write_float(o.key("acc_weighted"), a.acc_weighted);
    write_float(o.key("opt_weighted"), a.opt_weighted);
    // Writes into the object still open in o, so it must come before close. It is a shared helper:
    // the tournament overflow passes its own rows through it as well.
    write_overflow_rows(o, a);
    o.close();
    return out;
}

// ---- Readers --------------------------------------------------------------------------------

SessionSummary read_session_summary(JsonReader& reader) {
    return read_record(reader, kSessionSummaryForm);
}

// Looks the key up in the same table that read_session_summary follows. The result depends on the
// order of kSessionSummaryFields: an entry inserted in the middle shifts the ones behind it, so
// numbers obtained earlier should not be stored across such a change.
std::size_t read_session_summary_field(std::string_view key) {
    return field_index(kSessionSummaryForm.spec, key);
}

SessionRecord read_session_record(JsonReader& reader) {
    return read_record(reader, kSessionRecordForm);
}

std::vector<SessionRecord> read_session_record_list(JsonReader& reader) {
    return read_list<SessionRecord>(reader, read_session_record);
}

CashOverflow read_cash_overflow(JsonReader& reader) {
    return read_record(reader, kCashOverflowForm);
}

std::vector<OverflowPerf> read_overflow_perf_list(JsonReader& reader) {
    // OverflowPerf has no named single-row reader, so a lambda without captures binds the form to
    // the reader signature that read_list calls.
    return read_list<OverflowPerf>(reader,
                                   [](JsonReader& r) { return read_record(r, kOverflowPerfForm); });
}

// ---- Whole files ----------------------------------------------------------------------------

std::string session_history_to_json(std::span<const SessionRecord> records) {
    // The top level of this text is a list, with no object around it. No records still give a
    // list, since the writer runs whatever the span's length.
    std::string out = new_reply_buffer();
    write_session_record_list(records, out);
    return out;
}

std::vector<SessionRecord> session_history_from_json(std::string_view text) {
    // Passes the list reader, matching the top level that session_history_to_json writes.
    return read_document(text, read_session_record_list);
}

CashOverflow cash_overflow_from_json(std::string_view text) {
    // Here the top level is a single object, so the record reader is passed. The texts of the two
    // functions are not interchangeable.
    return read_document(text, read_cash_overflow);
}

} // namespace records
