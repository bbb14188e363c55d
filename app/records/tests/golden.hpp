#pragma once
// Golden texts: tests/golden/<name>, typed by hand and laid out for reading. The blanks between
// tokens are dropped here, so the file may be indented while the writer's text stays compact.
// text_of(write, record) is the text one record writer gives.
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>

inline std::string golden(std::string_view name) {
    const std::string path = std::string(VELDRIN_GOLDEN_DIR) + "/" + std::string(name);
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("no golden file " + path);
    std::ostringstream text;
    text << in.rdbuf();
    const std::string raw = text.str();
    std::string out;
    bool in_string = false;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        if (in_string) {
            out += c;
            if (c == '\\' && i + 1 < raw.size()) {
                out += raw[++i];
            } else if (c == '"') {
                in_string = false;
            }
            continue;
        }
        if (c == ' ' || c == '\n' || c == '\r' || c == '\t') continue;
        if (c == '"') in_string = true;
        out += c;
    }
    return out;
}

template <class Record>
std::string text_of(void (*write)(const Record&, std::string&), const Record& record) {
    std::string out;
    write(record, out);
    return out;
}
