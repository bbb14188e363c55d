#pragma once
// The updater: reads the update manifest, downloads the new program, checks its minisign
// signature and puts it in place of the running executable.
//
// Manifest (JSON): {"version": "0.2.0", "notes": "…", "pub_date": "…", "platforms":
// {"linux-x86_64": {"url": "https://…", "signature": "<base64 signature file>"}}}. On Linux the
// download is a tar archive (compressed or not) of the program's two files, which live side by
// side: the executable `veldrin` and its window half (the shell, the page, this updater),
// `veldrin-window.so`. Both are replaced together, so an update never pairs a new executable with
// an old page.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

struct UpdaterSettings {
    std::string endpoint; // the manifest's address
    std::string pubkey;   // base64-wrapped minisign public-key file
    std::string target = "linux-x86_64";
    std::string current_version;                     // semantic version of the running program
    std::string window_module = "veldrin-window.so"; // beside the executable
    // Built for a system package (/usr): the package manager owns the program, so the updater
    // only tells of an update and never replaces a file.
    bool system_package = false;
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

// The manifest for one target, as a release publishes it; parse_manifest reads it back.
std::string manifest_json(const UpdateInfo& update, std::string_view target);

// Whether the updater may put a new program in place of `executable`: not for a system package
// (the package manager owns it), and only where the program's folder takes new files (a copy
// installed into a folder its user cannot write, or a missing executable, cannot).
enum class SelfUpdate { Allowed, SystemPackage, ReadOnlyFolder };
SelfUpdate self_update(const UpdaterSettings& settings, const std::filesystem::path& executable);

// The page's answer to a check: "null" or {"version","notes","pub_date"} as JSON text, with
// "package_manager": true added when the update must come through the system's package manager,
// or "read_only_folder": `folder` (the program's) when this copy cannot write there.
std::string update_reply_json(const std::optional<UpdateInfo>& update,
                              SelfUpdate self = SelfUpdate::Allowed,
                              const std::filesystem::path& folder = {});

// The trusted comment of a release's signature: minisign's own fields, then the version, so the
// signature binds the archive to its name and version and the minisign tool still verifies it:
// "timestamp:1765872000\tfile:veldrin-0.2.0-linux-x86_64.tar.gz\thashed\tversion:0.2.0".
std::string release_trusted_comment(long long timestamp, std::string_view file,
                                    std::string_view version);

// The file name of a download address: its path's last part.
std::string url_file_name(std::string_view url);

// Checks what a verified trusted comment binds: the version must be the manifest's and newer than
// the running one, the file the one the manifest's address names. An older archive served as a
// newer one is thereby refused even though its signature holds. Throws std::runtime_error with
// the reason.
void check_signed_release(std::string_view trusted_comment, const UpdateInfo& update,
                          const UpdaterSettings& settings);

// One file of an update archive.
struct ProgramFile {
    std::string name;
    std::string contents;
    unsigned mode = 0755; // the archive's; used only for a file the folder does not have yet
};

// The two files of an update archive, the executable ("veldrin") first. Throws
// std::runtime_error for an archive that cannot be read, lacks either file, holds anything else
// (folders, links, other names, paths) or unpacks to more than `settings.download_limit` bytes.
std::vector<ProgramFile> read_update_archive(std::string_view archive,
                                             const UpdaterSettings& settings);

// A file to put in place: `path` is replaced by `contents`, keeping the old file's mode (or
// taking `mode` when there is no old file).
struct Replacement {
    std::filesystem::path path;
    std::string_view contents;
    unsigned mode = 0755;
};

// Replaces the files: each is first written to a temporary file beside it, synced and given its
// mode; only when all are written are they renamed over the old ones, in the order given.
// Throws std::runtime_error and leaves every old file untouched when a write fails.
void install_files(const std::vector<Replacement>& files);

// The one-file case, for a file that must already exist.
void install_executable(const std::filesystem::path& executable, std::string_view contents);

// Checks again, downloads the update, verifies its signature and what it binds
// (check_signed_release) and installs its two files over `executable` and the window module
// beside it. Throws std::runtime_error when there is no update or any step fails, after writing
// the reason as one line to stderr; nothing is written beside the program before the signature
// holds, and nothing at all when the program cannot be replaced (self_update).
void download_and_install(const UpdaterSettings& settings, const std::filesystem::path& executable);

} // namespace shell
