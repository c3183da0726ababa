#pragma once
// A thread of the application's own work that the end joins before what it uses goes: the
// notification identity's icon painting and the administrator-task repair both reach Qt (the
// raster engine's thread pool, the font database) or the platform's services, which the tear-down
// destroys. The end waits for it with a bound and says when the bound passed; the destructor then
// still joins it, as a thread left running into the application's destruction crashes there.
// Its body is short work of its own (a few small files, one query of a system service). Started
// and joined on the GUI thread.

#include <QString>

#include <functional>
#include <memory>

class QThread;

namespace velqa {

class OwnedThread {
  public:
    OwnedThread();
    ~OwnedThread();
    OwnedThread(const OwnedThread&) = delete;
    OwnedThread& operator=(const OwnedThread&) = delete;

    // Runs body on a thread named name (its crash reports and its log say so); one that still
    // runs from an earlier start is joined first.
    void start(const QString& name, std::function<void()> body);
    // Waits at most timeout_ms for the thread to end; true when none runs any more. A wait that
    // times out is logged.
    bool join(int timeout_ms);
    bool running() const;

  private:
    QString name_;
    std::unique_ptr<QThread> thread_;
};

} // namespace velqa
