#pragma once
// Runs one job of the update helper at a time from a freshly staged copy: the command word and
// its options, the job's transaction, the helper's event lines as signals, control lines to it,
// a time limit, and the clean-up of the copy (and of a failed download's transaction) after the
// run. At most one failed per run, and finished after every run that started. GUI thread.

#include <QByteArray>
#include <QJsonObject>
#include <QObject>
#include <QProcess>
#include <QStringList>
#include <QTimer>

namespace velqa {

class UpdaterProcess : public QObject {
    Q_OBJECT
  public:
    explicit UpdaterProcess(QObject* parent = nullptr);
    ~UpdaterProcess() override;

    QString transaction() const { return transaction_; }
    bool handed_over() const { return handed_over_; }
    bool downloaded() const { return downloaded_; }

  public slots:
    virtual bool is_running() const;
    // False at once while a run is active, and when the helper cannot be staged (failed then
    // says why and no finished follows).
    virtual bool start(const QString& command, const QStringList& arguments, int time_limit_ms);
    virtual bool send_command(const QString& command);
    // Asks the helper to stop, unless it has handed the installation over already.
    virtual void cancel();
    // cancel, then waits for the helper (3 s) and kills it when it does not end (1 s more).
    virtual void stop();
    // The interface text for the data of an "error" event; logs its code and message.
    virtual QString error_message(const QJsonObject& data);

  signals:
    void event_received(const QString& event, const QString& transaction, const QJsonObject& data);
    void failed(const QString& reason);
    void finished();

  private:
    void read_events();
    bool handle_line(const QByteArray& line);
    void report_failure(const QString& reason);
    void abort_run(const QString& reason);
    void on_finished(int exit_code, QProcess::ExitStatus status);
    void on_error(QProcess::ProcessError error);
    void on_time_limit();
    void clean_up();

    QString transaction_;
    QProcess process_;
    QTimer time_limit_;
    QByteArray output_;
    QByteArray error_tail_;
    bool complete_ = false;
    bool failed_ = false;
    bool running_ = false;
    bool handed_over_ = false;
    bool downloaded_ = false;
    bool reading_stopped_ = false;
    QString helper_path_;
    QString command_;
};

} // namespace velqa
