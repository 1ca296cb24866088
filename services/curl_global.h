#pragma once

#include <curl/curl.h>

#include <memory>

namespace services {

// libcurl's global initialisation, once per process, before any handle.
void EnsureCurl();

// An easy handle that cleans itself up.
using CurlHandle = std::unique_ptr<CURL, void (*)(CURL*)>;
CurlHandle NewCurl();

// What every transfer of the program shares: redirects over http and https
// only, at most 5 (credentials never go to another host), the time-outs
// (0: none for the whole transfer), no signals (worker threads).
void ApplyTransferOptions(CURL* c, long connect_timeout_ms, long total_timeout_ms);

}  // namespace services
