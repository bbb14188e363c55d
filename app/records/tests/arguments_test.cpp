// Argument text in, the exact refusal text out, as the dispatcher answers it.
#include <gtest/gtest.h>

#include <functional>

#include "records/arguments.hpp"
#include "records/json_names.hpp"
#include "records/json_writer.hpp"

namespace {

using records::ArgumentReader;
using records::JsonError;
using records::Value;

// Decodes the payload's argument `key` of `command` and writes the result back as JSON, so one
// table compares both readings and refusals.
using Reading = std::function<std::string(const ArgumentReader&)>;

// Lists all eight fields in the order in which the array form gives them. A config with only the
// first five reads back as "6,50,100,0,10000,0,0,false", which shows the defaults of the last
// three.
std::string json_of_config(const poker::TableConfig& c) {
    return std::to_string(c.num_seats) + "," + std::to_string(c.small_blind) + "," +
           std::to_string(c.big_blind) + "," + std::to_string(c.ante) + "," +
           std::to_string(c.starting_stack) + "," + std::to_string(c.rake_bps) + "," +
           std::to_string(c.rake_cap) + "," + (c.straddle ? "true" : "false");
}

// The readings are named objects at namespace scope because the rows of the table store their
// addresses. A refusal is not handled here: the exception passes through to run.
const Reading kConfig = [](const ArgumentReader& a) {
    return json_of_config(a.required("config", records::decode_table_config));
};
// Writing the action back with write_action brings the accepted spellings to one form.
// {"to":600,"kind":"Raise","amount":1} returns as {"kind":"Raise","to":600}: key order does not
// matter and the unknown key is dropped. A Call with "to":null returns without any "to".
const Reading kAction = [](const ArgumentReader& a) {
    std::string out;
    records::write_action(out, a.required("action", records::decode_action));
    return out;
};
// The rows for this reading mark the edges of the integer range. -0 reads as 0 and -1 is an
// invalid value, but 2.0 is an invalid type although it is whole. 18446744073709551616 is 2^64,
// one more than 64 bits can hold, so it arrives as a floating point number and is refused as one.
const Reading kSeat = [](const ArgumentReader& a) {
    return std::to_string(a.required("seat", records::decode_seat));
};
// The text is returned bare, without JSON quotes, so an escape shows up decoded: the two
// characters \n in the payload become a real line feed. With "name" given twice, the later value
// is the one read.
const Reading kName = [](const ArgumentReader& a) {
    return a.required("name", records::decode_text);
};
// Each amount is closed by a semicolon, so [100,200] gives "100;200;". An object with the key "0"
// is refused, since a map is not taken for a sequence.
const Reading kStacks = [](const ArgumentReader& a) {
    std::string out;
    for (auto s : a.required("stacks", records::decode_chip_list)) out += std::to_string(s) + ";";
    return out;
};
// A card may come as a pair or as an object, and rank and suit as a name or as a map from that
// name to null. All accepted forms are written back as the object with rank first, so their rows
// can expect the same shape.
const Reading kCard = [](const ArgumentReader& a) {
    std::string out;
    records::write_card(out, a.required("card", records::decode_card));
    return out;
};
// The key is required but its value may be null, which stands for a hole that is not known and is
// written back as null. Anything else must be exactly two cards; a single one or a third is
// refused. The same card twice is not tested by itself here, as that row already fails on its
// length.
const Reading kHole = [](const ArgumentReader& a) {
    std::string out;
    records::write_hole(out, a.required("hole", records::decode_hole));
    return out;
};
// Three results have to stay apart: "none" when the key is missing or null, an empty text for a
// list without buckets, and otherwise one entry per bucket. This is why the optional is tested
// before the loop and not folded into it.
const Reading kBias = [](const ArgumentReader& a) {
    const auto bias = a.optional("bias", records::decode_bias);
    if (!bias) return std::string("none");
    std::string out;
    for (const auto& b : *bias) {
        // to_string prints a double with six decimals and an integer with none. The expected value
        // 3 therefore shows as 3.000000 and the variance 0.1875 as 0.187500, while n and actual
        // stay plain, which also reveals the type each field was decoded to.
        out += b.situation + "/" + b.category + "/" + std::to_string(b.n) + "/" +
               std::to_string(b.expected) + "/" + std::to_string(b.actual) + "/" +
               std::to_string(b.var) + ";";
    }
    return out;
};
const Reading kFormat = [](const ArgumentReader& a) {
    const auto f = a.optional("format", records::decode_drill_format);
    // The test for an empty optional has to come first, because the comparison after it
    // dereferences f.
    return std::string(!f ? "none" : *f == poker::DrillFormat::Cash ? "Cash" : "Tourney");
};
// Unlike the table config, this one has no field that may be left out: three elements, or an
// object without minutes_per_level, are refused.
const Reading kTourney = [](const ArgumentReader& a) {
    const auto c = a.required("config", records::decode_tournament_config);
    return std::to_string(c.field_size) + "," + std::to_string(c.starting_stack) + "," +
           std::to_string(c.seats_per_table) + "," + std::to_string(c.minutes_per_level);
};
// The bar divides holes from board, so an empty list on either side can still be recognised. One
// unknown hole, one known hole and no board end in ";|", while no holes and two board cards begin
// with "|".
const Reading kDeal = [](const ArgumentReader& a) {
    const auto deal = a.required("deal", records::decode_lab_deal);
    std::string out;
    // The comma operator makes both calls one statement, so the semicolon is added after each hole
    // and not once after the loop.
    for (const auto& hole : deal.holes) records::write_hole(out, hole), out += ';';
    out += '|';
    for (const auto& card : deal.board) records::write_card(out, card);
    return out;
};
// Returns the number behind the enumerator, not its name, so the row for "Tag" expects 1, its
// place after Nit. The table thereby fixes the numeric values too: an enumerator put in front
// would change the answer. Matching respects case, so "TAG" is refused.
const Reading kGuess = [](const ArgumentReader& a) {
    return std::to_string(static_cast<int>(a.required("guess", records::decode_style)));
};
// The coarse families are a separate set with its own numbers. "Loose" gives 3, and "Nit", which
// the finer set accepts, is unknown here.
const Reading kCoarse = [](const ArgumentReader& a) {
    return std::to_string(static_cast<int>(a.required("guess", records::decode_coarse_style)));
};
// "Hard" must decode to 2, yet the number 2 itself is refused: an enumeration is read from a name
// or a map with a single key, never from its numeric value.
const Reading kDifficulty = [](const ArgumentReader& a) {
    return std::to_string(static_cast<int>(a.required("difficulty", records::decode_difficulty)));
};
// A missing key and a null both give "none". A value that is present gets no such leniency: 9.5 is
// refused just as it would be for a required seat.
const Reading kSeats = [](const ArgumentReader& a) {
    const auto s = a.optional("seats", records::decode_seats);
    return s ? std::to_string(*s) : std::string("none");
};

// One row of the table, filled by position. The views point at string literals, which live as long
// as the program, so a row owns nothing. A view of a temporary string would dangle by the time the
// test runs.
struct Case {
    // This name is repeated in the refusal text. The card and hole rows use just "t", which is
    // enough for them.
    std::string_view command;
    // A pointer lets many rows share one reading without copying the function object for each.
    const Reading* reading;
    std::string_view payload;
    // Holds either the value written back or the complete refusal. Both are compared in the same
    // way, so a row does not say which of the two it expects other than by its text.
    std::string_view expected;
};

// Plays one row: parse the payload, wrap it in a reader under the command's name, apply the
// reading, and turn a refusal into its message.
std::string run(const Case& c) {
    // Parsing is done outside the try on purpose of the table: its rows are about arguments, so an
    // exception from a malformed payload would leave this function and fail the test instead of
    // passing for an answer. As a named local, the value also outlives the reader made from it.
    const Value payload = records::parse_value(c.payload);
    try {
        return (*c.reading)(ArgumentReader(c.command, payload));
    } catch (const JsonError& e) {
        // The message is copied into the returned string while the exception still exists.
        return e.what();
    }
}

// The five fields that a table config must have, without braces or a trailing comma. It is a macro
// so that the compiler can join it to the literals around it: a row closes the object directly
// after it, or first adds a further field such as ",\"rake_bps\":null". That keeps the config
// complete, and the refusal can then only come from the added field.
#define CFG R"("num_seats":6,"small_blind":50,"big_blind":100,"ante":0,"starting_stack":10000)"

// clang-format off
const Case kCases[] = {
    // ---- TableConfig
    {"start_session", &kConfig, "{\"config\":{" CFG "}}", "6,50,100,0,10000,0,0,false"},
    {"start_session", &kConfig, R"({"config":[6,50,100,0,10000]})", "6,50,100,0,10000,0,0,false"},
    {"start_session", &kConfig, R"({"config":[6,50,100,0,10000,25,300,true]})", "6,50,100,0,10000,25,300,true"},
    {"start_session", &kConfig, "{\"config\":{" CFG ",\"extra\":[1,{}]}}", "6,50,100,0,10000,0,0,false"},
    {"start_session", &kConfig, R"({"config":[6,50,100,0]})",
     "invalid args `config` for command `start_session`: invalid length 4, expected struct TableConfig with 8 elements"},
    {"start_session", &kConfig, R"({"config":[6,50,100,0,10000,0,0,false,1]})",
     "invalid args `config` for command `start_session`: invalid length 9, expected fewer elements in array"},
    // elements are read before the length is judged
    {"start_session", &kConfig, R"({"config":[6,50,100,0,10000,0,0,1,1]})",
     "invalid args `config` for command `start_session`: invalid type: integer `1`, expected a boolean"},
    {"start_session", &kConfig, R"({"config":[6,-50]})",
     "invalid args `config` for command `start_session`: invalid value: integer `-50`, expected u64"},
    {"start_session", &kConfig, "{\"config\":{" CFG ",\"rake_bps\":null}}",
     "invalid args `config` for command `start_session`: invalid type: null, expected u32"},
    {"start_session", &kConfig, "{\"config\":{" CFG ",\"rake_bps\":4294967296}}",
     "invalid args `config` for command `start_session`: invalid value: integer `4294967296`, expected u32"},
    {"start_session", &kConfig, "{\"config\":{" CFG ",\"straddle\":null}}",
     "invalid args `config` for command `start_session`: invalid type: null, expected a boolean"},
    {"start_session", &kConfig, R"({"config":{"num_seats":6,"small_blind":50.0,"big_blind":100,"ante":0,"starting_stack":1}})",
     "invalid args `config` for command `start_session`: invalid type: floating point `50.0`, expected u64"},
    {"start_session", &kConfig, R"({"config":{"num_seats":1.5}})",
     "invalid args `config` for command `start_session`: invalid type: floating point `1.5`, expected size_t"},
    {"start_session", &kConfig, R"({"config":{"small_blind":50,"big_blind":100,"ante":0,"starting_stack":1}})",
     "invalid args `config` for command `start_session`: missing field `num_seats`"},
    // a wrong value wins over a missing field, whatever their order in the table
    {"start_session", &kConfig, R"({"config":{"starting_stack":"deep"}})",
     "invalid args `config` for command `start_session`: invalid type: string \"deep\", expected u64"},
    // keys in byte order: "ante" is met before "big_blind"
    {"start_session", &kConfig, R"({"config":{"big_blind":-1,"ante":true}})",
     "invalid args `config` for command `start_session`: invalid type: boolean `true`, expected u64"},
    {"start_session", &kConfig, R"({"config":"6-max"})",
     "invalid args `config` for command `start_session`: invalid type: string \"6-max\", expected struct TableConfig"},
    {"start_session", &kConfig, R"({})",
     "invalid args `config` for command `start_session`: command start_session missing required key config"},
    {"start_session", &kConfig, R"([])",
     "invalid args `config` for command `start_session`: command start_session missing required key config"},
    // ---- TournamentConfig
    {"start_tournament", &kTourney, R"({"config":{"field_size":180,"starting_stack":10000,"seats_per_table":9,"minutes_per_level":10}})", "180,10000,9,10"},
    {"start_tournament", &kTourney, R"({"config":[180,10000,9,10]})", "180,10000,9,10"},
    {"start_tournament", &kTourney, R"({"config":{"field_size":180,"starting_stack":10000,"seats_per_table":9}})",
     "invalid args `config` for command `start_tournament`: missing field `minutes_per_level`"},
    {"start_tournament", &kTourney, R"({"config":[180,10000,9]})",
     "invalid args `config` for command `start_tournament`: invalid length 3, expected struct TournamentConfig with 4 elements"},
    {"start_tournament", &kTourney, R"({"config":[180,10000,9,10,1]})",
     "invalid args `config` for command `start_tournament`: invalid length 5, expected fewer elements in array"},
    {"start_tournament", &kTourney, R"({"config":{"field_size":-180}})",
     "invalid args `config` for command `start_tournament`: invalid value: integer `-180`, expected size_t"},
    {"start_tournament", &kTourney, R"({"config":null})",
     "invalid args `config` for command `start_tournament`: invalid type: null, expected struct TournamentConfig"},
    // ---- LabDeal
    {"start_lab", &kDeal, R"({"deal":{"holes":[null,[["Ace","Spades"],{"rank":"King","suit":"Spades"}]],"board":[]}})",
     R"(null;[{"rank":"Ace","suit":"Spades"},{"rank":"King","suit":"Spades"}];|)"},
    {"start_lab", &kDeal, R"({"deal":[[],[["Two","Clubs"],["Ten","Hearts"]]]})",
     R"(|{"rank":"Two","suit":"Clubs"}{"rank":"Ten","suit":"Hearts"})"},
    {"start_lab", &kDeal, R"({"deal":{"holes":[{"a":["Ace","Spades"],"b":["King","Spades"]}],"board":[]}})",
     "invalid args `deal` for command `start_lab`: invalid type: map, expected an array of length 2"},
    {"start_lab", &kDeal, R"({"deal":{"holes":["AsKs"],"board":[]}})",
     "invalid args `deal` for command `start_lab`: invalid type: string \"AsKs\", expected an array of length 2"},
    {"start_lab", &kDeal, R"({"deal":{"holes":[]}})",
     "invalid args `deal` for command `start_lab`: missing field `board`"},
    {"start_lab", &kDeal, R"({"deal":[[]]})",
     "invalid args `deal` for command `start_lab`: invalid length 1, expected struct LabDeal with 2 elements"},
    {"start_lab", &kDeal, R"({"deal":{"holes":[],"board":[["Ace","Spade"]]}})",
     "invalid args `deal` for command `start_lab`: unknown variant `Spade`, expected one of `Clubs`, `Diamonds`, `Hearts`, `Spades`"},
    // ---- Enumerations
    {"submit_read", &kGuess, R"({"guess":"Tag"})", "1"},
    {"submit_read", &kGuess, R"({"guess":{"Tag":null}})", "1"},
    {"submit_read", &kGuess, R"({"guess":"TAG"})",
     "invalid args `guess` for command `submit_read`: unknown variant `TAG`, expected one of `Nit`, `Tag`, `Lag`, `Station`, `Reg`"},
    {"submit_read", &kGuess, R"({"guess":"Tight"})",
     "invalid args `guess` for command `submit_read`: unknown variant `Tight`, expected one of `Nit`, `Tag`, `Lag`, `Station`, `Reg`"},
    {"submit_read_coarse", &kCoarse, R"({"guess":"Loose"})", "3"},
    {"submit_read_coarse", &kCoarse, R"({"guess":"Nit"})",
     "invalid args `guess` for command `submit_read_coarse`: unknown variant `Nit`, expected one of `Tight`, `Balanced`, `Aggressive`, `Loose`"},
    {"start_session", &kDifficulty, R"({"difficulty":"Hard"})", "2"},
    {"start_session", &kDifficulty, R"({"difficulty":2})",
     "invalid args `difficulty` for command `start_session`: invalid type: integer `2`, expected string or map"},
    {"start_session", &kDifficulty, R"({"difficulty":{"Hard":null,"Easy":null}})",
     "invalid args `difficulty` for command `start_session`: invalid value: map, expected map with a single key"},
    {"start_session", &kDifficulty, R"({"difficulty":{"Hard":true}})",
     "invalid args `difficulty` for command `start_session`: invalid type: boolean `true`, expected unit"},
    // ---- Action
    {"hero_action", &kAction, R"({"action":{"kind":"Raise","to":600}})", R"({"kind":"Raise","to":600})"},
    {"hero_action", &kAction, R"({"action":{"to":600,"kind":"Raise","amount":1}})", R"({"kind":"Raise","to":600})"},
    {"hero_action", &kAction, R"({"action":{"kind":"Call","to":null}})", R"({"kind":"Call"})"},
    {"hero_action", &kAction, R"({"action":{"kind":"Call"}})", R"({"kind":"Call"})"},
    {"hero_action", &kAction, R"({"action":{"kind":{"Bet":null},"to":200}})", R"({"kind":"Bet","to":200})"},
    {"hero_action", &kAction, R"({"action":["Fold",null]})", R"({"kind":"Fold"})"},
    {"hero_action", &kAction, R"({"action":["Raise",600]})", R"({"kind":"Raise","to":600})"},
    {"hero_action", &kAction, R"({"action":{"kind":"Raise"}})",
     "invalid args `action` for command `hero_action`: missing field `to`"},
    {"hero_action", &kAction, R"({"action":{"kind":"Call","to":5}})",
     "invalid args `action` for command `hero_action`: invalid type: integer `5`, expected unit variant Action::Call"},
    {"hero_action", &kAction, R"({"action":{"to":5}})",
     "invalid args `action` for command `hero_action`: missing field `kind`"},
    {"hero_action", &kAction, R"({"action":{"kind":"Shove"}})",
     "invalid args `action` for command `hero_action`: unknown variant `Shove`, expected one of `Fold`, `Check`, `Call`, `Bet`, `Raise`"},
    {"hero_action", &kAction, R"({"action":{"kind":"Bet","to":-5}})",
     "invalid args `action` for command `hero_action`: invalid value: integer `-5`, expected u64"},
    {"hero_action", &kAction, R"({"action":["Fold"]})",
     "invalid args `action` for command `hero_action`: invalid length 1, expected adjacently tagged enum Action"},
    {"hero_action", &kAction, R"({"action":[]})",
     "invalid args `action` for command `hero_action`: invalid length 0, expected adjacently tagged enum Action"},
    {"hero_action", &kAction, R"({"action":["Bet",100,1]})",
     "invalid args `action` for command `hero_action`: invalid length 3, expected fewer elements in array"},
    {"hero_action", &kAction, R"({"action":[{"Bet":null},100]})",
     "invalid args `action` for command `hero_action`: invalid type: map, expected variant identifier"},
    {"hero_action", &kAction, R"({"action":["Check",0]})",
     "invalid args `action` for command `hero_action`: invalid type: integer `0`, expected unit variant Action::Check"},
    {"hero_action", &kAction, R"({"action":"Fold"})",
     "invalid args `action` for command `hero_action`: invalid type: string \"Fold\", expected adjacently tagged enum Action"},
    {"hero_action", &kAction, R"({})",
     "invalid args `action` for command `hero_action`: command hero_action missing required key action"},
    // ---- Scalars
    {"lab_action", &kSeat, R"({"seat":3})", "3"},
    {"lab_action", &kSeat, R"({"seat":-1})",
     "invalid args `seat` for command `lab_action`: invalid value: integer `-1`, expected size_t"},
    {"lab_action", &kSeat, R"({"seat":2.0})",
     "invalid args `seat` for command `lab_action`: invalid type: floating point `2.0`, expected size_t"},
    {"lab_action", &kSeat, R"({"seat":"1"})",
     "invalid args `seat` for command `lab_action`: invalid type: string \"1\", expected size_t"},
    {"lab_action", &kSeat, R"({"seat":18446744073709551616})",
     "invalid args `seat` for command `lab_action`: invalid type: floating point `1.8446744073709552e+19`, expected size_t"},
    {"lab_action", &kSeat, R"({"seat":-0})", "0"},
    {"rename_session", &kName, R"({"name":""})", ""},
    {"rename_session", &kName, R"({"name":null})",
     "invalid args `name` for command `rename_session`: invalid type: null, expected a string"},
    {"rename_session", &kName, R"({"name":"a","name":"b\n"})", "b\n"},
    {"start_lab", &kStacks, R"({"stacks":[100,200]})", "100;200;"},
    {"start_lab", &kStacks, R"({"stacks":{"0":100}})",
     "invalid args `stacks` for command `start_lab`: invalid type: map, expected a sequence"},
    {"start_lab", &kStacks, R"({"stacks":[100,[200]]})",
     "invalid args `stacks` for command `start_lab`: invalid type: sequence, expected u64"},
    // ---- Cards and holes
    {"t", &kCard, R"({"card":["Ace","Spades"]})", R"({"rank":"Ace","suit":"Spades"})"},
    {"t", &kCard, R"({"card":{"suit":"Spades","rank":"Ace"}})", R"({"rank":"Ace","suit":"Spades"})"},
    {"t", &kCard, R"({"card":{"rank":{"Two":null},"suit":{"Clubs":null}}})", R"({"rank":"Two","suit":"Clubs"})"},
    {"t", &kCard, R"({"card":{"rank":"Ace"}})", "invalid args `card` for command `t`: missing field `suit`"},
    {"t", &kCard, R"({"card":["Ace"]})",
     "invalid args `card` for command `t`: invalid length 1, expected struct Card with 2 elements"},
    {"t", &kCard, R"({"card":["ace","Spades"]})",
     "invalid args `card` for command `t`: unknown variant `ace`, expected one of `Two`, `Three`, `Four`, `Five`, `Six`, `Seven`, `Eight`, `Nine`, `Ten`, `Jack`, `Queen`, `King`, `Ace`"},
    {"t", &kCard, R"({"card":["Ace",{"Spades":1}]})",
     "invalid args `card` for command `t`: invalid type: integer `1`, expected unit"},
    {"t", &kCard, R"({"card":["Ace",{}]})",
     "invalid args `card` for command `t`: invalid value: map, expected map with a single key"},
    {"t", &kCard, R"({"card":["Ace",{"Spades":null,"Clubs":null}]})",
     "invalid args `card` for command `t`: invalid value: map, expected map with a single key"},
    {"t", &kCard, R"({"card":["Ace",3]})",
     "invalid args `card` for command `t`: invalid type: integer `3`, expected string or map"},
    {"t", &kHole, R"({"hole":[["Ace","Spades"],{"rank":"King","suit":"Spades"}]})",
     R"([{"rank":"Ace","suit":"Spades"},{"rank":"King","suit":"Spades"}])"},
    {"t", &kHole, R"({"hole":null})", "null"},
    {"t", &kHole, R"({"hole":{"0":["Ace","Spades"],"1":["King","Spades"]}})",
     "invalid args `hole` for command `t`: invalid type: map, expected an array of length 2"},
    {"t", &kHole, R"({"hole":[["Ace","Spades"]]})",
     "invalid args `hole` for command `t`: invalid length 1, expected an array of length 2"},
    {"t", &kHole, R"({"hole":[["Ace","Spades"],["Ace","Spades"],["Two","Clubs"]]})",
     "invalid args `hole` for command `t`: invalid length 3, expected fewer elements in array"},
    // ---- Drill arguments
    {"drill_next", &kBias, R"({})", "none"},
    {"drill_next", &kBias, R"({"bias":null})", "none"},
    {"drill_next", &kBias, R"({"bias":[]})", ""},
    {"drill_answer", &kBias, R"({"bias":[{"situation":"RFI","category":"raise","n":4,"expected":3,"actual":2,"var":0.5},["Facing a 3-bet","fold",1,0.25,1,0.1875]]})",
     "RFI/raise/4/3.000000/2/0.500000;Facing a 3-bet/fold/1/0.250000/1/0.187500;"},
    {"drill_answer", &kBias, R"({"bias":[{"situation":"RFI","category":"raise","n":4,"expected":3,"actual":2}]})",
     "invalid args `bias` for command `drill_answer`: missing field `var`"},
    {"drill_answer", &kBias, R"({"bias":[["RFI","raise",4,3,2]]})",
     "invalid args `bias` for command `drill_answer`: invalid length 5, expected struct FreqBucket with 6 elements"},
    {"drill_answer", &kBias, R"({"bias":[["RFI","raise",4,null,2,1]]})",
     "invalid args `bias` for command `drill_answer`: invalid type: null, expected f64"},
    {"drill_answer", &kBias, R"({"bias":{"situation":"RFI"}})",
     "invalid args `bias` for command `drill_answer`: invalid type: map, expected a sequence"},
    {"drill_next", &kFormat, R"({})", "none"},
    {"drill_next", &kFormat, R"({"format":null})", "none"},
    {"drill_next", &kFormat, R"({"format":"Tourney"})", "Tourney"},
    {"drill_next", &kFormat, R"({"format":{"Cash":null}})", "Cash"},
    {"drill_next", &kFormat, R"({"format":"cash"})",
     "invalid args `format` for command `drill_next`: unknown variant `cash`, expected `Cash` or `Tourney`"},
    {"drill_next", &kSeats, R"({"seats":null})", "none"},
    {"drill_next", &kSeats, R"({"seats":9})", "9"},
    {"drill_next", &kSeats, R"({"seats":9.5})",
     "invalid args `seats` for command `drill_next`: invalid type: floating point `9.5`, expected size_t"},
};
// clang-format on

TEST(Arguments, TextToExactAnswer) {
    // EXPECT_EQ does not stop at a failure, so one run reports every row that differs. The payload
    // is printed with it because the rows have no names.
    for (const Case& c : kCases) EXPECT_EQ(run(c), c.expected) << c.payload;
}

// A payload of raw bytes has no keys to look up. Even an optional argument is then an error,
// whereas a JSON payload without the key reads as "none".
TEST(Arguments, ABytesPayloadFailsEveryKeyedArgument) {
    const auto args = ArgumentReader::bytes_payload("drill_next");
    // The return type is spelled out because what() yields a pointer into the exception. Deduced,
    // it would be that pointer, which is no longer valid once the handler has ended; as a string
    // the text is copied in time.
    auto message = [](auto read) -> std::string {
        try {
            read();
        } catch (const JsonError& e) {
            return e.what();
        }
        // Reached only when nothing was thrown. The word matches neither expected message, so a
        // missing refusal fails the comparison.
        return "read";
    };
    EXPECT_EQ(message([&] { args.optional("format", records::decode_drill_format); }),
              "invalid args `format` for command `drill_next`: command drill_next expected a value "
              "for key format but the IPC call used a bytes payload");
    EXPECT_EQ(message([&] { args.required("seat", records::decode_seat); }),
              "invalid args `seat` for command `drill_next`: command drill_next expected a value "
              "for key seat but the IPC call used a bytes payload");
}

// Guards against the names used for JSON and those of the game types drifting apart, which would
// make a value read under one name and shown under another.
TEST(Arguments, NameTablesAgreeWithTheGameTypes) {
    // Ranks are numbered from 2 to 14 while the table starts at 0, hence the shift: 2 finds entry
    // 0, "Two", and 14 finds entry 12, "Ace".
    for (int r = 2; r <= 14; ++r) {
        EXPECT_EQ(poker::kRankNames[static_cast<std::size_t>(r - 2)],
                  poker::rank_name(static_cast<poker::Rank>(r)));
    }
    // the coarse families are written by their names, the styles by display texts
    for (std::size_t i = 0; i < records::kCoarseStyleNames.size(); ++i) {
        // Here the position in the table is itself the enumerator's value, so the names must stand
        // in the order of the enumeration.
        EXPECT_EQ(records::kCoarseStyleNames[i],
                  poker::coarse_style_name(static_cast<poker::CoarseStyle>(i)));
    }
}

} // namespace
