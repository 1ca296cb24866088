#pragma once

#include <string>

#include "config/file.h"

namespace config {

// Rewrites a file whole without ever leaving it half-written or missing: the
// content goes into a temporary file in the same folder, which Commit syncs
// and renames over the target, then syncs the folder. Until Commit the old
// file stays as it was; a TReplaceFile destroyed without Commit removes its
// temporary file. A symbolic link under the target's name is refused
// (ELOOP) rather than replaced.
class TReplaceFile : public TFile {
  public:
    explicit TReplaceFile(std::string target);
    ~TReplaceFile() override;

    bool Commit();

    const std::string& TempPath() const { return temp_path_; }

    // Keeps the file as it is now under the name copy (replacing an older
    // copy), before it is replaced: a byte copy with the permissions of a
    // new station file (0660 less the umask), whatever the original has.
    // True when done or when there is no file; else error holds the reason.
    static bool KeepCopy(const std::string& path, const std::string& copy, int& error);

    // Test seam: called after the temporary file is complete and synced, just
    // before the rename, so a test can stop the process there.
    using Hook = void (*)();
    static void SetBeforeRenameHook(Hook hook);

  private:
    std::string target_;
    std::string temp_path_;
    bool committed_ = false;
};

}  // namespace config
