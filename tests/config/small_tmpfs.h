#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace testing_support {

// A small tmpfs mounted on a fresh folder (needs root; Mounted() says whether
// it worked), to run out of space for real. Unmounted afterwards.
class SmallTmpfs {
  public:
    explicit SmallTmpfs(int kib) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "kalvet-fs-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            return;
        }
        path_ = pattern;
        const std::string options = "size=" + std::to_string(kib) + "k,mode=0777";
        mounted_ =
            ::mount("tmpfs", path_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
    }
    ~SmallTmpfs() {
        if (mounted_) {
            ::umount2(path_.c_str(), MNT_DETACH);
        }
        if (!path_.empty()) {
            std::error_code ec;
            std::filesystem::remove_all(path_, ec);
        }
    }
    SmallTmpfs(const SmallTmpfs&) = delete;
    SmallTmpfs& operator=(const SmallTmpfs&) = delete;

    bool Mounted() const { return mounted_; }
    const std::string& Path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

    // Takes every free block with a filler file; true when the disk is full.
    bool Fill() {
        const int fd =
            ::open(File("filler").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (fd < 0) {
            return false;
        }
        const std::string block(4096, 'f');
        bool full = false;
        for (int k = 0; k < 100000 && !full; ++k) {
            full = ::write(fd, block.data(), block.size()) < static_cast<ssize_t>(block.size());
        }
        ::close(fd);
        return full;
    }
    // Gives the filler's space back.
    void Free() { ::unlink(File("filler").c_str()); }

  private:
    std::string path_;
    bool mounted_ = false;
};

}  // namespace testing_support
