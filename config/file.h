#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace config {

enum class FileAccess { Read, Write, ReadWrite };

// How Open treats an existing or missing file.
enum class FileCreation {
    CreateNew,     // fails when the file exists
    CreateAlways,  // creates, or empties an existing file
    OpenExisting,  // fails when the file is missing
    OpenAlways,    // opens, or creates a missing file
};

// What other openers of the same file may do meanwhile. Kept with advisory
// locks: share none takes an exclusive lock, a read-only open that lets others
// read takes a shared lock, share read-and-write takes no lock.
enum class FileShare { None, Read, ReadWrite };

enum class FileAttributes { Normal, SequentialScan };

enum class SeekOrigin { Begin, Current, End };

// A thin owner of an operating-system file handle. Every operation returns
// true when it did not fail and leaves the outcome in Failed / LastError /
// Transferred. An Open that may write or create a file never follows a
// symbolic link in the last part of the path: a link there fails with ELOOP. Text operations take
// UTF-8 and write Windows-1251 bytes; lines end with CR LF.
class TFile {
  public:
    TFile() = default;
    TFile(const std::string& path, FileAccess access, FileCreation creation, FileShare share,
          FileAttributes attributes = FileAttributes::Normal);
    virtual ~TFile();

    TFile(const TFile&) = delete;
    TFile& operator=(const TFile&) = delete;

    // Fails without touching anything when a file is already open.
    bool Open(const std::string& path, FileAccess access, FileCreation creation, FileShare share,
              FileAttributes attributes = FileAttributes::Normal);
    bool Close();
    bool IsOpen() const { return handle_ >= 0; }

    // True only when all count bytes were written; no data counts as failure.
    bool Write(const void* data, size_t count);
    // True only when exactly count bytes were read.
    bool Read(void* buffer, size_t count);
    bool Seek(int64_t offset, SeekOrigin origin);
    // Pushes written data down to the storage device.
    bool Sync();
    // The file's size in bytes.
    bool Size(uint64_t& size);
    // Cuts (or extends) the file to size and moves the file pointer there.
    bool SetSize(uint64_t size);

    // How long the next Open waits for a lock another opener holds before it
    // fails (0: not at all, the default).
    void SetLockWait(uint32_t ms) { lock_wait_ms_ = ms; }

    // Writes the text without terminator; chainable, its result is not checked.
    TFile& WriteText(std::string_view text);
    // Writes the text and CR LF in one write.
    bool WriteLine(std::string_view text);
    // Reads one line: CR bytes are skipped, LF ends the line, at most size - 1
    // bytes are stored (the rest stays for the next call). False at end of file.
    bool ReadLine(std::string& line, size_t size);
    // One line: prefix, two spaces, the bytes in hex, two spaces, the bytes as
    // characters ("." for bytes below 0x20 and from 0x80). Count must be < 200.
    bool WriteHexDump(std::string_view prefix, const uint8_t* bytes, size_t count);

    bool Failed() const { return failed_; }
    uint32_t LastError() const { return last_error_; }
    uint32_t Transferred() const { return transferred_; }

  protected:
    // Takes over a handle that the derived class opened itself.
    void Adopt(int handle);
    int Handle() const { return handle_; }
    bool Record(bool ok, int error);

  private:
    bool WriteAll(const char* data, size_t count);

    int handle_ = -1;
    uint32_t lock_wait_ms_ = 0;
    bool failed_ = false;
    uint32_t last_error_ = 0;
    uint32_t transferred_ = 0;
};

// True when path itself (not what it may point to) is a symbolic link.
bool IsSymbolicLink(const std::string& path);
// True when path itself is a regular file (a link to one is not).
bool IsOwnRegularFile(const std::string& path);
// Removes the name (a link, not what it points to); true when it is gone
// afterwards, also when it never was there.
bool RemoveFile(const std::string& path);

}  // namespace config
