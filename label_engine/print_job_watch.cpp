/*
 * Asks the CUPS scheduler through libcups about printers and jobs, and turns the answers into
 * outcomes with Russian reasons. WatchJob ties the rest together: every 200 ms it finds the job by
 * title with FindJob until it has an id, asks its state with JobState, then asks PrinterProblem
 * whether the queue is blocked. After the deadline it also probes a socket device with
 * DeviceUnreachable. Each result is built by Ended.
 */
#include "label_engine/print_job_watch.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <thread>
#include <vector>

#include <cups/cups.h>

namespace label_engine {

namespace {

// Strips only the first suffix that matches: "media-empty-error" gives "media-empty". The keyword
// must be longer than the suffix, so "-error" alone comes back unchanged.
std::string WithoutSuffix(const std::string& keyword) {
    for (const char* suffix : {"-error", "-warning", "-report"}) {
        const std::string s = suffix;
        if (keyword.size() > s.size() &&
            keyword.compare(keyword.size() - s.size(), s.size(), s) == 0) {
            return keyword.substr(0, keyword.size() - s.size());
        }
    }
    return keyword;
}

bool EndsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Empty items and "none" are dropped, and a null list gives nothing: "media-empty-error,none"
// gives one item.
std::vector<std::string> SplitReasons(const char* list) {
    std::vector<std::string> out;
    std::stringstream in(list != nullptr ? list : "");
    std::string item;
    while (std::getline(in, item, ',')) {
        if (!item.empty() && item != "none") {
            out.push_back(item);
        }
    }
    return out;
}

// The job's state (IPP enum), 0 when the scheduler does not answer.
int JobState(int job_id) {
    // Get-Job-Attributes on the local scheduler, asking only for job-state. Without a response or
    // attribute the result is 0, which matches no IPP job state, so WatchJob keeps polling.
    ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    char uri[64];
    std::snprintf(uri, sizeof uri, "ipp://localhost/jobs/%d", job_id);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                 cupsUser());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr,
                 "job-state");
    const std::unique_ptr<ipp_t, decltype(&ippDelete)> response(
        cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/"), &ippDelete);
    if (!response) {
        return 0;
    }
    ipp_attribute_t* state = ippFindAttribute(response.get(), "job-state", IPP_TAG_ENUM);
    return state != nullptr ? ippGetInteger(state, 0) : 0;
}

// A network printer's raw port (socket://host:port) that takes no
// connection. CUPS's socket backend retries such a device for days and
// sets no reason on the queue; only the station's own attempt tells.
bool DeviceUnreachable(const std::string& queue) {
    const auto free_dest = [](cups_dest_t* d) { cupsFreeDests(1, d); };
    const std::unique_ptr<cups_dest_t, decltype(free_dest)> dest(
        cupsGetNamedDest(CUPS_HTTP_DEFAULT, queue.empty() ? nullptr : queue.c_str(), nullptr),
        free_dest);
    const char* uri =
        dest ? cupsGetOption("device-uri", dest->num_options, dest->options) : nullptr;
    // With no destination or device URI nothing can be probed, so the device is not called
    // unreachable.
    if (uri == nullptr) {
        return false;
    }
    char scheme[32], user[256], host[256], resource[1024];
    int port = 0;
    // Only socket URIs are probed; an unparsable URI or another scheme returns false.
    if (httpSeparateURI(HTTP_URI_CODING_ALL, uri, scheme, sizeof scheme, user, sizeof user, host,
                        sizeof host, &port, resource, sizeof resource) < HTTP_URI_STATUS_OK ||
        std::string(scheme) != "socket") {
        return false;
    }
    char service[16];
    std::snprintf(service, sizeof service, "%d", port > 0 ? port : 9100);
    http_addrlist_t* addrs = httpAddrGetList(host, AF_UNSPEC, service);
    if (addrs == nullptr) {
        return true;  // the name does not resolve
    }
    int fd = -1;
    // Tries the resolved addresses with a 3000 ms limit. A connection that succeeds is closed at
    // once, because only reachability is tested.
    http_addrlist_t* connected = httpAddrConnect2(addrs, &fd, 3000, nullptr);
    if (connected != nullptr && fd >= 0) {
        httpAddrClose(nullptr, fd);
    }
    httpAddrFreeList(addrs);
    return connected == nullptr;
}

PrintJobOutcome Ended(int id, const char* state, std::string reason) {
    PrintJobOutcome out;
    out.job_id = id;
    out.state = state;
    out.reason = std::move(reason);
    // Every state but "completed" is a failure that carries its reason.
    out.completed = out.state == "completed";
    return out;
}

}  // namespace

std::string PrinterReasonText(const std::string& keyword) {
    struct Text {
        const char* keyword;
        const char* text;
    };
    static const Text kTexts[] = {
        {"media-empty", "нет бумаги"},
        {"media-needed", "нет бумаги"},
        {"media-jam", "замятие бумаги"},
        {"paused", "принтер приостановлен"},
        {"offline", "нет связи с принтером"},
        {"connecting-to-device", "нет связи с принтером"},
        {"timed-out", "нет связи с принтером"},
        {"shutdown", "принтер выключен"},
        {"cover-open", "открыта крышка"},
        {"door-open", "открыта крышка"},
        {"marker-supply-empty", "нет красящей ленты"},
        {"toner-empty", "нет красящей ленты"},
    };
    // "media-jam-error" and "media-jam" both give "замятие бумаги"; an unknown "foo-warning" gives
    // "foo".
    const std::string bare = WithoutSuffix(keyword);
    for (const Text& t : kTexts) {
        if (bare == t.keyword) {
            return t.text;
        }
    }
    return bare;
}

std::string PrinterProblem(const std::string& queue, bool with_connecting) {
    const auto free_dest = [](cups_dest_t* d) { cupsFreeDests(1, d); };
    // An empty name: the default printer.
    const std::unique_ptr<cups_dest_t, decltype(free_dest)> dest(
        cupsGetNamedDest(CUPS_HTTP_DEFAULT, queue.empty() ? nullptr : queue.c_str(), nullptr),
        free_dest);
    if (!dest) {
        return "принтер не найден";
    }
    const char* state = cupsGetOption("printer-state", dest->num_options, dest->options);
    const std::vector<std::string> reasons =
        SplitReasons(cupsGetOption("printer-state-reasons", dest->num_options, dest->options));
    // printer-state arrives as text holding the IPP enum number, hence atoi.
    const bool stopped = state != nullptr && std::atoi(state) == IPP_PSTATE_STOPPED;
    for (const std::string& r : reasons) {
        const std::string bare = WithoutSuffix(r);
        // On a stopped queue the first reason not from CUPS counts whatever its suffix, warnings
        // included.
        if (stopped && bare.rfind("cups-", 0) != 0) {
            return PrinterReasonText(r);
        }
        if (EndsWith(r, "-warning") || EndsWith(r, "-report") || bare.rfind("cups-", 0) == 0) {
            continue;
        }
        if (bare == "connecting-to-device" && !with_connecting) {
            continue;  // every job connects; only one that stays so is a fault
        }
        return PrinterReasonText(r);
    }
    return stopped ? "принтер остановлен" : std::string();
}

int FindJob(const std::string& queue, const std::string& title, std::time_t since) {
    cups_job_t* jobs = nullptr;
    // Asks for the queue's jobs of all users, finished ones included, and keeps the highest
    // matching id.
    const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue.c_str(), 0, CUPS_WHICHJOBS_ALL);
    int found = 0;
    for (int i = 0; i < count; ++i) {
        if (jobs[i].title != nullptr && title == jobs[i].title && jobs[i].creation_time >= since &&
            jobs[i].id > found) {
            found = jobs[i].id;
        }
    }
    cupsFreeJobs(count, jobs);
    return found;
}

PrintJobOutcome WatchJob(const std::string& queue, const std::string& title, std::time_t since,
                         int timeout_ms, const std::atomic<bool>& stop) {
    using Clock = std::chrono::steady_clock;
    // The steady clock keeps changes of the wall clock from shortening or stretching the wait.
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    int id = 0;
    for (;;) {
        if (id == 0) {
            // Searched for until found; after that only its state is asked.
            id = FindJob(queue, title, since);
        }
        if (id != 0) {
            switch (JobState(id)) {
                case IPP_JSTATE_COMPLETED:
                    return Ended(id, "completed", "");
                case IPP_JSTATE_HELD:
                    return Ended(id, "held", "задание задержано");
                case IPP_JSTATE_STOPPED:
                    return Ended(id, "stopped", "задание остановлено");
                case IPP_JSTATE_CANCELED:
                    return Ended(id, "canceled", "задание отменено");
                case IPP_JSTATE_ABORTED:
                    return Ended(id, "aborted", "задание прервано");
                default:
                    break;
            }
        }
        // Checked after the job state, so a job that has just ended is still reported as ended.
        if (stop.load()) {
            return Ended(id, "timeout", "слежение прервано");  // the owner is going
        }
        // Taken before PrinterProblem so connecting-to-device counts as a problem only after the
        // deadline.
        const bool late = Clock::now() >= deadline;
        const std::string problem = PrinterProblem(queue, late);
        if (!problem.empty()) {
            // A queue problem ends the watch even before the deadline: not-found with no job yet,
            // else timeout after the deadline or printer-error before it.
            return Ended(id, id == 0 ? "not-found" : late ? "timeout" : "printer-error", problem);
        }
        if (late) {
            if (id == 0) {
                return Ended(0, "not-found", "задание не принято");
            }
            if (DeviceUnreachable(queue)) {
                return Ended(id, "timeout", PrinterReasonText("offline"));
            }
            return Ended(
                id, "timeout",
                "задание не выполнено за " + std::to_string((timeout_ms + 999) / 1000) + " с");
        }
        // The deadline is checked only between polls, so a call can overrun timeout_ms by the CUPS
        // queries and up to the 3000 ms probe.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
}

}  // namespace label_engine
