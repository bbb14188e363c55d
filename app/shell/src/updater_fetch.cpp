/*
 * Downloads one address into memory through a libcurl that is loaded at run time, within limits on
 * size, time and protocol. fetch_url obtains the function table from curl_api, lets
 * allowed_protocols judge the address, sets the options and runs the transfer, during which
 * on_data fills a Sink. Calls to libcurl go through the table rather than by linked name, so a
 * function used here for the first time has to be added to the table and to its loading. Each
 * failure becomes a std::runtime_error.
 */
#include "shell/updater.hpp"

#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <type_traits>

#include <dlfcn.h>

#include "updater_fetch.hpp"

namespace shell {

namespace {

// libcurl is opened on the first download, not with the window: it and the TLS, LDAP, SSH and
// RTMP libraries behind it are a tenth of the window's libraries to load and relocate, and most
// starts download nothing.
constexpr const char* kCurlLibrary = "libcurl.so.4";

// The loaded library, its global state set up once; throws when it cannot be opened.
const Curl& curl_api() {
    // The outcome of the first call is final: the lambda returns normally even on failure, so
    // later calls do not retry but throw the same stored message. The library is not closed again,
    // which keeps the pointers in api valid.
    static std::once_flag once;
    static Curl api{};
    static std::string failure;
    std::call_once(once, [] {
        void* lib = ::dlopen(kCurlLibrary, RTLD_NOW | RTLD_LOCAL);
        const auto get = [lib](auto& slot, const char* name) {
            void* symbol = lib != nullptr ? ::dlsym(lib, name) : nullptr;
            slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(symbol);
            return symbol != nullptr;
        };
        // The chain stops at the first missing symbol, so dlerror below describes that one. If the
        // library itself did not open, the first lookup already fails and dlerror gives the reason
        // from dlopen.
        const bool all = get(api.global_init, "curl_global_init") &&
                         get(api.easy_init, "curl_easy_init") &&
                         get(api.easy_setopt, "curl_easy_setopt") &&
                         get(api.easy_perform, "curl_easy_perform") &&
                         get(api.easy_getinfo, "curl_easy_getinfo") &&
                         get(api.easy_strerror, "curl_easy_strerror") &&
                         get(api.easy_cleanup, "curl_easy_cleanup") && get(api.url, "curl_url") &&
                         get(api.url_set, "curl_url_set") && get(api.url_get, "curl_url_get") &&
                         get(api.url_cleanup, "curl_url_cleanup") && get(api.free, "curl_free");
        if (!all) {
            const char* why = ::dlerror();
            failure = std::string("cannot load ") + kCurlLibrary + " for downloads" +
                      (why != nullptr ? std::string(": ") + why : std::string());
            return;
        }
        api.global_init(CURL_GLOBAL_DEFAULT);
    });
    if (!failure.empty()) throw std::runtime_error(failure);
    return api;
}

// Called by libcurl for each piece of the body. The limit is tested before appending, so the
// buffer never exceeds it: with a limit of 10 and 8 bytes held, 2 more are accepted and 3 abort.
// The flag lets fetch_url tell this abort from other write errors.
std::size_t on_data(char* chunk, std::size_t size, std::size_t count, void* user) {
    auto* sink = static_cast<Sink*>(user);
    const std::size_t n = size * count;
    if (sink->data.size() + n > sink->limit) {
        sink->too_large = true;
        return 0; // aborts the transfer
    }
    sink->data.append(chunk, n);
    return n;
}

// An exact comparison of text without any name lookup, so another spelling of the local machine
// does not count.
bool is_loopback(std::string_view host) {
    return host == "127.0.0.1" || host == "localhost" || host == "[::1]" || host == "::1";
}

// The scheme may be https anywhere, plain http only for this machine (the tests' servers).
std::string allowed_protocols(const Curl& api, const std::string& url) {
    std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> parsed(api.url(), api.url_cleanup);
    char* scheme = nullptr;
    char* host = nullptr;
    // With flags 0 libcurl guesses no scheme, so an address without one is refused here.
    if (api.url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK ||
        api.url_get(parsed.get(), CURLUPART_SCHEME, &scheme, 0) != CURLUE_OK ||
        api.url_get(parsed.get(), CURLUPART_HOST, &host, 0) != CURLUE_OK) {
        // The scheme may already have been read when reading the host fails; if it was not, this
        // frees a null pointer, which is harmless.
        api.free(scheme);
        throw std::runtime_error("not a usable address: " + url);
    }
    // Copied so that libcurl's buffers can be released before the checks below, which may throw.
    const std::string s = scheme, h = host;
    api.free(scheme);
    api.free(host);
    if (s == "https") return "https";
    if (s == "http" && is_loopback(h)) return "http";
    throw std::runtime_error("refusing a download that is not HTTPS: " + url);
}

} // namespace

// An option that cannot be set ends the download, because going on without it would drop a limit,
// such as the allowed protocols, unnoticed. easy_setopt is variadic and converts nothing, so
// values need the exact type libcurl expects: 1L rather than 1, and curl_off_t for the size.
// Redirects may lead only to https, even from a local http address. FAILONERROR keeps a server's
// error page from being returned as the file, and MAXFILESIZE_LARGE stops an oversized body by its
// announced length, while on_data covers bodies of unannounced length.
void set_transfer_options(const Curl& api, CURL* c, const Transfer& t) {
    const auto set = [&](CURLoption option, const char* name, auto value) {
        const CURLcode rc = api.easy_setopt(c, option, value);
        if (rc == CURLE_OK) return;
        std::string why = std::string("refusing to download: the download library cannot set ") +
                          name + " (" + api.easy_strerror(rc) + ")";
        if (rc == CURLE_UNKNOWN_OPTION) why += "; the updater needs libcurl 7.85 or later";
        throw std::runtime_error(why);
    };
    // clang-format off
    set(CURLOPT_URL,                 "CURLOPT_URL",                 t.url.c_str());
    set(CURLOPT_PROTOCOLS_STR,       "CURLOPT_PROTOCOLS_STR",       t.protocols.c_str());
    set(CURLOPT_REDIR_PROTOCOLS_STR, "CURLOPT_REDIR_PROTOCOLS_STR", "https");
    set(CURLOPT_FOLLOWLOCATION,      "CURLOPT_FOLLOWLOCATION",      1L);
    set(CURLOPT_MAXREDIRS,           "CURLOPT_MAXREDIRS",           5L);
    set(CURLOPT_FAILONERROR,         "CURLOPT_FAILONERROR",         1L);
    set(CURLOPT_NOSIGNAL,            "CURLOPT_NOSIGNAL",            1L);
    set(CURLOPT_CONNECTTIMEOUT,      "CURLOPT_CONNECTTIMEOUT",      t.connect_timeout_s);
    set(CURLOPT_TIMEOUT,             "CURLOPT_TIMEOUT",             t.timeout_s);
    set(CURLOPT_MAXFILESIZE_LARGE,   "CURLOPT_MAXFILESIZE_LARGE",   static_cast<curl_off_t>(t.limit));
    set(CURLOPT_USERAGENT,           "CURLOPT_USERAGENT",           "Veldrin-Updater");
    set(CURLOPT_WRITEFUNCTION,       "CURLOPT_WRITEFUNCTION",       on_data);
    set(CURLOPT_WRITEDATA,           "CURLOPT_WRITEDATA",           static_cast<void*>(t.sink));
    set(CURLOPT_ERRORBUFFER,         "CURLOPT_ERRORBUFFER",         t.error);
    // clang-format on
}

// Returns the complete body or throws; a partial body is never returned. The limit is in bytes,
// both timeouts are in seconds.
std::string fetch_url(const std::string& url, std::size_t limit, long timeout_s,
                      long connect_timeout_s) {
    const Curl& api = curl_api();
    const std::string protocols = allowed_protocols(api, url);
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(api.easy_init(), api.easy_cleanup);
    if (!curl) throw std::runtime_error("cannot start a download");
    Sink sink{{}, limit};
    char error[CURL_ERROR_SIZE] = "";
    CURL* c = curl.get();
    set_transfer_options(api, c,
                         {url, protocols, limit, timeout_s, connect_timeout_s, &sink, error});
    const CURLcode rc = api.easy_perform(c);
    // Tested before the general failure: an abort by on_data reaches rc as a mere write error,
    // which would hide the real reason.
    if (sink.too_large || rc == CURLE_FILESIZE_EXCEEDED)
        throw std::runtime_error("the download from " + url + " is larger than allowed");
    if (rc != CURLE_OK)
        throw std::runtime_error("download of " + url +
                                 " failed: " + (error[0] != '\0' ? error : api.easy_strerror(rc)));
    // A body shorter than its announced length is a broken transfer, not a small file.
    curl_off_t announced = -1;
    // The length stays negative when the server announced none, and the comparison is then
    // skipped.
    api.easy_getinfo(c, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
    if (announced >= 0 && static_cast<std::size_t>(announced) != sink.data.size())
        throw std::runtime_error("the download from " + url + " was cut short");
    // The move is explicit because a member of a local object is not moved on return by itself,
    // and the body can be large.
    return std::move(sink.data);
}

} // namespace shell
