#include "records/rows.hpp"

#include "records/json_writer.hpp"

namespace records {

namespace {

using poker::FreqBucket;

// clang-format off
constexpr FieldSpec kFreqBucketFields[] = {
    field<&FreqBucket::situation, TextCodec>("situation"),
    field<&FreqBucket::category, TextCodec>("category"),
    field<&FreqBucket::n, U64Codec>("n"),
    field<&FreqBucket::expected, F64Codec>("expected"),
    field<&FreqBucket::actual, U64Codec>("actual"),
    field<&FreqBucket::var, F64Codec>("var"),
};
// clang-format on

// Room for a row: its texts, the keys and punctuation, and the longest numbers.
std::size_t freq_bucket_size_bound(const FreqBucket& row) {
    constexpr std::size_t kFixed = 64 + 2 * 20 + 2 * 24;
    return kFixed + row.situation.size() + row.category.size();
}

} // namespace

const RecordForm<FreqBucket> kFreqBucketForm{{"FreqBucket", kFreqBucketFields}};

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
    // One allocation for a long list instead of a dozen doublings from a small reply buffer.
    std::size_t bound = out.size() + 2;
    for (const FreqBucket& row : rows) bound += freq_bucket_size_bound(row);
    if (bound > out.capacity()) out.reserve(bound);
    write_list(out, rows, write_freq_bucket);
}

FreqBucket read_freq_bucket(JsonReader& reader) {
    return read_record(reader, kFreqBucketForm);
}

std::vector<FreqBucket> read_freq_bucket_list(JsonReader& reader) {
    return read_list<FreqBucket>(reader, read_freq_bucket);
}

} // namespace records
