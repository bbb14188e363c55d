#pragma once
// The list replies of the slot commands as one call each (the records library writes them into
// a buffer).
#include <string>
#include <vector>

#include "poker/cash/records.hpp"
#include "records/game_view.hpp"
#include "records/json_writer.hpp"
#include "records/replies.hpp"

namespace app {

inline std::string hand_records_json(const std::vector<poker::HandRecord>& records) {
    std::string out = records::new_reply_buffer();
    records::write_hand_record_list(records, out);
    return out;
}

inline std::string range_entries_json(const std::vector<poker::RangeEntry>& entries) {
    std::string out = records::new_reply_buffer();
    records::write_range_entry_list(entries, out);
    return out;
}

} // namespace app
