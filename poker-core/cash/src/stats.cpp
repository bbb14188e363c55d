/*
 * Accumulates session statistics as running sums and turns them into ordered rows. The recording
 * functions take one decision, sample or finished hand at a time and keep counters and sums, so
 * averages and variances can be worked out later without the full history; just a bounded log
 * holds whole decisions. The row builders copy the maps out, and the sorts come as a full stable
 * sort and an insertion form. Both forms share one comparator, so they agree on the order.
 */
#include "poker/cash/stats.hpp"

#include <algorithm>
#include <string>

#include "poker/cash/coach.hpp"

namespace poker {

namespace {

// Everything except Mistake counts as correct: one Optimal, one InRange and one Mistake give 3
// decisions and 2 correct.
void add_decision(PerfTally& tally, Verdict verdict, double ev_lost_bb) {
    tally.decisions += 1;
    if (verdict != Verdict::Mistake) tally.correct += 1;
    tally.ev_lost_bb += ev_lost_bb;
}

void add_hand(PerfTally& tally, std::int64_t net) {
    tally.net_chips += net;
    tally.hands += 1;
}

// The map's entry for `key`, created with every counter 0 on first use.
PerfTally& entry(PerfTallyMap& map, std::string_view key) {
    // Searching by view first means a std::string key is built only for a new label.
    const auto it = map.find(key);
    if (it != map.end()) return it->second;
    return map.emplace(std::string(key), PerfTally{}).first->second;
}

// One insertion step of a stable order: the row at i moves left past every row it must
// precede, never past an equal one.
template <class Row, class Less>
void insert_step(std::vector<Row>& rows, std::size_t i, Less less) {
    if (i >= rows.size()) return;
    // Rows before i must already be in order. rows[i] stays put while j scans, then one rotate
    // shifts the passed rows right: for 1, 3, 5, 2 with i = 3, j stops at 1 and the result is 1,
    // 2, 3, 5.
    std::size_t j = i;
    while (j > 0 && less(rows[i], rows[j - 1])) --j;
    if (j == i) return;
    const auto at = rows.begin() + static_cast<std::ptrdiff_t>(i);
    std::rotate(rows.begin() + static_cast<std::ptrdiff_t>(j), at, at + 1);
}

bool freq_less(const FreqBucket& a, const FreqBucket& b) {
    if (a.situation != b.situation) return a.situation < b.situation;
    return a.category < b.category;
}

// The rank decides first; the label breaks ties so that different buckets of equal rank still have
// a fixed order.
bool mdf_less(const MdfBucket& a, const MdfBucket& b) {
    const auto ra = situation_rank(a.bucket);
    const auto rb = situation_rank(b.bucket);
    if (ra != rb) return ra < rb;
    return a.bucket < b.bucket;
}

bool position_less(const PositionPerf& a, const PositionPerf& b) {
    const std::uint32_t ra = position_rank(a.position);
    const std::uint32_t rb = position_rank(b.position);
    if (ra != rb) return ra < rb;
    return a.position < b.position;
}

// Largest loss first. Equal losses have no tie-break, so they keep their incoming order.
bool leak_less(const LeakRow& a, const LeakRow& b) {
    return a.ev_lost_bb > b.ev_lost_bb;
}

} // namespace

// ---- Feeding the tally ---------------------------------------------------------------------

std::string leak_category(const DecisionRecord& decision) {
    std::string key;
    // The separator is 4 bytes in UTF-8, so 5 extra bytes hold the whole key without regrowing.
    key.reserve(decision.street.size() + decision.situation.size() + 5);
    key.append(decision.street).append(" · ").append(decision.situation);
    return key;
}

// One decision feeds several tallies. Style and skill rows are skipped when the villain is
// unknown, so their counts can add up to less than stats.decisions, while position and leak rows
// get every decision.
void record_decision(SessionStats& stats, const DecisionRecord& decision,
                     std::optional<Style> villain_style, std::optional<Skill> villain_skill) {
    const Verdict v = decision.verdict;
    const double e = decision.ev_lost_bb;
    // Step 1: totals.
    stats.decisions += 1;
    switch (v) {
    case Verdict::Optimal: stats.optimal += 1; break;
    case Verdict::InRange: stats.in_range += 1; break;
    case Verdict::Mistake: stats.mistakes += 1; break;
    }
    stats.ev_lost_bb += e;
    // Step 2: the villain's style and skill rows.
    if (villain_style) add_decision(stats.by_style[static_cast<std::size_t>(*villain_style)], v, e);
    if (villain_skill) add_decision(stats.by_skill[static_cast<std::size_t>(*villain_skill)], v, e);
    // Step 3: position and leak rows.
    add_decision(entry(stats.by_position, decision.position), v, e);
    // Correct decisions are counted here as well, which makes the loss per decision an average
    // over the whole category, not over its mistakes.
    add_decision(entry(stats.leaks, leak_category(decision)), v, e);
    // Step 4: the log keeps the newest records.
    stats.recent.push_back(decision);
    // Trimming follows the append, so a log already at the limit drops its oldest record from the
    // front.
    if (stats.recent.size() > kRecentDecisions)
        stats.recent.erase(stats.recent.begin(),
                           stats.recent.end() - static_cast<std::ptrdiff_t>(kRecentDecisions));
}

void record_frequency_sample(SessionStats& stats, std::string_view situation,
                             std::string_view category, double frequency, bool chosen) {
    FreqTally& t = stats.freq[{std::string(situation), std::string(category)}];
    t.n += 1;
    t.expected += frequency;
    // Adds the variance p(1 − p) of one yes/no draw. Two samples at frequency 0.25 with one chosen
    // leave n 2, expected 0.5, var 0.375 and actual 1.
    t.var += (1.0 - frequency) * frequency;
    if (chosen) t.actual += 1;
}

void record_mdf_sample(SessionStats& stats, std::string_view bucket, double required,
                       bool continued) {
    auto it = stats.mdf.find(bucket);
    if (it == stats.mdf.end()) it = stats.mdf.emplace(std::string(bucket), MdfTally{}).first;
    MdfTally& t = it->second;
    t.faced += 1;
    if (continued) t.continued += 1;
    t.required_sum += required;
    // Same yes/no variance, with the required continue rate as p: a required 0.6 adds 0.24.
    t.var_sum += (1.0 - required) * required;
}

void record_hand_result(SessionStats& stats, std::int64_t net, std::optional<Style> villain_style,
                        std::optional<Skill> villain_skill, std::string_view position) {
    const double x = static_cast<double>(net);
    stats.net_result_chips += net;
    // The sum of squares lets the variance be found without storing each hand: results of +300 and
    // −100 leave net 200 and squares 100000. Squaring happens in double, so it cannot overflow an
    // integer.
    stats.net_sq_sum += x * x;
    stats.hands_played += 1;
    if (villain_style) add_hand(stats.by_style[static_cast<std::size_t>(*villain_style)], net);
    if (villain_skill) add_hand(stats.by_skill[static_cast<std::size_t>(*villain_skill)], net);
    add_hand(entry(stats.by_position, position), net);
}

// ---- Row builders and orders ---------------------------------------------------------------

std::vector<FreqBucket> collect_stat_rows(const FreqStatMap& freq) {
    std::vector<FreqBucket> rows;
    rows.reserve(freq.size());
    // Fields are filled by position, with actual before var; reordering FreqBucket's members would
    // silently mix up the columns.
    for (const auto& [key, t] : freq)
        rows.push_back({key.first, key.second, t.n, t.expected, t.actual, t.var});
    return rows;
}

std::vector<MdfBucket> collect_perf_rows(const MdfStatMap& mdf) {
    std::vector<MdfBucket> rows;
    rows.reserve(mdf.size());
    for (const auto& [label, t] : mdf)
        rows.push_back({label, t.faced, t.continued, t.required_sum, t.var_sum});
    return rows;
}

// The log is appended oldest first, so walking it backwards puts the newest record first.
std::vector<DecisionRecord> clone_decisions_reversed(std::span<const DecisionRecord> log) {
    return {log.rbegin(), log.rend()};
}

void sort_freq_rows(std::vector<FreqBucket>& rows) {
    std::stable_sort(rows.begin(), rows.end(), freq_less);
}
void sort_mdf_rows(std::vector<MdfBucket>& rows) {
    std::stable_sort(rows.begin(), rows.end(), mdf_less);
}
void sort_position_rows(std::vector<PositionPerf>& rows) {
    std::stable_sort(rows.begin(), rows.end(), position_less);
}
void sort_cash_leaks(std::vector<LeakRow>& rows) {
    std::stable_sort(rows.begin(), rows.end(), leak_less);
}

void sort_freq_rows_insert(std::vector<FreqBucket>& rows, std::size_t i) {
    insert_step(rows, i, freq_less);
}
void sort_mdf_rows_insert(std::vector<MdfBucket>& rows, std::size_t i) {
    insert_step(rows, i, mdf_less);
}
void sort_position_rows_insert(std::vector<PositionPerf>& rows, std::size_t i) {
    insert_step(rows, i, position_less);
}
// Unlike the other insertion functions, which place a single row, this one places every row from
// start to the end. Rows before start must already be in order; a start of 0 is treated as 1,
// since one row alone is sorted.
void sort_cash_leaks_insert(std::vector<LeakRow>& rows, std::size_t start) {
    for (std::size_t i = std::max<std::size_t>(start, 1); i < rows.size(); ++i)
        insert_step(rows, i, leak_less);
}

} // namespace poker
