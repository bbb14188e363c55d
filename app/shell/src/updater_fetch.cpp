#include "shell/updater.hpp"

#include <memory>
#include <mutex>
#include <stdexcept>

#include <curl/curl.h>

namespace shell {

namespace {

void curl_ready() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Sink {
    std::string data;
    std::size_t limit;
    bool too_large = false;
};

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

bool is_loopback(std::string_view host) {
    return host == "127.0.0.1" || host == "localhost" || host == "[::1]" || host == "::1";
}

// The scheme may be https anywhere, plain http only for this machine (the tests' servers).
std::string allowed_protocols(const std::string& url) {
    std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> parsed(curl_url(), curl_url_cleanup);
    char* scheme = nullptr;
    char* host = nullptr;
    if (curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK ||
        curl_url_get(parsed.get(), CURLUPART_SCHEME, &scheme, 0) != CURLUE_OK ||
        curl_url_get(parsed.get(), CURLUPART_HOST, &host, 0) != CURLUE_OK) {
        curl_free(scheme);
        throw std::runtime_error("not a usable address: " + url);
    }
    const std::string s = scheme, h = host;
    curl_free(scheme);
    curl_free(host);
    if (s == "https") return "https";
    if (s == "http" && is_loopback(h)) return "http";
    throw std::runtime_error("refusing a download that is not HTTPS: " + url);
}

} // namespace

std::string fetch_url(const std::string& url, std::size_t limit, long timeout_s,
                      long connect_timeout_s) {
    curl_ready();
    const std::string protocols = allowed_protocols(url);
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl) throw std::runtime_error("cannot start a download");
    Sink sink{{}, limit};
    char error[CURL_ERROR_SIZE] = "";
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, protocols.c_str());
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(c, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, connect_timeout_s);
    curl_easy_setopt(c, CURLOPT_TIMEOUT, timeout_s);
    curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limit));
    curl_easy_setopt(c, CURLOPT_USERAGENT, "Veldrin-Updater");
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, on_data);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error);
    const CURLcode rc = curl_easy_perform(c);
    if (sink.too_large || rc == CURLE_FILESIZE_EXCEEDED)
        throw std::runtime_error("the download from " + url + " is larger than allowed");
    if (rc != CURLE_OK)
        throw std::runtime_error("download of " + url +
                                 " failed: " + (error[0] != '\0' ? error : curl_easy_strerror(rc)));
    // A body shorter than its announced length is a broken transfer, not a small file.
    curl_off_t announced = -1;
    curl_easy_getinfo(c, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
    if (announced >= 0 && static_cast<std::size_t>(announced) != sink.data.size())
        throw std::runtime_error("the download from " + url + " was cut short");
    return std::move(sink.data);
}

} // namespace shell
