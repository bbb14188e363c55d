/*
 * Finds a newer release for this platform and, when asked, replaces the running program with it.
 * check_for_update fetches the manifest, and parse_manifest turns it into an offer or nullopt.
 * download_and_install repeats that check itself, then goes on in a fixed order: fetch the
 * archive, verify its signature, compare the signed version and file name with the offer, unpack,
 * install. release_trusted_comment and manifest_json write the formats that check_signed_release
 * and parse_manifest read, so each pair has to change together. Failures travel as exceptions
 * whose text is meant for people.
 */
#include "shell/updater.hpp"

#include <charconv>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <vector>

#include <fcntl.h>
#include <json-glib/json-glib.h>
#include <unistd.h>

#include "shell/minisign.hpp"

namespace shell {

namespace {

constexpr const char* kPackageManagerText =
    "this copy of Veldrin cannot replace itself: update it through the system's package manager";

std::string read_only_text(const std::filesystem::path& folder) {
    return "this copy of Veldrin cannot replace itself: its folder " + folder.string() +
           " is read-only; install the new version the way you installed this one";
}

// The entries of pre are views into the text that was parsed, so a Version must not outlive that
// text. An empty pre marks a full release; build metadata is checked while parsing but not kept.
struct Version {
    unsigned long long core[3] = {0, 0, 0};
    std::vector<std::string_view> pre; // dot-separated pre-release identifiers
};

bool is_digits(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// Failing on the empty string is what makes parse_version reject "1.0.0-" and "1.0.0-a..b", since
// split hands it an empty part for each of them.
bool is_identifier(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
              c == '-'))
            return false;
    return true;
}

// Empty parts are kept: n separators give n + 1 parts, and an empty text gives one empty part, so
// the result is never an empty vector. The parts are views into s.
std::vector<std::string_view> split(std::string_view s, char sep) {
    std::vector<std::string_view> parts;
    for (;;) {
        auto at = s.find(sep);
        parts.push_back(s.substr(0, at));
        if (at == std::string_view::npos) return parts;
        s.remove_prefix(at + 1);
    }
}

// The signed fields of a trusted comment: tab-separated, each "name:value" (or a bare word).
std::optional<std::string_view> signed_field(std::string_view comment, std::string_view name) {
    // The search goes on after a match so that a repeated field is an error, rather than the first
    // or the last one quietly winning.
    std::optional<std::string_view> found;
    for (auto field : split(comment, '\t')) {
        // The colon must directly follow the name: looking for "file" skips "filename:x" as well
        // as a bare "file". The size test comes before the index, which would otherwise run past
        // the end of the field.
        if (!field.starts_with(name) || field.size() <= name.size() || field[name.size()] != ':')
            continue;
        if (found)
            throw std::runtime_error("the signature names its " + std::string(name) + " twice");
        found = field.substr(name.size() + 1);
    }
    return found;
}

// Strict semantic-version parsing that throws std::invalid_argument on any deviation.
// "1.4.0-rc.2+b7" gives core 1, 4, 0 and pre "rc", "2"; "b7" is checked and dropped, so versions
// that differ only in build metadata compare equal.
Version parse_version(std::string_view text) {
    auto bad = [text] { return std::invalid_argument("not a version: " + std::string(text)); };
    Version v;
    // The build part is cut off before the dash is looked for, because it may hold dashes itself:
    // "1.0.0+a-b" has no pre-release.
    auto plus = text.find('+');
    if (plus != std::string_view::npos) {
        for (auto id : split(text.substr(plus + 1), '.'))
            if (!is_identifier(id)) throw bad();
        text = text.substr(0, plus);
    }
    auto dash = text.find('-');
    if (dash != std::string_view::npos) {
        v.pre = split(text.substr(dash + 1), '.');
        // A numeric identifier with a leading zero, such as "01", is refused here but allowed in
        // build metadata. compare_identifiers relies on this when it ranks numbers by their
        // length.
        for (auto id : v.pre)
            if (!is_identifier(id) || (is_digits(id) && id.size() > 1 && id[0] == '0')) throw bad();
        text = text.substr(0, dash);
    }
    auto core = split(text, '.');
    if (core.size() != 3) throw bad();
    for (int i = 0; i < 3; ++i) {
        auto part = core[static_cast<std::size_t>(i)];
        if (!is_digits(part) || (part.size() > 1 && part[0] == '0')) throw bad();
        // The digits were checked above, so what can still fail here is a number too large for
        // unsigned long long, which is rejected instead of wrapping.
        auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), v.core[i]);
        if (ec != std::errc() || end != part.data() + part.size()) throw bad();
    }
    return v;
}

// Uses only the less-than operator, so it serves numbers, string views and bools alike; for bools
// false sorts before true.
int sign_of(auto a, auto b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

// A numeric identifier precedes an alphanumeric one; numbers compare as numbers.
int compare_identifiers(std::string_view a, std::string_view b) {
    bool na = is_digits(a), nb = is_digits(b);
    // Numbers are compared without converting them, so their length is unlimited. With no leading
    // zeros the longer one is larger: "9" against "10" is decided by size 1 < 2, and at equal
    // length text order is number order.
    if (na && nb) return a.size() != b.size() ? sign_of(a.size(), b.size()) : sign_of(a, b);
    if (na != nb) return na ? -1 : 1;
    return sign_of(a, b);
}

struct GObjectFree {
    void operator()(gpointer p) const { g_object_unref(p); }
};

// A member that is null counts as missing: it throws when required and otherwise gives an empty
// string. A value of another type throws in both cases. The returned string is a copy, independent
// of the parser's tree.
std::string member_text(JsonObject* object, const char* key, bool required) {
    JsonNode* node = json_object_get_member(object, key);
    if (node == nullptr || JSON_NODE_HOLDS_NULL(node)) {
        if (required) throw std::runtime_error(std::string("the update manifest has no ") + key);
        return {};
    }
    if (!JSON_NODE_HOLDS_VALUE(node) || json_node_get_value_type(node) != G_TYPE_STRING)
        throw std::runtime_error(std::string("the update manifest's ") + key + " is not a text");
    return json_node_get_string(node);
}

// Absent and null both become nullopt, while a present value that is not a string still throws
// through member_text.
std::optional<std::string> optional_text(JsonObject* object, const char* key) {
    if (!json_object_has_member(object, key) ||
        JSON_NODE_HOLDS_NULL(json_object_get_member(object, key)))
        return std::nullopt;
    return member_text(object, key, true);
}

void add_version_notes_date(JsonBuilder* builder, const UpdateInfo& update) {
    json_builder_set_member_name(builder, "version");
    json_builder_add_string_value(builder, update.version.c_str());
    // The pairs hold pointers to the optionals, so no text is copied. A missing value is written
    // as null rather than left out, which optional_text reads back as nullopt.
    for (const auto& [key, value] :
         {std::pair{"notes", &update.notes}, std::pair{"pub_date", &update.pub_date}}) {
        json_builder_set_member_name(builder, key);
        if (*value)
            json_builder_add_string_value(builder, (*value)->c_str());
        else
            json_builder_add_null_value(builder);
    }
}

// The root node and the text both belong to the caller of the json-glib functions, so both are
// released here once the text is copied.
std::string builder_text(JsonBuilder* builder, bool pretty) {
    JsonNode* root = json_builder_get_root(builder);
    gchar* text = json_to_string(root, pretty ? TRUE : FALSE);
    std::string out = text;
    g_free(text);
    json_node_unref(root);
    return out;
}

} // namespace

// Returns -1, 0 or 1 by semantic-version precedence and throws std::invalid_argument when either
// text is not a version.
int compare_versions(std::string_view a, std::string_view b) {
    const Version va = parse_version(a), vb = parse_version(b);
    for (int i = 0; i < 3; ++i)
        if (va.core[i] != vb.core[i]) return sign_of(va.core[i], vb.core[i]);
    // With equal cores, a version without a pre-release is the higher one: for "1.0.0" against
    // "1.0.0-rc.1" this is sign_of(true, false), which is 1. Two full releases give 0.
    if (va.pre.empty() || vb.pre.empty()) return sign_of(va.pre.empty(), vb.pre.empty());
    for (std::size_t i = 0; i < va.pre.size() && i < vb.pre.size(); ++i)
        if (int c = compare_identifiers(va.pre[i], vb.pre[i]); c != 0) return c;
    // When the shared identifiers are equal the longer list wins, so "1.0.0-a" precedes
    // "1.0.0-a.1".
    return sign_of(va.pre.size(), vb.pre.size());
}

// Returns nullopt when there is nothing to offer and throws when the manifest is malformed. The
// parser owns the nodes used below; the strings are copied into info, so the result outlives it.
std::optional<UpdateInfo> parse_manifest(std::string_view json, const UpdaterSettings& settings) {
    std::unique_ptr<JsonParser, GObjectFree> parser(json_parser_new());
    GError* error = nullptr;
    if (!json_parser_load_from_data(parser.get(), json.data(), static_cast<gssize>(json.size()),
                                    &error)) {
        std::string what = error != nullptr ? error->message : "unreadable";
        g_clear_error(&error);
        throw std::runtime_error("the update manifest is not JSON: " + what);
    }
    JsonNode* root = json_parser_get_root(parser.get());
    if (root == nullptr || !JSON_NODE_HOLDS_OBJECT(root))
        throw std::runtime_error("the update manifest is not an object");
    JsonObject* manifest = json_node_get_object(root);

    UpdateInfo info;
    info.version = member_text(manifest, "version", true);
    try {
        // This comes before the platform entries are looked at, so a manifest for the running
        // version or an older one is "no update" even if the rest of it is incomplete.
        if (compare_versions(info.version, settings.current_version) <= 0) return std::nullopt;
    } catch (const std::invalid_argument& e) {
        throw std::runtime_error(std::string("the update manifest's version is unusable: ") +
                                 e.what());
    }
    JsonNode* platforms = json_object_get_member(manifest, "platforms");
    // A release that was not built for this target is no error, just no offer. Once an entry
    // exists, though, its url and signature are mandatory.
    if (platforms == nullptr || !JSON_NODE_HOLDS_OBJECT(platforms)) return std::nullopt;
    JsonNode* entry =
        json_object_get_member(json_node_get_object(platforms), settings.target.c_str());
    if (entry == nullptr || !JSON_NODE_HOLDS_OBJECT(entry)) return std::nullopt;
    info.url = member_text(json_node_get_object(entry), "url", true);
    info.signature = member_text(json_node_get_object(entry), "signature", true);
    info.notes = optional_text(manifest, "notes");
    info.pub_date = optional_text(manifest, "pub_date");
    return info;
}

std::optional<UpdateInfo> check_for_update(const UpdaterSettings& settings) {
    if (settings.endpoint.empty() || settings.pubkey.empty())
        throw std::runtime_error("this build has no update server configured");
    return parse_manifest(fetch_url(settings.endpoint, settings.manifest_limit,
                                    settings.manifest_timeout_s, settings.connect_timeout_s),
                          settings);
}

// The reply carries version, notes and date, plus one extra member when the program cannot replace
// itself: package_manager as true, or read_only_folder with the path. With Allowed neither is
// present.
std::string update_reply_json(const std::optional<UpdateInfo>& update, SelfUpdate self,
                              const std::filesystem::path& folder) {
    if (!update) return "null";
    std::unique_ptr<JsonBuilder, GObjectFree> builder(json_builder_new());
    json_builder_begin_object(builder.get());
    add_version_notes_date(builder.get(), *update);
    if (self == SelfUpdate::SystemPackage) {
        json_builder_set_member_name(builder.get(), "package_manager");
        json_builder_add_boolean_value(builder.get(), TRUE);
    } else if (self == SelfUpdate::ReadOnlyFolder) {
        json_builder_set_member_name(builder.get(), "read_only_folder");
        json_builder_add_string_value(builder.get(), folder.c_str());
    }
    json_builder_end_object(builder.get());
    return builder_text(builder.get(), false);
}

// Writes a manifest with a single platform entry, in the shape parse_manifest reads.
std::string manifest_json(const UpdateInfo& update, std::string_view target) {
    std::unique_ptr<JsonBuilder, GObjectFree> builder(json_builder_new());
    json_builder_begin_object(builder.get());
    add_version_notes_date(builder.get(), update);
    json_builder_set_member_name(builder.get(), "platforms");
    json_builder_begin_object(builder.get());
    json_builder_set_member_name(builder.get(), std::string(target).c_str());
    json_builder_begin_object(builder.get());
    json_builder_set_member_name(builder.get(), "url");
    json_builder_add_string_value(builder.get(), update.url.c_str());
    json_builder_set_member_name(builder.get(), "signature");
    json_builder_add_string_value(builder.get(), update.signature.c_str());
    json_builder_end_object(builder.get());
    json_builder_end_object(builder.get());
    json_builder_end_object(builder.get());
    return builder_text(builder.get(), true) + "\n";
}

SelfUpdate self_update(const UpdaterSettings& settings, const std::filesystem::path& executable) {
    if (settings.system_package) return SelfUpdate::SystemPackage;
    // A missing executable is reported as ReadOnlyFolder too; install_update tests for it again to
    // give a more fitting message.
    if (executable.empty() || ::access(executable.c_str(), F_OK) != 0)
        return SelfUpdate::ReadOnlyFolder;
    // A probe file, not access(): root passes every permission check yet cannot write into a
    // read-only file system or /proc.
    std::string probe = (executable.parent_path() / ".veldrin-probe-XXXXXX").string();
    // mkostemp replaces the X characters inside probe itself, so the unlink below removes the file
    // that was really created.
    const int fd = ::mkostemp(probe.data(), O_CLOEXEC);
    if (fd < 0) return SelfUpdate::ReadOnlyFolder;
    ::close(fd);
    ::unlink(probe.c_str());
    return SelfUpdate::Allowed;
}

std::string release_trusted_comment(long long timestamp, std::string_view file,
                                    std::string_view version) {
    // A tab would start a new field and a line break would end the comment's line, so either one
    // could change what signed_field reads back.
    for (auto text : {file, version})
        if (text.empty() || text.find_first_of("\t\r\n") != std::string_view::npos)
            throw std::runtime_error("a release's file name and version are one word each");
    // For timestamp 5, file "a.tgz" and version "1.2.0" the tab-separated fields are
    // "timestamp:5", "file:a.tgz", "hashed" and "version:1.2.0".
    return "timestamp:" + std::to_string(timestamp) + "\tfile:" + std::string(file) +
           "\thashed\tversion:" + std::string(version);
}

// The query and fragment go first, since they may contain slashes: "x/b.tgz?from=/y" gives
// "b.tgz". Without any slash rfind returns npos, and npos + 1 wraps to 0, which keeps the whole
// text.
std::string url_file_name(std::string_view url) {
    url = url.substr(0, url.find_first_of("?#"));
    return std::string(url.substr(url.rfind('/') + 1));
}

// Ties a signature to this particular offer. A valid signature alone proves only that the file was
// once released; the manifest around it is not signed, so its version and file name must match the
// signed ones.
void check_signed_release(std::string_view comment, const UpdateInfo& update,
                          const UpdaterSettings& settings) {
    const auto version = signed_field(comment, "version");
    if (!version)
        throw std::runtime_error(
            "the update's signature does not name the version it was made for");
    // Compared as text, not by precedence: "1.2.0+a" does not match "1.2.0", although
    // compare_versions calls them equal.
    if (*version != update.version)
        throw std::runtime_error("the update's signature is for version " + std::string(*version) +
                                 ", not the offered " + update.version);
    bool newer = false;
    try {
        newer = compare_versions(*version, settings.current_version) > 0;
    } catch (const std::invalid_argument& e) {
        throw std::runtime_error(std::string("the update's signed version is unusable: ") +
                                 e.what());
    }
    if (!newer)
        throw std::runtime_error("the update's signature is for version " + std::string(*version) +
                                 ", not newer than the running " + settings.current_version);
    const auto file = signed_field(comment, "file");
    const std::string expected = url_file_name(update.url);
    if (!file || *file != expected)
        throw std::runtime_error("the update's signature is for " +
                                 (file ? std::string(*file) : std::string("no named file")) +
                                 ", not " + expected);
}

namespace {

// Whether the program can be replaced is settled first, so an installation that cannot be changed
// fails before anything is downloaded.
void install_update(const UpdaterSettings& settings, const std::filesystem::path& executable) {
    switch (self_update(settings, executable)) {
    case SelfUpdate::Allowed: break;
    case SelfUpdate::SystemPackage: throw std::runtime_error(kPackageManagerText);
    case SelfUpdate::ReadOnlyFolder:
        if (executable.empty() || ::access(executable.c_str(), F_OK) != 0)
            throw std::runtime_error("cannot find the running program at " + executable.string());
        throw std::runtime_error(read_only_text(executable.parent_path()));
    }
    const MinisignKey key = parse_minisign_key(settings.pubkey);
    const auto update = check_for_update(settings);
    if (!update) throw std::runtime_error("no update is available");
    const std::string program = fetch_url(update->url, settings.download_limit,
                                          settings.download_timeout_s, settings.connect_timeout_s);
    check_signed_release(verify_minisign(key, update->signature, program), *update, settings);
    // Unpacking waits until the signature and its fields have been checked. The code below counts
    // on a fixed order of entries: the executable at 0, the window module at 1.
    const auto files = read_update_archive(program, settings);
    // The window half first: the executable, switched last, is what the restart runs.
    install_files(
        {{executable.parent_path() / settings.window_module, files[1].contents, files[1].mode},
         {executable, files[0].contents, files[0].mode}});
}

} // namespace

// Logs a failure to stderr and then passes the same exception on, so the caller still has to
// handle it and gets the text with its line breaks intact.
void download_and_install(const UpdaterSettings& settings,
                          const std::filesystem::path& executable) {
    try {
        install_update(settings, executable);
    } catch (const std::exception& e) {
        // One line whatever the reason holds: a server's text may carry line breaks.
        std::string line = e.what();
        // The cast matters where char is signed: a UTF-8 byte such as 0xC3 would be negative
        // there, count as below 0x20 and be blanked.
        for (char& c : line)
            if (static_cast<unsigned char>(c) < 0x20) c = ' ';
        std::fprintf(stderr, "veldrin: update failed: %s\n", line.c_str());
        throw;
    }
}

} // namespace shell
