#pragma once
// A named pipe that nobody writes, for the readers that must refuse one: an open that waited for
// a writer would wait for ever. Past the limit a writer comes and goes, so that such an open ends
// and the test fails instead of hanging.
#include <QFile>
#include <QString>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace velqa::test {

class UnwrittenPipe {
  public:
    UnwrittenPipe(const QString& path, std::chrono::seconds limit) : path_(QFile::encodeName(path).toStdString())
    {
        made_ = ::mkfifo(path_.c_str(), 0600) == 0;
        releaser_ = std::thread([this, limit] {
            std::unique_lock lock(mutex_);
            if (done_changed_.wait_for(lock, limit, [this] { return done_; }))
                return;
            released_ = true;
            const int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0)
                ::close(fd);
        });
    }
    ~UnwrittenPipe()
    {
        {
            const std::lock_guard lock(mutex_);
            done_ = true;
        }
        done_changed_.notify_all();
        releaser_.join();
    }
    bool made() const { return made_; }
    // Whether a reader had to be let go.
    bool released() const { return released_; }

  private:
    std::string path_;
    bool made_ = false;
    std::atomic<bool> released_{false};
    std::mutex mutex_;
    std::condition_variable done_changed_;
    bool done_ = false;
    std::thread releaser_;
};

} // namespace velqa::test
