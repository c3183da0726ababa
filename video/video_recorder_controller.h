#pragma once
// VideoRecorder: one MP4 recording at a time in a second copy of the program started as the
// video-recorder worker, driven over its standard streams with command and event lines. It owns
// the worker's process, keeps the state of the run, turns events into signals, holds the worker
// to its time-outs, kills it when it stops answering, and decides at the end whether the run left
// a usable file. GUI thread only.

#include "video/event_reader.h"

#include <QByteArray>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <optional>
#include <utility>

namespace velqa {

struct VideoRecordSettings {
    int fps = 30;
    int bitrate = 4'000'000; // bits per second
    bool system_audio = true;
    bool hardware = true; // a hardware encoder may be used
    bool cursor = true;
};

class VideoRecorder : public QObject {
    Q_OBJECT
  public:
    // worker_command: the program and its leading arguments; empty means this program with the
    // worker switch.
    explicit VideoRecorder(QObject* parent = nullptr, QStringList worker_command = {});

    // False when refused: "failed" was emitted for a missing worker, an existing file or a region
    // too small, nothing at all when a run is in progress. After true, exactly one of completed
    // or failed follows, then finished.
    bool start(const QRect& rect, const QString& output_path, const VideoRecordSettings& settings);
    void stop();
    // A recording with system audio may be asked for soon (true) or not (false), for the whole
    // process. Armed, the default output is listened to from now on: an output nobody listens to
    // hands its sound over up to two seconds late, so a recording that opened the output only at
    // its start would wait that long for its first sample. Kept until disarmed, so that a window
    // opened later starts at once too. GUI thread.
    static void set_armed(bool system_audio);
    static bool armed();
    // The one-time work of the process's first recording, to be run off the GUI thread: the codec
    // libraries loaded, whether a hardware encoder can record asked (when hardware may be used),
    // and the output armed for system audio unless set_armed has decided otherwise meanwhile.
    // Made on the GUI thread; the job may run on any thread and blocks while it works.
    static std::function<void()> warm_up_job(bool system_audio, bool hardware);
    // False when the state does not allow it; true once the request went out.
    bool set_paused(bool paused);
    const QString& state() const { return state_; }
    // For the next start; the recorder window's tests point it at the built program.
    void set_worker_command(const QStringList& command) { worker_command_ = command; }
    // For the application's quit notice: stops a running recording and waits for its end.
    void finish_on_quit();

    // Whether a hardware H.264 encoder can record on this machine, asked once per process: where
    // none can, a recording is software only and the choice is not offered.
    static bool hardware_encoder_available();

    // The text to show for a failed signal.
    static QString user_message(const QString& code, const QString& message);
    // After a run that failed: what it left for the user, said in one sentence (the file kept
    // up to the failure, or that none was); empty when the start itself was refused.
    const QString& kept_note() const { return kept_note_; }

  signals:
    void ready();
    void progress(double seconds);
    void paused_changed(bool paused);
    void completed(const QString& path);
    void failed(const QString& code, const QString& message);
    void finished();

  private:
    bool send_command(const char* command);
    void fail(const QString& code, const QString& message);
    void read_standard_output();
    void read_standard_error();
    // False when the event was rejected.
    bool handle_event(const video::WorkerEvent& event);
    bool handle_progress_event(const video::WorkerEvent& event);
    bool handle_complete_event(const QJsonObject& data);
    void on_process_error(QProcess::ProcessError error);
    void on_process_finished(int exit_code, QProcess::ExitStatus status);
    void on_response_timeout();
    void kill_worker();
    void finish(bool clean);
    void launch(const QStringList& command, const QRect& rect, QSize recorded, const VideoRecordSettings& settings);
    static QStringList default_worker_command();

    QStringList worker_command_;
    QPointer<QProcess> process_;
    QString state_ = QStringLiteral("idle");
    video::EventLineBuffer stdout_buffer_;
    QByteArray stderr_tail_;
    QString expected_output_;
    std::optional<QString> completed_output_;
    std::optional<std::pair<QString, QString>> failure_;
    QString kept_note_;
    QTimer response_timer_;
    QTimer kill_timer_;
};

} // namespace velqa
