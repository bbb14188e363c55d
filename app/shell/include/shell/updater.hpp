#pragma once
// The updater: reads the update manifest, downloads the new program, checks its minisign
// signature and puts it in place of the running executable.
//
// Manifest (JSON): {"version": "0.2.0", "notes": "…", "pub_date": "…", "platforms":
// {"linux-x86_64": {"url": "https://…", "signature": "<base64 signature file>"}}}. On Linux the
// download is the new `veldrin` executable itself.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace shell {

struct UpdaterSettings {
    std::string endpoint; // the manifest's address
    std::string pubkey;   // base64-wrapped minisign public-key file
    std::string target = "linux-x86_64";
    std::string current_version; // semantic version of the running program
    std::size_t manifest_limit = std::size_t{1} << 20;
    std::size_t download_limit = std::size_t{512} << 20;
    long connect_timeout_s = 15;
    long manifest_timeout_s = 30;
    long download_timeout_s = 30 * 60;
};

struct UpdateInfo {
    std::string version;
    std::optional<std::string> notes;
    std::optional<std::string> pub_date;
    std::string url;
    std::string signature;
};

// -1, 0 or 1 as `a` precedes, equals or follows `b` in semantic-version order (pre-releases
// before their release, build metadata ignored). Throws std::invalid_argument for a text that is
// not a semantic version.
int compare_versions(std::string_view a, std::string_view b);

// The update a manifest offers: none when it has no entry for the target or its version is not
// strictly newer. Throws std::runtime_error for a manifest that cannot be read.
std::optional<UpdateInfo> parse_manifest(std::string_view json, const UpdaterSettings& settings);

// GETs `url` whole, at most `limit` bytes. HTTPS only (plain http only for a loopback host),
// redirects only to HTTPS. Throws std::runtime_error with the reason.
std::string fetch_url(const std::string& url, std::size_t limit, long timeout_s,
                      long connect_timeout_s);

// Fetches and reads the manifest.
std::optional<UpdateInfo> check_for_update(const UpdaterSettings& settings);

// The page's answer to a check: "null" or {"version","notes","pub_date"} as JSON text.
std::string update_reply_json(const std::optional<UpdateInfo>& update);

// Replaces `executable` by `contents`: a temporary file in the same folder, synced, given the
// old file's mode, renamed over the old one. Throws std::runtime_error and leaves the old file
// untouched when any step fails.
void install_executable(const std::filesystem::path& executable, std::string_view contents);

// Checks again, downloads the update, verifies its signature and installs it over
// `executable`. Throws std::runtime_error when there is no update or any step fails; nothing is
// written beside the program before the signature holds.
void download_and_install(const UpdaterSettings& settings, const std::filesystem::path& executable);

} // namespace shell
