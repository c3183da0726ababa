#pragma once
// Lowers the process's file size limit for one scope, so that writes past it fail with EFBIG as
// they would on a full disk, without the signal that would end the process. Restored on exit.
#include <sys/resource.h>

#include <csignal>

namespace velqa::test {

class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) : old_handler_(std::signal(SIGXFSZ, SIG_IGN))
    {
        getrlimit(RLIMIT_FSIZE, &old_);
        rlimit lowered = old_;
        lowered.rlim_cur = bytes;
        active_ = setrlimit(RLIMIT_FSIZE, &lowered) == 0;
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, old_handler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    bool active() const { return active_; }

  private:
    rlimit old_{};
    void (*old_handler_)(int);
    bool active_ = false;
};

} // namespace velqa::test
