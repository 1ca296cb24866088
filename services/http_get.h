#pragma once

#include <string>

namespace services {

// The outcome of one GET.
struct HttpResult {
    long code = -1;           // -1: no response
    std::string status_line;  // "HTTP/1.1 404 Not Found"
    std::string body;
};

// A blocking GET (redirects: http and https only, a few at most).
HttpResult HttpGet(const std::string& url, long timeout_ms = 30000);

// Keeps the status line from the header callback.
size_t KeepStatusLine(char* data, size_t size, size_t n, void* status_line);

}  // namespace services
