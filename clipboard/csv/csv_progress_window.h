#pragma once
// What the windows of a CSV import and export share while their task runs on a worker: a status
// line over a bar, Cancel in the footer, modal to the window they were opened over alone, so the
// history window stays usable meanwhile. GUI thread.

#include "ui/kit/fluent_dialog.h"

class QProgressBar;
class QLabel;

namespace velqa {
class PushButton;
}

namespace velqa::clipboard {

class CsvProgressWindow : public FluentDialog {
    Q_OBJECT
  protected:
    // note: a line under the bar, none when empty. Cancel calls reject.
    CsvProgressWindow(QWidget* parent, const QString& title, const QString& status, const QString& note);

    // The bar at done of total: its range is set once a count is known, and the updates after it
    // only move the value.
    void show_share(qint64 done, qint64 total);
    // Cancel was asked: the window stays, busy, until the task has ended.
    void show_cancelling();
    bool cancelling() const;

    QLabel* status_ = nullptr;

  private:
    QProgressBar* bar_ = nullptr;
    PushButton* cancel_ = nullptr;
};

} // namespace velqa::clipboard
