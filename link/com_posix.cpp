/*
 * Drives a POSIX serial port for the link: it opens a tty device exclusively, sets it to raw 8-bit
 * mode with the chosen speed, parity and stop bits, and moves bytes with non-blocking read() and
 * write() calls. Every wait uses poll() against a time budget taken from the injected clock. Write
 * and Read set bytes_written_, bytes_read_ and failed_, then refresh the queue counters that
 * BytesAvailable reads. Each open, close and transfer can be traced to a per-port text file.
 * ListPorts separately scans a device tree for ttyS, ttyUSB, ttyACM and by-id entries.
 */
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <string.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "base/local_time.h"
#include "link/com.h"

namespace tulink {

// Shared by every COM object: each open port appends its own trace file in this one folder while
// tracing is enabled.
std::atomic<bool> COM::trace_enabled{false};
std::string COM::trace_folder;

// Display names indexed by baud_index_, stop_bits_ and parity_. The parity order matches Open's
// switch: 0 none, 1 odd, 2 even, 3 mark, 4 space.
const char* const kBaudNames[12] = {"110",  "300",   "600",   "1200",  "2400",  "4800",
                                    "9600", "19200", "38400", "56000", "57600", "115200"};
const char* const kStopBitNames[3] = {"1", "1.5", "2"};
const char* const kParityNames[5] = {"нет", "нечет", "чет", "маркер (1)", "пробел (0)"};

// Extra milliseconds allowed per byte on top of timeout_ in Read and Write, for the eight slowest
// speeds. Index 0 (110 baud) gets 100 ms per byte. Index 8 and above fall back to 1. For example,
// at index 6 (9600) a 10-byte transfer with timeout_ 200 gets 200 + 2 × 10 = 220 ms.
uint32_t ByteTimeMultiplier(int baud_index) {
    static constexpr uint32_t kMultiplier[8] = {100, 35, 18, 9, 5, 3, 2, 2};
    return baud_index >= 0 && baud_index < 8 ? kMultiplier[baud_index] : 1;
}

namespace {

// Maps baud_index_ to a termios speed constant; an out-of-range index opens at 9600.
speed_t SpeedOf(int baud_index) {
    static constexpr speed_t kSpeeds[12] = {B110,  B300,   B600,   B1200,  B2400,  B4800,
                                            B9600, B19200, B38400, B57600, B57600, B115200};
    // 56000 has no POSIX constant; the nearest standard rate stands in.
    return baud_index >= 0 && baud_index < 12 ? kSpeeds[baud_index] : B9600;
}

// Any function other than the two DTR ones selects the RTS line.
int ModemBit(uint32_t function) {
    return (function == kSetDtr || function == kClrDtr) ? TIOCM_DTR : TIOCM_RTS;
}

}  // namespace

// Defaults to port index 0, that is /dev/ttyS0 with number_ 1.
COM::COM() : clock_(&base::SystemClock()) {
    SetPortNumber(0);
}

COM::~COM() {
    Close();
}

bool COM::IsOpen() const {
    return handle_ >= 0;
}

// number_ is one-based, so it matches the COM number shown in traces and ListPorts; index 2 gives
// /dev/ttyS2 and number 3.
void COM::SetPortNumber(int index) {
    number_ = index + 1;
    name_ = "/dev/ttyS" + std::to_string(index);
}

bool COM::Open() {
    return Open(name_);
}

// An already open port returns true at once and keeps its current termios settings; only name_ is
// replaced.
bool COM::Open(const std::string& name) {
    name_ = name;
    last_error_ = 0;
    if (IsOpen()) {
        return true;
    }
    comm_errors_ = 0;
    queue_status_ = {};
    // O_NONBLOCK keeps open() from waiting for carrier and makes read/write return EAGAIN instead
    // of blocking. All waiting is then done by poll() in Read, Write and WaitInput.
    const int fd = ::open(name_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    last_error_ = fd < 0 ? static_cast<uint32_t>(errno) : 0;
    if (fd < 0) {
        return false;
    }
    // Exclusive use: a second program (or a second open here) is refused.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        last_error_ = EBUSY;
        ::close(fd);
        return false;
    }
    if (!::isatty(fd)) {
        last_error_ = ENOTTY;
        ::close(fd);
        return false;
    }
    ::ioctl(fd, TIOCEXCL);  // also keeps out programs that do not lock
    // handle_ is set before Purge, because Purge (like every other member) does nothing while
    // IsOpen() is false.
    handle_ = fd;
    if (in_queue_size_ == 0) {
        in_queue_size_ = 4096;
    }
    if (out_queue_size_ == 0) {
        out_queue_size_ = 4096;
    }
    // Discards whatever the driver still holds from an earlier user of the line before the new
    // settings take effect.
    Purge(kPurgeAll);

    termios tio{};
    bool ok = ::tcgetattr(fd, &tio) == 0;
    if (ok) {
        ::cfmakeraw(&tio);
        ::cfsetispeed(&tio, SpeedOf(baud_index_));
        ::cfsetospeed(&tio, SpeedOf(baud_index_));
        // Clears every framing bit first, so settings left by a previous program cannot mix with
        // the ones chosen here.
        tio.c_cflag &= ~(CSIZE | CSTOPB | PARENB | PARODD | CMSPAR | CRTSCTS);
        tio.c_cflag |= CS8 | CLOCAL | CREAD;
        // Any nonzero stop_bits_ sets CSTOPB, so index 1 and index 2 both select the driver's
        // longer stop setting.
        if (stop_bits_ != 0) {
            tio.c_cflag |= CSTOPB;
        }
        // CMSPAR turns the parity bit into a fixed one: with PARODD it is always 1 (mark), without
        // it always 0 (space).
        switch (parity_) {
            case 1:
                tio.c_cflag |= PARENB | PARODD;
                break;
            case 2:
                tio.c_cflag |= PARENB;
                break;
            case 3:
                tio.c_cflag |= PARENB | PARODD | CMSPAR;
                break;
            case 4:
                tio.c_cflag |= PARENB | CMSPAR;
                break;
            default:
                break;
        }
        if (parity_ != 0) {
            tio.c_iflag |= INPCK;
        }
        if (hardware_flow_) {
            tio.c_cflag |= CRTSCTS;
        }
        // With VMIN and VTIME both zero, read() returns at once with whatever is queued. Read's
        // loop relies on this to re-check its time budget.
        tio.c_cc[VMIN] = 0;
        tio.c_cc[VTIME] = 0;
        ok = ::tcsetattr(fd, TCSANOW, &tio) == 0;
    }
    if (!ok) {
        last_error_ = static_cast<uint32_t>(errno);
        Close();
        return false;
    }
    // On this platform this only confirms the port is open. The trace line is written only when
    // Open gets this far.
    const bool result = ApplyTimeouts();
    TraceOpen(result);
    return result;
}

bool COM::ApplyTimeouts() {
    // The time-outs are kept by Read and Write themselves (poll), so there
    // is nothing to hand to the driver.
    return IsOpen();
}

bool COM::SetTimeout(uint32_t ms) {
    timeout_ = ms;
    return ApplyTimeouts();
}

// Closing an already closed port counts as success.
bool COM::Close() {
    if (!IsOpen()) {
        return true;
    }
    // The flush also drops output still in the driver, so unsent bytes never reach the line. DTR
    // and RTS are then lowered while the handle is still valid.
    Purge(kPurgeAll);
    SetDtr(false);
    SetRts(false);
    ::ioctl(handle_, TIOCNXCL);
    const bool ok = ::close(handle_) == 0;
    handle_ = -1;
    TraceClose();
    return ok;
}

// A negative time-out is clamped to 0, so poll() only looks and never blocks indefinitely.
bool COM::WaitReadable(int timeout_ms) {
    pollfd p{handle_, POLLIN, 0};
    const int rc = ::poll(&p, 1, std::max(timeout_ms, 0));
    return rc > 0 && (p.revents & POLLIN) != 0;
}

// Returns false only for a closed port or a hard write error. A time-out leaves a short count in
// bytes_written_ but still returns true, and failed_ stays false.
bool COM::Write(const uint8_t* data, size_t count) {
    bytes_written_ = 0;
    failed_ = true;
    if (!IsOpen()) {
        return false;
    }
    const uint32_t start = clock_->Tick();
    // One budget covers the whole call, measured from start, not per write() call.
    const uint32_t total =
        timeout_ + ByteTimeMultiplier(baud_index_) * static_cast<uint32_t>(count);
    size_t done = 0;
    bool ok = true;
    while (done < count) {
        const ssize_t n = ::write(handle_, data + done, count - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
            continue;
        }
        // EAGAIN (driver buffer full), EINTR and a zero-byte write are not failures: the loop
        // waits on POLLOUT for the rest of the budget and tries again.
        if (n < 0 && errno != EAGAIN && errno != EINTR) {
            ok = false;
            break;
        }
        const uint32_t spent = base::Elapsed(start, clock_->Tick());
        if (spent >= total) {
            break;  // write time-out: a short count, not a failed call
        }
        pollfd p{handle_, POLLOUT, 0};
        ::poll(&p, 1, static_cast<int>(total - spent));
    }
    bytes_written_ = static_cast<uint32_t>(done);
    failed_ = !ok;
    TraceTransfer("OUT", count, data, done);
    UpdateStatus();
    return ok;
}

// Unlike Write, a short count is a failure: the result is false unless all count bytes arrived.
bool COM::Read(uint8_t* buffer, size_t count) {
    bytes_read_ = 0;
    failed_ = true;
    if (!IsOpen()) {
        return false;
    }
    const uint32_t start = clock_->Tick();
    const uint32_t total =
        timeout_ + ByteTimeMultiplier(baud_index_) * static_cast<uint32_t>(count);
    uint32_t last_byte = start;
    size_t done = 0;
    bool ok = true;
    while (done < count) {
        const ssize_t n = ::read(handle_, buffer + done, count - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
            last_byte = clock_->Tick();
            continue;
        }
        // As in Write, only errors other than EAGAIN and EINTR end the call as failed; "nothing
        // yet" falls through to the time checks.
        if (n < 0 && errno != EAGAIN && errno != EINTR) {
            ok = false;
            break;
        }
        const uint32_t now = clock_->Tick();
        const uint32_t spent = base::Elapsed(start, now);
        if (spent >= total) {
            break;
        }
        uint32_t wait = total - spent;
        if (done > 0) {
            // Interval time-out: at most T between two bytes.
            const uint32_t gap = base::Elapsed(last_byte, now);
            if (gap >= timeout_) {
                break;
            }
            // Example: count 100 at index 0 gives a total of 200 + 10000 ms. Once bytes stop
            // arriving, though, the call ends 200 ms (timeout_) after the last one.
            wait = std::min(wait, timeout_ - gap);
        }
        WaitReadable(static_cast<int>(wait));
    }
    bytes_read_ = static_cast<uint32_t>(done);
    // bytes_read_ still reports the partial count when failed_ is set, so callers can tell silence
    // from a short answer.
    failed_ = !ok || done < count;
    TraceTransfer("IN ", count, buffer, done);
    UpdateStatus();
    return !failed_;
}

bool COM::ReadByte(uint8_t& byte) {
    return Read(&byte, 1);
}

uint8_t COM::GetByte() {
    uint8_t b = 0;
    return ReadByte(b) ? b : 0;
}

bool COM::WriteByte(uint8_t byte) {
    return Write(&byte, 1);
}

bool COM::PutByte(uint8_t byte) {
    return WriteByte(byte);
}

// Null buffers, zero counts or a closed port give false before anything is written.
bool COM::Transact(const uint8_t* out, size_t count_out, uint8_t* in, size_t count_in,
                   uint32_t timeout_ms, bool purge_first) {
    if (out == nullptr || count_out == 0 || in == nullptr || count_in == 0 || !IsOpen()) {
        return false;
    }
    if (purge_first) {
        PurgeAll();
    }
    // On a failed write, bytes_written_ is set to the full requested count rather than the partial
    // count Write stored.
    if (!Write(out, count_out)) {
        bytes_written_ = static_cast<uint32_t>(count_out);
        return false;
    }
    const uint32_t start = clock_->Tick();
    size_t got = 0;
    // timeout_ms is only checked between bytes. Each ReadByte can itself wait up to timeout_ plus
    // one byte time, so the whole call can overrun timeout_ms by that much.
    while (got < count_in && !base::TimedOut(start, clock_->Tick(), timeout_ms)) {
        if (ReadByte(in[got])) {
            ++got;
        }
    }
    bytes_read_ = static_cast<uint32_t>(got);
    return got == count_in;
}

// Milliseconds that count bytes need on the wire at the current settings, rounded up; an unknown
// baud index counts as 9600.
uint32_t COM::WireTime(size_t count) const {
    const uint32_t baud = baud_index_ >= 0 && baud_index_ < 12 ? kBaudTable[baud_index_] : 9600;
    // In half bits, for one and a half stop bits.
    const uint32_t stop_halves = stop_bits_ == 0 ? 2 : (stop_bits_ == 1 ? 3 : 4);
    // Start bit, 8 data bits and an optional parity bit, doubled, plus the stop bits already in
    // halves. At 8N1 this is 2 × 9 + 2 = 20 half bits per byte.
    const uint64_t halves = 2 * (1 + 8 + (parity_ != 0 ? 1 : 0)) + stop_halves;
    const uint64_t total = halves * count * 1000;
    // Ceiling division by 2 × baud. Example: 10 bytes at 9600 8N1 give 20 × 10 × 1000 = 200000,
    // and 200000 / 19200 rounds up to 11 ms.
    return static_cast<uint32_t>((total + 2 * baud - 1) / (2 * baud));
}

// Sleeps until count bytes may be queued, ms passes, or stop is raised. It returns nothing, so
// callers must check BytesAvailable again afterwards.
void COM::WaitInput(size_t count, uint32_t ms, base::WakeSignal& stop) {
    if (!IsOpen()) {
        return;
    }
    const int queued = BytesAvailable();
    if (queued >= static_cast<int>(count)) {
        return;
    }
    // The stop signal's descriptor is polled alongside the port, so a stop request ends the wait
    // at once.
    pollfd p[2] = {{handle_, POLLIN, 0}, {stop.Fd(), POLLIN, 0}};
    uint32_t wait = ms;
    if (queued > 0) {
        // The port is readable already: sleep until the rest can be in.
        p[0].fd = -1;
        // Example: 4 of 10 bytes queued at 9600 8N1 gives WireTime(6) = 7 ms, capped by ms. The
        // minimum of 1 keeps poll() from returning at once when the time rounds to zero.
        wait = std::min(ms, std::max<uint32_t>(1, WireTime(count - static_cast<size_t>(queued))));
    }
    ::poll(p, 2, static_cast<int>(wait));
}

// Refreshes the counters from the driver on every call, so the result is current and not the value
// of the last transfer.
int COM::BytesAvailable() {
    if (!IsOpen()) {
        return 0;
    }
    UpdateStatus();
    return static_cast<int>(queue_status_.in_queue);
}

bool COM::Escape(uint32_t function) {
    if (!IsOpen()) {
        return false;
    }
    // Set functions raise the line with TIOCMBIS. Every other function value lowers it with
    // TIOCMBIC.
    int bit = ModemBit(function);
    const unsigned long request =
        (function == kSetDtr || function == kSetRts) ? TIOCMBIS : TIOCMBIC;
    // A pseudo-terminal has no modem lines; that failure is not the link's.
    return ::ioctl(handle_, request, &bit) == 0;
}

// Either abort or clear flag for a direction flushes that direction. No matching flag returns true
// without touching the driver.
bool COM::Purge(uint32_t flags) {
    if (!IsOpen()) {
        return false;
    }
    const bool rx = (flags & (kPurgeRxAbort | kPurgeRxClear)) != 0;
    const bool tx = (flags & (kPurgeTxAbort | kPurgeTxClear)) != 0;
    if (!rx && !tx) {
        return true;
    }
    // Both directions use one TCIOFLUSH call; otherwise only the input or only the output queue is
    // flushed.
    return ::tcflush(handle_, rx && tx ? TCIOFLUSH : (rx ? TCIFLUSH : TCOFLUSH)) == 0;
}

void COM::PurgeAll() {
    if (IsOpen()) {
        Purge(kPurgeAll);
    }
}

// Returns 0 both for a closed port and for a failed query, which reads the same as all input lines
// off.
uint32_t COM::ModemStatus() {
    int bits = 0;
    if (!IsOpen() || ::ioctl(handle_, TIOCMGET, &bits) != 0) {
        return 0;
    }
    uint32_t status = 0;
    status |= (bits & TIOCM_CTS) ? kMsCtsOn : 0;
    status |= (bits & TIOCM_DSR) ? kMsDsrOn : 0;
    status |= (bits & TIOCM_RI) ? kMsRingOn : 0;
    status |= (bits & TIOCM_CD) ? kMsRlsdOn : 0;
    return status;
}

// Called after each transfer and by BytesAvailable. A failed query marks comm_errors_ with all
// bits set and zeroes both queue counts.
void COM::UpdateStatus() {
    if (!IsOpen()) {
        return;
    }
    int in = 0;
    int out = 0;
    if (::ioctl(handle_, FIONREAD, &in) != 0 || ::ioctl(handle_, TIOCOUTQ, &out) != 0) {
        comm_errors_ = 0xFFFFFFFFu;
        queue_status_ = {};
        return;
    }
    comm_errors_ = 0;
    queue_status_.in_queue = static_cast<uint32_t>(in);
    queue_status_.out_queue = static_cast<uint32_t>(out);
}

// The remembered state changes only while the port is open, and even when the ioctl fails (for
// example on a pseudo-terminal).
void COM::SetDtr(bool on) {
    if (IsOpen()) {
        dtr_ = on;
        Escape(on ? kSetDtr : kClrDtr);
    }
}

void COM::SetRts(bool on) {
    if (IsOpen()) {
        rts_ = on;
        Escape(on ? kSetRts : kClrRts);
    }
}

// Strips one leading "/dev/": "/dev/ttyUSB0" becomes "ttyUSB0", and "/dev/serial/by-id/x" becomes
// "serial/by-id/x". Other names are returned unchanged.
std::string COM::PortName() const {
    constexpr std::string_view kDev = "/dev/";
    return name_.rfind(kDev, 0) == 0 ? name_.substr(kDev.size()) : name_;
}

std::string COM::ErrorText() const {
    return PortErrorText(last_error_);
}

// Groups errno values into three port messages (port absent, port busy, bad port name); 0 yields
// an empty text, and any other code falls back to the system text.
std::string PortErrorText(uint32_t error) {
    switch (error) {
        case 0:
            return "";
        case ENOENT:
        case ENODEV:
        case ENXIO:
        case EIO:  // a ttyS node without hardware behind it
            return "Указанный порт отствует в системе";
        case EBUSY:
        case EACCES:
        case EPERM:
        case EWOULDBLOCK:
            return "Указанный порт занят другим приложением";
        case ENOTTY:
        case EINVAL:
        case ENAMETOOLONG:
        case ENOTDIR:
        case EISDIR:
            return "Неверное имя COM порта";
        default: {
            char buf[256];
            // This is the GNU form of strerror_r, which returns a pointer that may point into buf
            // or to a static string, so text is returned rather than buf.
            const char* text = ::strerror_r(static_cast<int>(error), buf, sizeof buf);
            return text != nullptr ? text : "";
        }
    }
}

namespace {

// Minutes, seconds and milliseconds only, for example "07:42:015". Lines an hour apart share the
// same stamp.
std::string TraceStamp() {
    const base::LocalTime t = base::LocalTimeNow();
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02u:%02u:%03u", static_cast<unsigned>(t.minute),
                  static_cast<unsigned>(t.second), static_cast<unsigned>(t.millisecond));
    return buf;
}

}  // namespace

// The file name uses the one-based number_, so port index 0 traces to RS1.TXT. trace_folder is
// joined without a separator and must end with one.
void COM::TraceOpen(bool ok) {
    if (!trace_enabled) {
        return;
    }
    // OpenAlways with a seek to the end makes each session append to the same file instead of
    // replacing it.
    const std::string path = trace_folder + "RS" + std::to_string(number_) + ".TXT";
    trace_.Close();
    if (trace_.Open(path, config::FileAccess::Write, config::FileCreation::OpenAlways,
                    config::FileShare::ReadWrite)) {
        trace_.Seek(0, config::SeekOrigin::End);
        trace_.WriteText(TraceStamp() + " COM" + std::to_string(number_) + " " +
                         (ok ? "opened successfully" : "Error opening port !") + "\r\n");
    }
}

// Nothing is written if the trace file failed to open or tracing was off at open time.
void COM::TraceClose() {
    if (!trace_enabled || !trace_.IsOpen()) {
        return;
    }
    trace_.WriteText(TraceStamp() + " COM port closed\r\n");
    trace_.Close();
}

// Logs the requested count in the prefix but dumps only the bytes actually moved.
void COM::TraceTransfer(const char* what, size_t requested, const uint8_t* bytes, size_t done) {
    if (!trace_enabled || !trace_.IsOpen()) {
        return;
    }
    // Example prefix: "07:42:015 OUT  10", with the count right-aligned to three places.
    char prefix[48];
    std::snprintf(prefix, sizeof prefix, "%s %s %3d", TraceStamp().c_str(), what,
                  static_cast<int>(requested));
    if (done == 0) {
        trace_.WriteText(std::string(prefix) + "  nothing\r\n");
    } else {
        trace_.WriteHexDump(prefix, bytes, done);  // skips 200 bytes and more
    }
}

// Fills target with device paths found under root's dev folder; root allows scanning a tree other
// than "/". Returns false, leaving target untouched, only when that dev folder cannot be opened.
bool ListPorts(std::vector<PortItem>& target, const std::string& root) {
    std::string base = root;
    // Adds a trailing slash so that both "" and "/" give "/dev".
    if (base.empty() || base.back() != '/') {
        base += '/';
    }
    const std::string dev = base + "dev";
    DIR* dir = ::opendir(dev.c_str());
    if (dir == nullptr) {
        return false;
    }
    std::vector<PortItem> found;
    // True only when at least one character follows the prefix and every one is a digit. "ttyS"
    // and "ttyS1a" are both rejected, and value receives the number.
    auto digits_after = [](const std::string& name, size_t prefix, int& value) {
        if (name.size() <= prefix) {
            return false;
        }
        value = 0;
        for (size_t i = prefix; i < name.size(); ++i) {
            if (name[i] < '0' || name[i] > '9') {
                return false;
            }
            value = value * 10 + (name[i] - '0');
        }
        return true;
    };
    while (dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        int n = 0;
        // A ttyS entry is kept only when its sysfs type file reads a nonzero number. A missing
        // file or an unreadable value drops the entry.
        if (name.rfind("ttyS", 0) == 0 && digits_after(name, 4, n)) {
            // Only ports whose UART type is known have hardware behind them.
            std::ifstream type(base + "sys/class/tty/" + name + "/type");
            int uart = 0;
            if (type >> uart && uart != 0) {
                // The number is index + 1, the same numbering SetPortNumber gives, so /dev/ttyS0
                // is listed as 1.
                found.push_back({dev + "/" + name, n + 1});
            }
        } else if ((name.rfind("ttyUSB", 0) == 0 && digits_after(name, 6, n)) ||
                   (name.rfind("ttyACM", 0) == 0 && digits_after(name, 6, n))) {
            // USB and ACM adapters carry number 0, as they have no fixed COM index.
            found.push_back({dev + "/" + name, 0});
        }
    }
    ::closedir(dir);
    // by-id entries are added as well, even though they may name the same adapters already listed
    // as ttyUSB or ttyACM.
    if (DIR* byid = ::opendir((dev + "/serial/by-id").c_str())) {
        while (dirent* e = ::readdir(byid)) {
            const std::string name = e->d_name;
            if (name != "." && name != "..") {
                found.push_back({dev + "/serial/by-id/" + name, 0});
            }
        }
        ::closedir(byid);
    }
    // Case-insensitive ordering, character by character, with a shorter name first when it is a
    // prefix of the other.
    std::sort(found.begin(), found.end(), [](const PortItem& a, const PortItem& b) {
        return std::lexicographical_compare(a.name.begin(), a.name.end(), b.name.begin(),
                                            b.name.end(), [](char x, char y) {
                                                return std::tolower(static_cast<unsigned char>(x)) <
                                                       std::tolower(static_cast<unsigned char>(y));
                                            });
    });
    // Replaces the caller's list completely rather than appending to it.
    target = std::move(found);
    return true;
}

}  // namespace tulink
