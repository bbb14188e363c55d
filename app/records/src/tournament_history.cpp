/*
 * Converts tournament history to JSON and back: the list of tournament records, and a
 * TourneyOverflow with totals over tournaments. The tables name each member with its key and codec
 * and drive the readers through read_record; the writers repeat the keys by hand, partly through
 * helpers shared with other records. Leak rows are the common piece, used for both "leaks" and
 * "regime_stats" in the summary and in the overflow. Records nest a summary, lists nest records,
 * and the last three functions add the buffer or read_document for a complete text.
 */
#include "records/tournament_history.hpp"

#include "history_fields.hpp"

namespace records {

namespace {

using poker::TournamentSummary;
using poker::TourneyLeakRow;

using namespace history;
using LeakRowList = RowList<TourneyLeakRow, kTourneyLeakRowForm>;

// clang-format off
constexpr FieldSpec kTourneyLeakRowFields[] = {
    field<&TourneyLeakRow::category, TextCodec>("category"),
    field<&TourneyLeakRow::decisions, U32Codec>("decisions"),
    field<&TourneyLeakRow::mistakes, U32Codec>("mistakes"),
    field<&TourneyLeakRow::ev_lost_bb, F64Codec>("ev_lost_bb"),
};

// Three kinds of entry stand here. biggest_leak is Presence::Optional with a codec for optional
// text, the lists from by_style to mdf carry kDefault, and the others name no presence. allin is
// among the others, although kSessionSummaryFields marks its own allin with kDefault. Whoever adds
// a field has to pick the kind with texts in mind that were stored before the field existed.
constexpr FieldSpec kTournamentSummaryFields[] = {
    field<&TournamentSummary::field_size, U64Codec>("field_size"),
    field<&TournamentSummary::paid_places, U64Codec>("paid_places"),
    field<&TournamentSummary::finish_place, U64Codec>("finish_place"),
    field<&TournamentSummary::completed, BoolCodec>("completed"),
    field<&TournamentSummary::won, BoolCodec>("won"),
    field<&TournamentSummary::in_the_money, BoolCodec>("in_the_money"),
    field<&TournamentSummary::prize_fraction, F64Codec>("prize_fraction"),
    field<&TournamentSummary::cash_buyins, F64Codec>("cash_buyins"),
    field<&TournamentSummary::roi_pct, F64Codec>("roi_pct"),
    field<&TournamentSummary::finish_pct, F64Codec>("finish_pct"),
    field<&TournamentSummary::hands_played, U32Codec>("hands_played"),
    field<&TournamentSummary::levels_reached, U32Codec>("levels_reached"),
    field<&TournamentSummary::start_stack_bb, F64Codec>("start_stack_bb"),
    field<&TournamentSummary::peak_stack_bb, F64Codec>("peak_stack_bb"),
    field<&TournamentSummary::final_stack_bb, F64Codec>("final_stack_bb"),
    field<&TournamentSummary::pf_decisions, U32Codec>("pf_decisions"),
    field<&TournamentSummary::pf_accuracy, F64Codec>("pf_accuracy"),
    field<&TournamentSummary::leaks, LeakRowList>("leaks"),
    field<&TournamentSummary::biggest_leak, OptionalText>("biggest_leak", Presence::Optional),
    field<&TournamentSummary::decisions_graded, U32Codec>("decisions_graded"),
    field<&TournamentSummary::decision_accuracy, F64Codec>("decision_accuracy"),
    field<&TournamentSummary::ev_lost_bb, F64Codec>("ev_lost_bb"),
    field<&TournamentSummary::regime_stats, LeakRowList>("regime_stats"),
    field<&TournamentSummary::by_style, VillainPerfList>("by_style", kDefault),
    field<&TournamentSummary::by_skill, SkillPerfList>("by_skill", kDefault),
    field<&TournamentSummary::by_position, PositionPerfList>("by_position", kDefault),
    field<&TournamentSummary::freq, FreqBucketList>("freq", kDefault),
    field<&TournamentSummary::mdf, MdfBucketList>("mdf", kDefault),
    field<&TournamentSummary::allin, AllInEvCodec>("allin"),
    field<&TournamentSummary::difficulty, TextCodec>("difficulty"),
};

// Counts are 64 bits wide here even where the summary has 32, as with hands_played, pf_decisions
// and decisions_graded: a total over many tournaments may pass 4,294,967,295, the most a 32-bit
// count can hold. pf_correct is a float although the pf_decisions beside it is a whole number, so
// it must not be read with an integer codec.
constexpr FieldSpec kTourneyOverflowFields[] = {
    field<&TourneyOverflow::tournaments, U64Codec>("tournaments"),
    field<&TourneyOverflow::completed, U64Codec>("completed"),
    field<&TourneyOverflow::wins, U64Codec>("wins"),
    field<&TourneyOverflow::itm, U64Codec>("itm"),
    field<&TourneyOverflow::final_tables, U64Codec>("final_tables"),
    field<&TourneyOverflow::deep_runs, U64Codec>("deep_runs"),
    field<&TourneyOverflow::dist_won, U64Codec>("dist_won"),
    field<&TourneyOverflow::dist_ft, U64Codec>("dist_ft"),
    field<&TourneyOverflow::dist_itm, U64Codec>("dist_itm"),
    field<&TourneyOverflow::dist_bust, U64Codec>("dist_bust"),
    field<&TourneyOverflow::cash_buyins_sum, F64Codec>("cash_buyins_sum"),
    field<&TourneyOverflow::finish_place_pct_sum, F64Codec>("finish_place_pct_sum"),
    field<&TourneyOverflow::hands_played, U64Codec>("hands_played"),
    field<&TourneyOverflow::pf_decisions, U64Codec>("pf_decisions"),
    field<&TourneyOverflow::pf_correct, F64Codec>("pf_correct"),
    field<&TourneyOverflow::decisions_graded, U64Codec>("decisions_graded"),
    field<&TourneyOverflow::acc_weighted, F64Codec>("acc_weighted"),
    field<&TourneyOverflow::ev_lost_bb, F64Codec>("ev_lost_bb"),
    field<&TourneyOverflow::leaks, LeakRowList>("leaks"),
    field<&TourneyOverflow::regime_stats, LeakRowList>("regime_stats"),
    field<&TourneyOverflow::by_style, OverflowPerfList>("by_style"),
    field<&TourneyOverflow::by_skill, OverflowPerfList>("by_skill"),
    field<&TourneyOverflow::by_position, OverflowPerfList>("by_position"),
    field<&TourneyOverflow::freq, FreqBucketList>("freq"),
    field<&TourneyOverflow::mdf, MdfBucketList>("mdf"),
};
// clang-format on

} // namespace

// LeakRowList names this form further up, before its definition; the declaration from the header
// is enough for that. The form has to stay a named object outside the unnamed namespace, because
// it is both declared in the header and used as a template argument.
const RecordForm<TourneyLeakRow> kTourneyLeakRowForm{{"TourneyLeakRow", kTourneyLeakRowFields}};
const RecordForm<TournamentSummary> kTournamentSummaryForm{
    {"TournamentSummary", kTournamentSummaryFields}};
// Takes the summary's form as a template argument, so the nested summary is read by
// kTournamentSummaryFields and the list of its fields exists once.
const RecordForm<TournamentRecord> kTournamentRecordForm{
    {"TournamentRecord", kRecordFields<TournamentRecord, kTournamentSummaryForm>}};
const RecordForm<TourneyOverflow> kTourneyOverflowForm{{"TourneyOverflow", kTourneyOverflowFields}};

// ---- Writers --------------------------------------------------------------------------------

void write_tourney_leak_row(const TourneyLeakRow& row, std::string& out) {
    ObjectWriter o(out);
    write_string(o.key("category"), row.category);
    // Both counts are 32 bits wide in the row's table. write_u64 takes them widened, so the text
    // is the same as for a 32-bit writer, and U32Codec reads back values that fit.
    write_u64(o.key("decisions"), row.decisions);
    write_u64(o.key("mistakes"), row.mistakes);
    write_float(o.key("ev_lost_bb"), row.ev_lost_bb);
    o.close();
}

// Takes the open object and a key, not a string as the other list writers do, because the same
// rows are written under two different keys of one object.
void write_tourney_leak_row_list(ObjectWriter& o, std::string_view key,
                                 std::span<const TourneyLeakRow> rows) {
    write_list(o.key(key), rows, write_tourney_leak_row);
}

void write_tournament_summary(const TournamentSummary& s, std::string& out) {
    ObjectWriter o(out);
    write_u64(o.key("field_size"), s.field_size);
    write_u64(o.key("paid_places"), s.paid_places);
    write_u64(o.key("finish_place"), s.finish_place);
    write_bool(o.key("completed"), s.completed);
    write_bool(o.key("won"), s.won);
    write_bool(o.key("in_the_money"), s.in_the_money);
    write_float(o.key("prize_fraction"), s.prize_fraction);
    write_float(o.key("cash_buyins"), s.cash_buyins);
    write_float(o.key("roi_pct"), s.roi_pct);
    write_float(o.key("finish_pct"), s.finish_pct);
    write_u64(o.key("hands_played"), s.hands_played);
    write_u64(o.key("levels_reached"), s.levels_reached);
    write_float(o.key("start_stack_bb"), s.start_stack_bb);
    write_float(o.key("peak_stack_bb"), s.peak_stack_bb);
    write_float(o.key("final_stack_bb"), s.final_stack_bb);
    // Covers the stretch of the table between final_stack_bb and freq, that is pf_decisions to
    // by_position, and writes into the object open in o. A field added to that stretch belongs in
    // the helper, not here.
    write_tourney_grading(o, s);
    write_freq_bucket_list(s.freq, o.key("freq"));
    write_mdf_bucket_list(s.mdf, o.key("mdf"));
    // Unlike the bucket lists above it, this is one object and not a list, so it goes through the
    // single-row writer.
    write_all_in_ev(s.allin, o.key("allin"));
    write_string(o.key("difficulty"), s.difficulty);
    o.close();
}

void write_tournament_record(const TournamentRecord& record, std::string& out) {
    // Only the summary's writer differs from write_session_record; the parts around the summary
    // come from the shared template.
    write_record(record, out, write_tournament_summary);
}

void write_tournament_record_list(std::span<const TournamentRecord> records, std::string& out) {
    // Uses write_sized_list like the cash history, where the short leak rows use plain write_list.
    write_sized_list(out, records, write_tournament_record);
}

std::string tourney_overflow_to_json(const TourneyOverflow& a) {
    std::string out = new_reply_buffer();
    ObjectWriter o(out);
    write_u64(o.key("tournaments"), a.tournaments);
    write_u64(o.key("completed"), a.completed);
    write_u64(o.key("wins"), a.wins);
    write_u64(o.key("itm"), a.itm);
    write_u64(o.key("final_tables"), a.final_tables);
    write_u64(o.key("deep_runs"), a.deep_runs);
    write_u64(o.key("dist_won"), a.dist_won);
    write_u64(o.key("dist_ft"), a.dist_ft);
    write_u64(o.key("dist_itm"), a.dist_itm);
    write_u64(o.key("dist_bust"), a.dist_bust);
    write_float(o.key("cash_buyins_sum"), a.cash_buyins_sum);
    write_float(o.key("finish_place_pct_sum"), a.finish_place_pct_sum);
    write_u64(o.key("hands_played"), a.hands_played);
    write_u64(o.key("pf_decisions"), a.pf_decisions);
    write_float(o.key("pf_correct"), a.pf_correct);
    write_u64(o.key("decisions_graded"), a.decisions_graded);
    write_float(o.key("acc_weighted"), a.acc_weighted);
    write_float(o.key("ev_lost_bb"), a.ev_lost_bb);
    // The two calls differ in key and rows only. Swapping the rows would compile without a word,
    // since both members have the same type, and would show up only in the data.
    write_tourney_leak_row_list(o, "leaks", a.leaks);
    write_tourney_leak_row_list(o, "regime_stats", a.regime_stats);
    // The rest of kTourneyOverflowFields, by_style to mdf, comes from this helper, which also
    // serves CashOverflow. It reads the rows by member name, so both overflow types have to keep
    // the same names for them.
    write_overflow_rows(o, a);
    o.close();
    return out;
}

// ---- Readers --------------------------------------------------------------------------------

TourneyLeakRow read_tourney_leak_row(JsonReader& reader) {
    return read_record(reader, kTourneyLeakRowForm);
}

std::vector<TourneyLeakRow> read_tourney_leak_row_list(JsonReader& reader) {
    // Passes the single-row reader on, so the list and a lone row accept the same fields. The
    // record list below is built in the same way.
    return read_list<TourneyLeakRow>(reader, read_tourney_leak_row);
}

TournamentSummary read_tournament_summary(JsonReader& reader) {
    return read_record(reader, kTournamentSummaryForm);
}

TournamentRecord read_tournament_record(JsonReader& reader) {
    return read_record(reader, kTournamentRecordForm);
}

std::vector<TournamentRecord> read_tournament_record_list(JsonReader& reader) {
    return read_list<TournamentRecord>(reader, read_tournament_record);
}

TourneyOverflow read_tourney_overflow(JsonReader& reader) {
    // Fills the nested leak, perf and bucket lists as well, through the list codecs named in the
    // table, so no further calls are needed.
    return read_record(reader, kTourneyOverflowForm);
}

// ---- Whole files ----------------------------------------------------------------------------

std::string tournament_history_to_json(std::span<const TournamentRecord> records) {
    std::string out = new_reply_buffer();
    // Writes the bare list as the whole text; a record added to the span changes nothing else in
    // it.
    write_tournament_record_list(records, out);
    return out;
}

std::vector<TournamentRecord> tournament_history_from_json(std::string_view text) {
    // Goes down from the document to the list, from there to read_tournament_record and then to
    // the summary through the record's table.
    return read_document(text, read_tournament_record_list);
}

TourneyOverflow tourney_overflow_from_json(std::string_view text) {
    // Expects the single object that tourney_overflow_to_json writes, not a list, hence the record
    // reader as argument.
    return read_document(text, read_tourney_overflow);
}

} // namespace records
