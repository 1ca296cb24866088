/*
 * Runs one blocking GET through libcurl, collecting the body into a string and the status line
 * through a header callback, then reports the numeric response code.
 */
#include "services/http_get.h"

#include <curl/curl.h>

#include <memory>

#include "services/curl_global.h"

namespace services {
namespace {

size_t Collect(char* data, size_t size, size_t n, void* user) {
    static_cast<std::string*>(user)->append(data, size * n);
    return size * n;
}

}  // namespace

size_t KeepStatusLine(char* data, size_t size, size_t n, void* user) {
    const std::string line(data, size * n);
    // Each response of a redirect chain starts with its status line.
    if (line.rfind("HTTP/", 0) == 0) {
        auto* status = static_cast<std::string*>(user);
        *status = line.substr(0, line.find_first_of("\r\n"));
    }
    return size * n;
}

HttpResult HttpGet(const std::string& url, long timeout_ms) {
    HttpResult result;
    CurlHandle curl = NewCurl();
    if (!curl) {
        return result;
    }
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    ApplyTransferOptions(c, timeout_ms, timeout_ms);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &result.body);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, KeepStatusLine);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &result.status_line);
    curl_easy_perform(c);
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    // libcurl reports 0 when no response arrived; that is mapped to -1, the struct's value for "no
    // response".
    result.code = status > 0 ? status : -1;
    return result;
}

}  // namespace services
