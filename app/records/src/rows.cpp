/*
 * Writes and reads the frequency buckets, the MDF buckets and the all-in figures that other
 * records embed. Each row type has a field table, wrapped in a RecordForm that read_record
 * follows, and a hand-written writer that repeats the table's keys in order. The two bucket lists
 * are written through write_rows, which estimates the length of the whole list and reserves it
 * before write_list appends the rows.
 */
#include "records/rows.hpp"

#include "records/json_writer.hpp"

namespace records {

namespace {

using poker::AllInEv;
using poker::FreqBucket;
using poker::MdfBucket;

// clang-format off
constexpr FieldSpec kFreqBucketFields[] = {
    field<&FreqBucket::situation, TextCodec>("situation"),
    field<&FreqBucket::category, TextCodec>("category"),
    field<&FreqBucket::n, U64Codec>("n"),
    field<&FreqBucket::expected, F64Codec>("expected"),
    field<&FreqBucket::actual, U64Codec>("actual"),
    field<&FreqBucket::var, F64Codec>("var"),
};

// Adding a field here also calls for a line in write_mdf_bucket and, if the row gets longer, for a
// larger kMdfBucketFixed.
constexpr FieldSpec kMdfBucketFields[] = {
    field<&MdfBucket::bucket, TextCodec>("bucket"),
    field<&MdfBucket::faced, U64Codec>("faced"),
    field<&MdfBucket::continued, U64Codec>("continued"),
    field<&MdfBucket::required_sum, F64Codec>("required_sum"),
    field<&MdfBucket::var_sum, F64Codec>("var_sum"),
};

constexpr FieldSpec kAllInEvFields[] = {
    field<&AllInEv::count, U32Codec>("count"),
    field<&AllInEv::expected_chips, F64Codec>("expected_chips"),
    field<&AllInEv::actual_chips, F64Codec>("actual_chips"),
};
// clang-format on

// Keys and punctuation of a row and the longest numbers (20 digits, 24 for a float).
constexpr std::size_t kFreqBucketFixed = 64 + 2 * 20 + 2 * 24;
// This row too has two whole numbers and two floats, so the sum is 64 + 40 + 48 = 152. Its keys,
// quotes, colons, commas and braces come to 62 characters, within the 64; the bucket text is not
// in the figure and is added per row by text_size.
constexpr std::size_t kMdfBucketFixed = 64 + 2 * 20 + 2 * 24;

// A list in one allocation for a long list instead of a dozen doublings from a small reply
// buffer; a row's texts may still grow it when they need escapes.
template <class Row, class TextSize>
void write_rows(std::span<const Row> rows, std::string& out,
                void (*write_row)(const Row&, std::string&), std::size_t fixed,
                TextSize text_size) {
    // Starts from what the string already holds, as reserve counts the total length, and adds 2
    // for the list's brackets. With 100 characters in out and ten rows of 12 characters of text,
    // the bound is 100 + 2 + 10 * (152 + 12) = 1742. An empty list adds just the 2.
    std::size_t bound = out.size() + 2;
    for (const Row& row : rows) bound += fixed + text_size(row);
    // Skips the call when the room is already there.
    if (bound > out.capacity()) out.reserve(bound);
    write_list(out, rows, write_row);
}

} // namespace

const RecordForm<FreqBucket> kFreqBucketForm{{"FreqBucket", kFreqBucketFields}};
const RecordForm<MdfBucket> kMdfBucketForm{{"MdfBucket", kMdfBucketFields}};
const RecordForm<AllInEv> kAllInEvForm{{"AllInEv", kAllInEvFields}};

void write_freq_bucket(const FreqBucket& row, std::string& out) {
    ObjectWriter o(out);
    write_string(o.key("situation"), row.situation);
    write_string(o.key("category"), row.category);
    write_u64(o.key("n"), row.n);
    write_float(o.key("expected"), row.expected);
    write_u64(o.key("actual"), row.actual);
    write_float(o.key("var"), row.var);
    o.close();
}

void write_freq_bucket_list(std::span<const FreqBucket> rows, std::string& out) {
    // The lambda counts the two texts as stored, before escaping. A text member added to the row
    // belongs in this sum too.
    write_rows(rows, out, write_freq_bucket, kFreqBucketFixed,
               [](const FreqBucket& row) { return row.situation.size() + row.category.size(); });
}

FreqBucket read_freq_bucket(JsonReader& reader) {
    return read_record(reader, kFreqBucketForm);
}

std::vector<FreqBucket> read_freq_bucket_list(JsonReader& reader) {
    return read_list<FreqBucket>(reader, read_freq_bucket);
}

void write_mdf_bucket(const MdfBucket& row, std::string& out) {
    ObjectWriter o(out);
    write_string(o.key("bucket"), row.bucket);
    write_u64(o.key("faced"), row.faced);
    write_u64(o.key("continued"), row.continued);
    write_float(o.key("required_sum"), row.required_sum);
    write_float(o.key("var_sum"), row.var_sum);
    o.close();
}

void write_mdf_bucket_list(std::span<const MdfBucket> rows, std::string& out) {
    write_rows(rows, out, write_mdf_bucket, kMdfBucketFixed,
               [](const MdfBucket& row) { return row.bucket.size(); });
}

MdfBucket read_mdf_bucket(JsonReader& reader) {
    return read_record(reader, kMdfBucketForm);
}

std::vector<MdfBucket> read_mdf_bucket_list(JsonReader& reader) {
    return read_list<MdfBucket>(reader, read_mdf_bucket);
}

void write_all_in_ev(const AllInEv& row, std::string& out) {
    ObjectWriter o(out);
    // The count is 32 bits wide in kAllInEvFields; widening it to 64 for the writer loses nothing.
    write_u64(o.key("count"), row.count);
    write_float(o.key("expected_chips"), row.expected_chips);
    write_float(o.key("actual_chips"), row.actual_chips);
    o.close();
}

AllInEv read_all_in_ev(JsonReader& reader) {
    return read_record(reader, kAllInEvForm);
}

} // namespace records
