#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/clock.h"
#include "base/wake_signal.h"
#include "config/file.h"

namespace tulink {

// Purge flags (abort and clear of either direction).
inline constexpr uint32_t kPurgeTxAbort = 0x01;
inline constexpr uint32_t kPurgeRxAbort = 0x02;
inline constexpr uint32_t kPurgeTxClear = 0x04;
inline constexpr uint32_t kPurgeRxClear = 0x08;
inline constexpr uint32_t kPurgeAll = 0x0F;

// Escape functions for DTR and RTS.
inline constexpr uint32_t kSetRts = 3;
inline constexpr uint32_t kClrRts = 4;
inline constexpr uint32_t kSetDtr = 5;
inline constexpr uint32_t kClrDtr = 6;

// Modem-status bits.
inline constexpr uint32_t kMsCtsOn = 0x10;
inline constexpr uint32_t kMsDsrOn = 0x20;
inline constexpr uint32_t kMsRingOn = 0x40;
inline constexpr uint32_t kMsRlsdOn = 0x80;

// Queue counts of the last status query.
struct QueueStatus {
    uint32_t in_queue = 0;
    uint32_t out_queue = 0;
};

// Baud table and per-byte read multiplier (ms) by baud index.
inline constexpr uint32_t kBaudTable[12] = {110,  300,   600,   1200,  2400,  4800,
                                            9600, 19200, 38400, 56000, 57600, 115200};
uint32_t ByteTimeMultiplier(int baud_index);

extern const char* const kBaudNames[12];
extern const char* const kStopBitNames[3];
extern const char* const kParityNames[5];

// One serial port, opened exclusively, with blocking reads bounded by the
// time-outs: a read of n bytes waits at most T between two bytes and
// T + M x n in all (T the base time-out, M the per-byte multiplier of the
// baud rate). Every operation is virtual so that a simulated port can stand
// in for it. One thread uses a COM at a time.
class COM {
  public:
    COM();
    virtual ~COM();

    COM(const COM&) = delete;
    COM& operator=(const COM&) = delete;

    virtual bool IsOpen() const;
    virtual bool Open();
    virtual bool Close();
    virtual bool SetTimeout(uint32_t ms);
    virtual bool WriteByte(uint8_t byte);
    // One write; true when the system call succeeded.
    virtual bool Write(const uint8_t* data, size_t count);
    // Writes, then collects count_in bytes one by one until they are in or
    // timeout_ms passed since the write.
    virtual bool Transact(const uint8_t* out, size_t count_out, uint8_t* in, size_t count_in,
                          uint32_t timeout_ms, bool purge_first);
    virtual bool ReadByte(uint8_t& byte);
    // True only when all count bytes arrived before the time-outs expired.
    virtual bool Read(uint8_t* buffer, size_t count);
    virtual uint8_t GetByte();
    virtual bool PutByte(uint8_t byte);
    // Bytes waiting in the driver's input queue; 0 when closed.
    virtual int BytesAvailable();
    // Waits until at least count bytes are queued, stop is raised, or ms
    // passed, whichever comes first (it may also return early: callers look
    // again). Sleeps in the system meanwhile; while part of the bytes are in,
    // it sleeps for the line time of the rest.
    virtual void WaitInput(size_t count, uint32_t ms, base::WakeSignal& stop);
    virtual bool Escape(uint32_t function);
    virtual bool Purge(uint32_t flags);
    virtual uint32_t ModemStatus();
    virtual void UpdateStatus();
    // The device name without "/dev/", e.g. "ttyS2".
    virtual std::string PortName() const;
    virtual int PortNumber() const { return number_; }
    virtual uint32_t LastError() const { return last_error_; }
    // Operator text for the last error.
    virtual std::string ErrorText() const;

    // Milliseconds that count bytes take on the line (start bit, 8 data
    // bits, parity, stop bits at the baud rate), rounded up.
    uint32_t WireTime(size_t count) const;

    // Port n (1-based) is /dev/ttyS{n-1}; the index given here is n - 1.
    void SetPortNumber(int index);
    // Any device path (USB adapter, /dev/serial/by-id/..., a pseudo-terminal).
    void SetDeviceName(const std::string& path) { name_ = path; }
    const std::string& DeviceName() const { return name_; }
    bool ApplyTimeouts();
    void SetDtr(bool on);
    void SetRts(bool on);
    bool Open(const std::string& name);
    void PurgeAll();

    void SetBaudIndex(int index) { baud_index_ = index; }
    int BaudIndex() const { return baud_index_; }
    void SetParity(int parity) { parity_ = parity; }
    void SetStopBits(int stop_bits) { stop_bits_ = stop_bits; }
    void SetHardwareFlow(bool on) { hardware_flow_ = on; }
    void SetQueueSizes(uint32_t in, uint32_t out) {
        in_queue_size_ = in;
        out_queue_size_ = out;
    }
    uint32_t InQueueSize() const { return in_queue_size_; }
    uint32_t OutQueueSize() const { return out_queue_size_; }
    uint32_t Timeout() const { return timeout_; }
    uint32_t BytesWritten() const { return bytes_written_; }
    uint32_t BytesRead() const { return bytes_read_; }
    bool Failed() const { return failed_; }
    bool Dtr() const { return dtr_; }
    bool Rts() const { return rts_; }
    uint32_t CommErrors() const { return comm_errors_; }
    const QueueStatus& Status() const { return queue_status_; }

    // The clock that bounds Transact (tests put a virtual one in).
    void SetClock(base::Clock& clock) { clock_ = &clock; }
    base::Clock& Clock() const { return *clock_; }

    // Process-wide trace switch; off, and nothing in the program turns it on.
    static std::atomic<bool> trace_enabled;
    // The folder of the "RS<n>.TXT" trace files (the data folder).
    static std::string trace_folder;

  protected:
    // For doubles that keep their own state.
    void SetBytesWritten(uint32_t n) { bytes_written_ = n; }
    void SetBytesRead(uint32_t n) { bytes_read_ = n; }
    void SetFailed(bool f) { failed_ = f; }
    void SetLastError(uint32_t e) { last_error_ = e; }

    void TraceOpen(bool ok);
    void TraceClose();
    void TraceTransfer(const char* what, size_t requested, const uint8_t* bytes, size_t done);

  private:
    bool WaitReadable(int timeout_ms);

    config::TFile trace_;
    std::string name_;
    int number_ = 1;
    uint32_t in_queue_size_ = 4096;
    uint32_t out_queue_size_ = 4096;
    uint32_t last_error_ = 0;
    int handle_ = -1;
    uint32_t bytes_written_ = 0;
    uint32_t bytes_read_ = 0;
    bool dtr_ = false;
    bool rts_ = false;
    bool failed_ = false;
    uint32_t comm_errors_ = 0;
    QueueStatus queue_status_;
    uint32_t timeout_ = 100;
    int baud_index_ = 7;
    int parity_ = 0;
    int stop_bits_ = 2;
    bool hardware_flow_ = false;
    base::Clock* clock_;
};

// One serial device found in the system.
struct PortItem {
    std::string name;  // device path
    int number = 0;    // the ComPort number (ttyS2 -> 3), 0 when it has none
};

// The serial devices present under root ("/" normally): ttyS ports with
// hardware behind them, ttyUSB, ttyACM and the links in /dev/serial/by-id,
// sorted case-insensitively. False (target untouched) when /dev cannot be read.
bool ListPorts(std::vector<PortItem>& target, const std::string& root = "/");

// Operator text for a Linux error code of a port open.
std::string PortErrorText(uint32_t error);

}  // namespace tulink
