#pragma once
// The discipline and all-in rows, written wherever statistics are sent or stored and read back
// from the history files (FreqBucket also from the drill bias).
//
//   FreqBucket {"situation":text,"category":text,"n":u64,"expected":f64,"actual":u64,"var":f64}
//   MdfBucket  {"bucket":text,"faced":u64,"continued":u64,"required_sum":f64,"var_sum":f64}
//   AllInEv    {"count":u32,"expected_chips":f64,"actual_chips":f64}
//
// Every key is written, in this order; a float that is not finite is written as null and a
// stored null reads back as 0.0. The readers take the object form (keys in any order, unknown
// keys skipped, a key given twice fails) or the array form with exactly the row's values.
#include <span>
#include <string>
#include <vector>

#include "poker/cash/records.hpp"
#include "poker/preflop/grading.hpp"
#include "records/json_fields.hpp"
#include "records/json_reader.hpp"

namespace records {

extern const RecordForm<poker::FreqBucket> kFreqBucketForm;

void write_freq_bucket(const poker::FreqBucket& row, std::string& out);
void write_freq_bucket_list(std::span<const poker::FreqBucket> rows, std::string& out);

poker::FreqBucket read_freq_bucket(JsonReader& reader);
std::vector<poker::FreqBucket> read_freq_bucket_list(JsonReader& reader);

extern const RecordForm<poker::MdfBucket> kMdfBucketForm;
void write_mdf_bucket(const poker::MdfBucket& row, std::string& out);
void write_mdf_bucket_list(std::span<const poker::MdfBucket> rows, std::string& out);
poker::MdfBucket read_mdf_bucket(JsonReader& reader);
std::vector<poker::MdfBucket> read_mdf_bucket_list(JsonReader& reader);

extern const RecordForm<poker::AllInEv> kAllInEvForm;
void write_all_in_ev(const poker::AllInEv& row, std::string& out);
poker::AllInEv read_all_in_ev(JsonReader& reader);

// One whole text holding one value read by `read` (a history file, a test fixture); only
// blanks may follow it.
template <class Read>
auto read_document(std::string_view text, Read read) {
    JsonReader reader(text);
    auto value = read(reader);
    reader.finish();
    return value;
}

} // namespace records
