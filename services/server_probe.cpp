/*
 * Checks whether the server's TCP port accepts a connection within the time-out, without sending a
 * request.
 */
#include "services/server_probe.h"

#include "services/curl_global.h"

namespace services {

bool ServerReachable(const std::string& host, long timeout_ms) {
    // An empty host fails at once instead of trying a URL with no host in it.
    if (host.empty()) {
        return false;
    }
    CurlHandle curl = NewCurl();
    if (!curl) {
        return false;
    }
    CURL* c = curl.get();
    const std::string url = "http://" + host + "/";
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    ApplyTransferOptions(c, timeout_ms, timeout_ms);
    curl_easy_setopt(c, CURLOPT_CONNECT_ONLY, 1L);  // the connection alone, no request
    return curl_easy_perform(c) == CURLE_OK;
}

}  // namespace services
