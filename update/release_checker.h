#pragma once
// Finds the latest release by running a freshly staged copy of the update helper with "check"
// and reading its whole answer after it has ended. One check at a time; exactly one of
// release_found and failed follows every check that check() reported as started. GUI thread.

#include "update/release_info.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QTimer>

namespace velqa {

// The helper's answer to "check": the first "error", "available" or "up_to_date" decides.
// Throws UpdateCheckError.
ReleaseInfo parse_check_output(const QByteArray& output, int exit_code);

class GitHubReleaseChecker : public QObject {
    Q_OBJECT
  public:
    explicit GitHubReleaseChecker(QObject* parent = nullptr, int timeout_ms = 10000);
    ~GitHubReleaseChecker() override;

    // False while a check runs; true otherwise, also when the start failed (failed follows).
    bool check();
    bool is_checking() const { return process_ != nullptr; }

  signals:
    void release_found(const velqa::ReleaseInfo& release);
    void failed(const QString& reason);

  private:
    void on_process_finished(int exit_code, QProcess::ExitStatus status);
    void fail(const QString& reason);
    void end_process();

    int timeout_ms_;
    QPointer<QProcess> process_;
    QTimer timer_;
    QString helper_path_;
};

} // namespace velqa
