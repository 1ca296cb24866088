/*
 * Sets up libcurl once per process and hands each transfer a self-cleaning easy handle with the
 * program's shared redirect, protocol, time-out and signal settings.
 */
#include "services/curl_global.h"

#include <mutex>

namespace services {

void EnsureCurl() {
    static std::once_flag once;
    // call_once makes concurrent first calls from several threads run curl_global_init exactly
    // once; later calls return at once.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

CurlHandle NewCurl() {
    EnsureCurl();
    return CurlHandle(curl_easy_init(), curl_easy_cleanup);
}

void ApplyTransferOptions(CURL* c, long connect_timeout_ms, long total_timeout_ms) {
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, connect_timeout_ms);
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, total_timeout_ms);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
}

}  // namespace services
