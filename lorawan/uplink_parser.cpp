#include "lorawan/uplink_parser.h"

#include <climits>
#include <cmath>

#include "base/text_helpers.h"

namespace lorawan {

std::string JsonField(std::string_view payload, std::string_view key) {
    const std::string quoted = "\"" + std::string(key) + "\"";
    const size_t at = payload.find(quoted);
    if (at == std::string_view::npos) {
        return "";
    }
    size_t pos = at + quoted.size();
    if (pos + 1 >= payload.size() || payload[pos] != ':' || payload[pos + 1] != '"') {
        return "";
    }
    pos += 2;
    const size_t end = payload.find('"', pos);
    return std::string(payload.substr(pos, end == std::string_view::npos ? end : end - pos));
}

std::vector<std::string> JsonFieldList(std::string_view payload, std::string_view key) {
    const std::string quoted = "\"" + std::string(key) + "\"";
    std::vector<std::string> values;
    std::string_view rest = payload;
    while (values.size() < static_cast<size_t>(kMaxGateways)) {
        const size_t at = rest.find(quoted);
        if (at == std::string_view::npos) {
            break;
        }
        size_t pos = at + quoted.size();
        if (pos >= rest.size() || rest[pos] != ':') {
            break;
        }
        ++pos;
        if (pos < rest.size() && rest[pos] == '"') {
            ++pos;
        }
        size_t end = rest.find_first_of(",\"}", pos);
        if (end == std::string_view::npos) {
            end = rest.size();
        }
        values.emplace_back(rest.substr(pos, end - pos));
        rest = rest.substr(end);
    }
    return values;
}

bool SnFromDevEui(const std::string& dev_eui, int32_t& sn) {
    if (dev_eui.size() < 16) {
        return false;
    }
    const std::string digits = dev_eui.substr(8, 8);
    for (char c : digits) {
        if (!base::IsHexDigit(c)) {
            return false;
        }
    }
    sn = base::HexToInt(digits);
    return true;
}

namespace {

// A reading as the network server writes it: the whole value is one plain
// decimal number (spaces around it, a sign, digits with an optional
// fraction, at most 32 characters), finite and within [lo, hi]. NaN,
// infinities, exponents and values no receiver reports (RSSI 99999999999,
// SNR 1e300) are not; both conversions (atol-style for RSSI, floating for
// SNR) read such a text exactly.
bool PlausibleNumber(std::string_view text, double lo, double hi) {
    const auto space = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    while (!text.empty() && space(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && space(text.back())) {
        text.remove_suffix(1);
    }
    if (text.empty() || text.size() > 32) {
        return false;
    }
    size_t i = (text[0] == '+' || text[0] == '-') ? 1 : 0;
    size_t digits = 0;
    bool point = false;
    for (; i < text.size(); ++i) {
        if (text[i] >= '0' && text[i] <= '9') {
            ++digits;
        } else if (text[i] == '.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    const double v = base::TextToFloat(text);
    return digits > 0 && std::isfinite(v) && v >= lo && v <= hi;
}

bool AllPlausible(const std::vector<std::string>& values, double lo, double hi) {
    for (const std::string& v : values) {
        if (!PlausibleNumber(v, lo, hi)) {
            return false;
        }
    }
    return true;
}

bool EndsWith(std::string_view s, std::string_view tail) {
    return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

}  // namespace

bool ParseUplink(std::string_view topic, std::string_view payload, UplinkInfo& info) {
    info = UplinkInfo{};
    if (topic.substr(0, 4) == "lbs/") {
        return false;
    }
    const std::string dev_eui = JsonField(payload, "devEUI");
    if (dev_eui.empty() || !SnFromDevEui(dev_eui, info.sn)) {
        return false;
    }
    if (!EndsWith(topic, "/rx")) {
        return false;
    }
    const std::vector<std::string> rssi = JsonFieldList(payload, "rssi");
    const std::vector<std::string> snr = JsonFieldList(payload, "loRaSNR");
    // A value that is no plausible reading makes the uplink as unusable as a
    // missing one: it would otherwise wrap into a passing RSSI or an SNR
    // that cannot be archived.
    if (rssi.empty() || !AllPlausible(rssi, kMinRssi, kMaxRssi) ||
        !AllPlausible(snr, kMinSnr, kMaxSnr)) {
        return false;
    }
    for (int k = 0; k < kMaxGateways; ++k) {
        info.rssi[k] = INT_MIN;  // an entry without a value is never the best
    }
    for (size_t k = 0; k < rssi.size(); ++k) {
        info.rssi[k] = base::TextToInt(rssi[k]);
    }
    for (size_t k = 0; k < snr.size(); ++k) {
        info.snr[k] = base::TextToFloat(snr[k]);
    }
    info.count = static_cast<int>(JsonFieldList(payload, "gatewayID").size());
    for (int k = 0; k < info.count; ++k) {
        if (info.rssi[k] > -160 && (info.best < 0 || info.rssi[k] > info.rssi[info.best])) {
            info.best = k;
        }
    }
    info.status_text = "Сообщение от БУС S/N: " + std::to_string(info.sn);
    if (info.best >= 0) {
        // The SNR as the Test tab's step shows it, cut toward zero: one
        // uplink, one number, wherever the operator reads it.
        info.status_text += " rssi=" + std::to_string(info.rssi[info.best]) + " snr=" +
                            std::to_string(static_cast<long>(std::trunc(info.snr[info.best])));
    }
    return true;
}

}  // namespace lorawan
