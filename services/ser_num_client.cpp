/*
 * Asks the production serial-number server for a number with one authenticated form POST through
 * libcurl, keeping at most kMaxBody bytes of the answer. Request records the HTTP code and, when
 * the exchange failed, a ready operator message in failure. ErrorText returns that message if
 * there is one, and otherwise turns the code into text. The first line of a non-empty body becomes
 * answer.
 */
#include "services/ser_num_client.h"

#include <curl/curl.h>

#include <memory>

#include "services/curl_global.h"

namespace services {
namespace {

// The server's fixed account.
constexpr const char* kUser = "marlek";
constexpr const char* kPassword = "Kd4wQe8uHs1r";
// Used when timeout_ms is 0 or negative.
constexpr long kDefaultTimeoutMs = 30000;

// Keeps the body up to the limit; a longer answer ends the transfer
// (libcurl reports a write error) instead of filling the memory.
size_t Collect(char* data, size_t size, size_t n, void* user) {
    auto* body = static_cast<std::string*>(user);
    // Example: with 65,000 bytes already held, a 1,000-byte chunk would pass 65,536, so 0 is
    // returned and the transfer stops.
    if (body->size() + size * n > SERVER_SER_NUM::kMaxBody) {
        return 0;
    }
    body->append(data, size * n);
    return size * n;
}

// The message for a response whose status arrived but whose body did not finish; a write error
// here comes from Collect's size limit, so it is reported as an answer that is too long.
std::string IncompleteText(CURLcode result) {
    const std::string head = "Ответ сервера серийных номеров получен не полностью: ";
    switch (result) {
        case CURLE_WRITE_ERROR:
            return "Слишком длинный ответ сервера серийных номеров";
        case CURLE_OPERATION_TIMEDOUT:
            return head + "истёк таймаут";
        case CURLE_PARTIAL_FILE:
        case CURLE_RECV_ERROR:
        case CURLE_GOT_NOTHING:
            return head + "соединение прервано";
        default:
            return head + curl_easy_strerror(result);
    }
}

// No response at all: why, from libcurl's code ("Ошибка -1" told nothing).
std::string NoResponseText(CURLcode result, const std::string& host) {
    // The host goes into the message so the operator sees which server was tried.
    const std::string head = "Сервер серийных номеров " + host + " не ответил: ";
    switch (result) {
        case CURLE_COULDNT_CONNECT:
            return head + "соединение отклонено";
        case CURLE_OPERATION_TIMEDOUT:
            return head + "истёк таймаут";
        case CURLE_COULDNT_RESOLVE_HOST:
            return head + "имя сервера не найдено";
        default:
            return head + curl_easy_strerror(result);
    }
}

}  // namespace

std::string SERVER_SER_NUM::FormEncode(const std::string& text) {
    // Letters, digits and the characters - _ . * pass through, a space becomes '+', and every
    // other byte becomes '%' and two hex digits, high half first; byte 0xD0 gives "%D0", so a
    // two-byte UTF-8 letter becomes two escapes.
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
            c == '-' || c == '_' || c == '.' || c == '*') {
            out += static_cast<char>(c);
        } else if (c == ' ') {
            out += '+';
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        }
    }
    return out;
}

bool SERVER_SER_NUM::Request(const std::string& fio, int test_device) {
    // The results of an earlier call are reset here; answer is not, so it keeps the last line
    // taken.
    code = -1;
    failure.clear();
    CurlHandle curl = NewCurl();
    if (!curl) {
        return false;
    }
    const std::string url = "http://" + host_ + "/production/numbers.php";
    const std::string form =
        "cmd=get&devtype=BUS&testdevice=" + std::to_string(test_device) + "&fio=" + FormEncode(fio);
    std::string body;
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_POST, 1L);
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, form.c_str());
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE, static_cast<long>(form.size()));
    curl_easy_setopt(c, CURLOPT_HTTPAUTH, CURLAUTH_BASIC);  // sent with the first request
    curl_easy_setopt(c, CURLOPT_USERNAME, kUser);
    curl_easy_setopt(c, CURLOPT_PASSWORD, kPassword);
    const long timeout = timeout_ms > 0 ? timeout_ms : kDefaultTimeoutMs;
    ApplyTransferOptions(c, timeout, timeout);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &body);
    const CURLcode result = curl_easy_perform(c);
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    code = status > 0 ? static_cast<int>(status) : -1;
    // A libcurl error with no status means nothing came back, so the reason comes from libcurl's
    // code.
    if (result != CURLE_OK && code < 0) {
        failure = NoResponseText(result, host_);
        return false;
    }
    if (result != CURLE_OK && code > 0 && code < 400) {
        // A good status arrived but the body did not (cut short, stalled past
        // the time-out, too long): whatever came is no answer.
        failure = IncompleteText(result);
        return false;
    }
    // When the body has no line break, find_first_of gives npos and substr takes the whole body.
    const size_t end = body.find_first_of("\r\n");
    const std::string first = body.substr(0, end);
    if (!body.empty()) {
        answer = first;
    }
    // A 4xx or 5xx response with a body still stores its first line in answer but returns false;
    // ErrorText then names the code.
    return code > 0 && code < 400;
}

std::string SERVER_SER_NUM::ErrorText() const {
    if (!failure.empty()) {
        return failure;
    }
    // Known codes map to what the server means by them; any other code, including -1 when no
    // handle could be made, is shown as its number.
    switch (code) {
        case 200:
            return "";
        case 400:
            return "Нет параметра cmd=get";
        case 405:
            return "Method Not Allowed (не Post)";
        case 500:
            return "Ошибка сервера";
        case 503:
            return "Нет доступных серийных номеров";
        case 523:
            return "Неправильный тип устройства или тестовый стенд недоступен";
        default:
            return "Ошибка " + std::to_string(code);
    }
}

}  // namespace services
