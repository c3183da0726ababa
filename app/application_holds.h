#pragma once
// The event-loop locks that keep a one-shot start alive exactly as long as something needs it:
// one held by every capture editor, one per shown program window. The resident process has
// quit locks off, so the same locks change nothing there. GUI thread.

#include "core/job_holds.h"

#include <QEventLoopLocker>
#include <QHash>
#include <QObject>

#include <memory>

class QWidget;

namespace velqa {

// Lives as long as its parent: the parent keeps the application from quitting, and the job it
// belongs to open.
class ApplicationHold : public QObject {
  public:
    explicit ApplicationHold(QObject* parent) : QObject(parent) {}

  private:
    JobHold lock_;
};

// Installed on the application: one lock per shown top-level window.
class VisibleWindowHolds : public QObject {
  public:
    explicit VisibleWindowHolds(QObject* parent) : QObject(parent) {}
    bool eventFilter(QObject* watched, QEvent* event) override;
    int held() const { return static_cast<int>(locks_.size()); }

  private:
    QHash<QWidget*, std::shared_ptr<QEventLoopLocker>> locks_;
};

} // namespace velqa
