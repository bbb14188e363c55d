#pragma once
// The updater's download internals: libcurl's entry points as loaded at run time, and the
// transfer options that keep a download to what the updater allows.
#include <cstddef>
#include <string>

#include <curl/curl.h>

namespace shell {

struct Curl {
    decltype(&curl_global_init) global_init;
    decltype(&curl_easy_init) easy_init;
    decltype(&curl_easy_setopt) easy_setopt;
    decltype(&curl_easy_perform) easy_perform;
    decltype(&curl_easy_getinfo) easy_getinfo;
    decltype(&curl_easy_strerror) easy_strerror;
    decltype(&curl_easy_cleanup) easy_cleanup;
    decltype(&curl_url) url;
    decltype(&curl_url_set) url_set;
    decltype(&curl_url_get) url_get;
    decltype(&curl_url_cleanup) url_cleanup;
    decltype(&curl_free) free;
};

// Where a transfer's bytes go: at most `limit`, else the transfer stops.
struct Sink {
    std::string data;
    std::size_t limit;
    bool too_large = false;
};

struct Transfer {
    std::string url;
    std::string protocols; // "https", or "http" for this machine
    std::size_t limit;
    long timeout_s;
    long connect_timeout_s;
    Sink* sink;
    char* error; // CURL_ERROR_SIZE bytes
};

// Sets every option of the transfer. Each one guards it (protocols, redirects, limits, where the
// bytes go), so the first the library refuses throws std::runtime_error naming it, and the
// transfer must not run.
void set_transfer_options(const Curl& api, CURL* curl, const Transfer& transfer);

} // namespace shell
