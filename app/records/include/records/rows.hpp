#pragma once
// The discipline rows: FreqBucket, written wherever statistics are sent or stored and read back
// from the history files and from the drill bias.
//
//   FreqBucket {"situation":text,"category":text,"n":u64,"expected":f64,"actual":u64,"var":f64}
//
// Every key is written, in this order; a float that is not finite is written as null and a
// stored null reads back as 0.0. The readers take the object form (keys in any order, unknown
// keys skipped, a key given twice fails) or the array form with exactly the row's values.
#include <span>
#include <string>
#include <vector>

#include "poker/drill.hpp"
#include "records/json_fields.hpp"
#include "records/json_reader.hpp"

namespace records {

extern const RecordForm<poker::FreqBucket> kFreqBucketForm;

void write_freq_bucket(const poker::FreqBucket& row, std::string& out);
void write_freq_bucket_list(std::span<const poker::FreqBucket> rows, std::string& out);

poker::FreqBucket read_freq_bucket(JsonReader& reader);
std::vector<poker::FreqBucket> read_freq_bucket_list(JsonReader& reader);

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
